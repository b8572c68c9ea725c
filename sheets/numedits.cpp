/*
 * Reads numbers from edit boxes and keeps each edit in step with the spin button beside it. A spin
 * step writes the edit's text, which then passes through the same textChanged handling as typing.
 * In the other direction the spin is moved quietly, by a signal blocker in SetSpinPosition and by
 * the m_bSetting flag in CHundredthsField, so that the two do not answer each other.
 */
#include "sheets/numedits.h"
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QPalette>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVariant>
#include <algorithm>
#include <QRegularExpression>
#include "objects/numtext.h"

// Judges the character alone, not its place in the text, so a malformed expression can still be
// typed.
bool CNumExprEdit::Accepts(QChar ch, const QString&, int, int) const
{
    return (ch >= u'0' && ch <= u'9') || QStringLiteral("n().*+-/").contains(ch);
}

int LeadingInt(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
    // Reading stops once the value has reached 1000000, which keeps it far from overflow:
    // "12345678" gives 1234567.
    for (; i < text.size() && text[i].isDigit() && v < 1000000; ++i)
        v = v * 10 + text[i].digitValue();
    return int(negative ? -v : v);
}

QSpinBox* NewSpinButton(unsigned nSpinId, int nMin, int nMax, QWidget* parent)
{
    auto* spin = named(new QSpinBox(parent), nSpinId);
    spin->setRange(nMin, nMax);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows count: the buddy edit shows the number, so the spin's
    // own squeezed field draws nothing and takes no focus.
    QPalette pal = spin->palette();
    pal.setColor(QPalette::Text, pal.color(QPalette::Base));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Highlight));
    spin->setPalette(pal);
    spin->setFocusPolicy(Qt::NoFocus);
    // Without a frame of its own the button shows no field beside its
    // arrows (a bare field edge would show as a sliver next to the box); the
    // arrows sit at its right, and it is exactly as wide as they are.
    spin->setFrame(false);
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    // The style lays out a trial spin box 200 wide, and the distance from the leftmost arrow edge
    // to the right end becomes the real width. If the arrows began at 184, the button would be 17
    // wide.
    constexpr int kProbeWidth = 200;
    opt.rect = QRect(0, 0, kProbeWidth, spin->sizeHint().height());
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxEditField;
    opt.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    opt.frame = false;
    const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, spin);
    const QRect down = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, spin);
    spin->setFixedWidth(kProbeWidth - std::min(up.left(), down.left()) + 1);
    return spin;
}

QWidget* WithSpin(QLineEdit* pEdit, unsigned nSpinId, int nMin, int nMax, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pEdit->setParent(box);
    QSpinBox* spin = NewSpinButton(nSpinId, nMin, nMax, box);
    row->addWidget(pEdit);
    row->addWidget(spin);
    // SpinOf finds the spin again through this property, so the edit needs no member for it.
    pEdit->setProperty("spin", QVariant::fromValue(static_cast<QObject*>(spin)));
    QObject::connect(spin, &QSpinBox::valueChanged, pEdit, [pEdit](int v) { pEdit->setText(QString::number(v)); });
    return box;
}

QSpinBox* SpinOf(QLineEdit* pEdit)
{
    return qobject_cast<QSpinBox*>(pEdit->property("spin").value<QObject*>());
}

void SetSpinPosition(QLineEdit* pEdit, int nValue)
{
    QSpinBox* spin = SpinOf(pEdit);
    if (!spin)
        return;
    // Unblocked, the spin would write back into the edit during typing: "1" in a box of 5 to 10
    // moves the spin to 5, and that 5 would replace the typed text.
    const QSignalBlocker quiet(spin);
    spin->setValue(nValue);
}

namespace {
// 999.00 counted in hundredths.
constexpr int kMaxHundredths = 99900;
}  // namespace

CHundredthsField::CHundredthsField(unsigned nEditId, unsigned nSpinId, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pEdit = named(new CDecimalEdit(this), nEditId);
    m_pSpin = NewSpinButton(nSpinId, 0, kMaxHundredths, this);
    row->addWidget(m_pEdit);
    row->addWidget(m_pSpin);
    connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnEdited(); });
    // A step to 1250 shows "12.50". m_bSetting is false then, so the new text goes on to OnEdited,
    // which records the number and notifies.
    connect(m_pSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_bSetting)
            m_pEdit->setText(QString::asprintf("%.2f", v / 100.0));
    });
}

double CHundredthsField::Number(const QString& text)
{
    // Matches a number at the start and ignores what follows: " 12.5mm" reads as 12.5, ".5" as
    // 0.5, and a lone "." as 0.
    static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = lead.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

void CHundredthsField::SetText(const QString& text)
{
    // The old flag is put back at the end instead of false, so a call made while the flag is
    // already set does not lift it early.
    const bool setting = m_bSetting;
    m_bSetting = true;
    m_pEdit->setText(text);
    m_dLast = Number(text);
    m_pSpin->setValue(qBound(0, RoundToInt(m_dLast * 100.0), kMaxHundredths));
    m_bSetting = setting;
}

void CHundredthsField::OnEdited()
{
    if (m_bSetting)
        return;
    const double number = Number(m_pEdit->text());
    const int v = RoundToInt(number * 100.0);
    // Typing 1000 gives 100000 hundredths, above 99900, so the last accepted number returns. It
    // goes through SetText, and m_onChanged is not called.
    if (v < 0 || v > kMaxHundredths) {
        SetText(TrimZerosKeepDecimal(QString::asprintf("%f", m_dLast)));
        return;
    }
    m_dLast = number;
    // The flag stops the spin's handler from rewriting the edit, which would turn a half-typed
    // "12.5" into "12.50" under the cursor.
    m_bSetting = true;
    m_pSpin->setValue(v);
    m_bSetting = false;
    if (m_onChanged)
        m_onChanged();
}
