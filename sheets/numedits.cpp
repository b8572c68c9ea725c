#include "sheets/numedits.h"
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QPalette>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <QVariant>
#include <QKeyEvent>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QDropEvent>
#include <QRegularExpression>
#include "objects/numtext.h"
#include "platform/fullwidth.h"

namespace {
bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

bool isControl(QChar ch)
{
    return ch.unicode() < 0x20 || ch.unicode() == 0x7f;
}
}  // namespace

QString CCharFilterEdit::AcceptedInsert(const QString& insert) const
{
    QString t = text();
    int first = cursorPosition(), last = first;
    if (hasSelectedText()) {
        first = selectionStart();
        last = selectionEnd();
    }
    QString out;
    for (QChar c : insert) {
        const QChar ch = HalfWidth(c);
        if (isControl(ch) || !Accepts(ch, t, first, last))
            return QString();
        t.replace(first, last - first, ch);
        first = last = first + 1;
        out += ch;
    }
    return out;
}

void CCharFilterEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        PasteFiltered(false);
        event->accept();
        return;
    }
    const QString text = event->text();
    // Keys without a printable character (arrows, Home, Delete, backspace,
    // and the editing keys such as select all or undo) work as in any box.
    const bool printable = std::any_of(text.begin(), text.end(), [](QChar ch) { return !isControl(ch); });
    // With Ctrl (and Shift) alone a key inserts nothing even where its event
    // carries a letter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shortcut = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!printable || shortcut) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString accepted = AcceptedInsert(text);
    if (accepted.isEmpty()) {
        event->accept();
        return;
    }
    if (accepted == text) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent half(event->type(), event->key(), event->modifiers(), accepted, event->isAutoRepeat(),
                   ushort(event->count()));
    QLineEdit::keyPressEvent(&half);
    event->setAccepted(half.isAccepted());
}

void CCharFilterEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The composition's own text is no part of the box until it is
    // committed; what is committed goes through the rule.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(AcceptedInsert(commit), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

void CCharFilterEdit::PasteFiltered(bool bSelection)
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text(bSelection ? QClipboard::Selection : QClipboard::Clipboard);
    const QString accepted = AcceptedInsert(clip);
    if (!accepted.isEmpty())
        insert(accepted);
}

void CCharFilterEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's paste goes through the rule as Ctrl+V does.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] { PasteFiltered(false); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CCharFilterEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the selection, through the rule.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        const QPoint at = event->position().toPoint();
        setCursorPosition(cursorPositionAt(at));
        deselect();
        PasteFiltered(true);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

namespace {
bool dropTaken(const CCharFilterEdit* edit, const QMimeData* data)
{
    return data && data->hasText() && !edit->AcceptedInsert(data->text()).isEmpty();
}
}  // namespace

void CCharFilterEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (dropTaken(this, event->mimeData()))
        QLineEdit::dragEnterEvent(event);
    else
        event->ignore();
}

void CCharFilterEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropTaken(this, event->mimeData()))
        QLineEdit::dragMoveEvent(event);
    else
        event->ignore();
}

void CCharFilterEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasText() || isReadOnly()) {
        event->ignore();
        return;
    }
    // The text goes where it is dropped, through the rule there.
    const int at = cursorPositionAt(event->position().toPoint());
    const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (move) {
        QLineEdit::dropEvent(event);
        return;
    }
    deselect();
    setCursorPosition(at);
    const QString accepted = AcceptedInsert(data->text());
    if (accepted.isEmpty()) {
        event->ignore();
        return;
    }
    insert(accepted);
    event->acceptProposedAction();
}

bool CCharFilterEdit::HasPointOutside(const QString& text, int first, int last)
{
    return text.contains(u'.') && !text.mid(first, last - first).contains(u'.');
}

bool CDigitEdit::Accepts(QChar ch, const QString&, int, int) const
{
    return isDigit(ch);
}

bool CCharFilterEdit::AcceptsDecimal(QChar ch, const QString& text, int first, int last)
{
    return isDigit(ch) || (ch == u'.' && !HasPointOutside(text, first, last));
}

bool CDecimalEdit::Accepts(QChar ch, const QString& text, int first, int last) const
{
    return AcceptsDecimal(ch, text, first, last);
}

bool CSignedNumEdit::Accepts(QChar ch, const QString& text, int first, int last) const
{
    if (ch == u'-')
        return first == 0;
    return AcceptsDecimal(ch, text, first, last);
}

bool CNumExprEdit::Accepts(QChar ch, const QString&, int, int) const
{
    return isDigit(ch) || QStringLiteral("n().*+-/").contains(ch);
}

int LeadingInt(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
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
    const QSignalBlocker quiet(spin);
    spin->setValue(nValue);
}

namespace {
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
    connect(m_pSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_bSetting)
            m_pEdit->setText(QString::asprintf("%.2f", v / 100.0));
    });
}

double CHundredthsField::Number(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = lead.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

void CHundredthsField::SetText(const QString& text)
{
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
    if (v < 0 || v > kMaxHundredths) {
        SetText(TrimZerosKeepDecimal(QString::asprintf("%f", m_dLast)));
        return;
    }
    m_dLast = number;
    m_bSetting = true;
    m_pSpin->setValue(v);
    m_bSetting = false;
    if (m_onChanged)
        m_onChanged();
}
