#include "table/zoomtoolbar.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QTimer>
#include "platform/inputplace.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/tableview.h"

int CBarComboBox::s_nItemHeight = 15;

int LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    qint64 v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = std::min<qint64>(v * 10 + (text[i].unicode() - u'0'), 1000000000);
    return int(v);
}

// ---------------------------------------------------------------- combo

CBarComboBox::CBarComboBox(QWidget* parent, bool bNumber) : QComboBox(parent)
{
    setEditable(true);
    if (bNumber)
        setLineEdit(new CPlainNumEdit(this));
    setInsertPolicy(QComboBox::NoInsert);
    // No completion as the user types: it would take the Enter that hands
    // the entry on.
    setCompleter(nullptr);
    // A toolbar box takes the focus when clicked, not as the window's first
    // focus.
    setFocusPolicy(Qt::ClickFocus);
    MarkHandsKeyboardBack(this);
    FollowInputMethodPlace();
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_bTyped = true; });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        m_bTyped = false;
        CloseUp();
    });
    // Where the keyboard was in the window when the box (or its list) took
    // it; the list itself, a message and other windows are no such place.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inBox = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inBox(now) && old && !inBox(old) && old->window() == window())
            m_keyboard.Remember(old);
    });
}

bool CBarComboBox::ReturnKeyboard()
{
    return HasFocus() && m_keyboard.Restore();
}

void CBarComboBox::ReturnKeyboardOr(QWidget* fallback)
{
    if (HasFocus() && !m_keyboard.Restore() && fallback)
        fallback->setFocus();
}

void CBarComboBox::GetComboText(QString& text) const
{
    if (!m_bTyped && currentIndex() >= 0)
        text = itemText(currentIndex());
    else
        text = currentText();
}

void CBarComboBox::SetComboText(const QString& text, BOOL bExact)
{
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        const QString item = itemText(i);
        if (bExact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            found = i;
    }
    m_bTyped = false;
    if (found >= 0) {
        setCurrentIndex(found);
        setEditText(itemText(found));
        return;
    }
    // A text set here is not typed, on an entry or not: the focus passing
    // through the box applies nothing of it.
    setCurrentIndex(-1);
    setEditText(text);
}

BOOL CBarComboBox::SetTextLimit(int n)
{
    if (n < 0)
        return FALSE;
    lineEdit()->setMaxLength(n > 0 ? n : 32767);
    m_nTextLimit = n;
    return TRUE;
}

BOOL CBarComboBox::HasFocus() const
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f)) ? TRUE : FALSE;
}

void CBarComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_bEnterPressed = TRUE;
        if (m_onEnter)
            m_onEnter();
        else
            clearFocus();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void CBarComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The drop-down list taking the focus is no loss.
    if (event->reason() != Qt::PopupFocusReason && m_onKillFocus)
        m_onKillFocus();
}

QVariant CBarComboBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QVariant v = QComboBox::inputMethodQuery(query);
    const QLineEdit* edit = lineEdit();
    if (!edit)
        return v;
    switch (query) {
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
    case Qt::ImInputItemClipRectangle:
        return v.toRect().translated(edit->pos());
    default:
        return v;
    }
}

void CBarComboBox::showPopup()
{
    // A list filled as it opens (the sizes) selects nothing by itself; the
    // arrow keys then start from the entry shown.
    const int found = findText(currentText(), Qt::MatchFixedString);
    if (found >= 0 && found != currentIndex()) {
        const bool typed = m_bTyped;
        setCurrentIndex(found);
        m_bTyped = typed;
    }
    QComboBox::showPopup();
}

void CBarComboBox::hidePopup()
{
    // Hiding the box calls this too, with its list shut: nothing closed.
    const bool open = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (!open)
        return;
    m_bTyped = false;
    // The toolkit closes the list before it selects the entry picked (by the
    // mouse or by Return), so the close-up waits for that pick; a list
    // closed without one (Escape, a click beside it) is answered once the
    // events of its closing are through.
    m_bCloseUpPending = true;
    QMetaObject::invokeMethod(this, [this] { CloseUp(); }, Qt::QueuedConnection);
}

void CBarComboBox::CloseUp()
{
    if (!m_bCloseUpPending)
        return;
    m_bCloseUpPending = false;
    if (m_onCloseUp)
        m_onCloseUp();
}

// ---------------------------------------------------------------- toolbar

QTimer* StartIdleUpdate(QToolBar* bar, std::function<void()> update)
{
    auto* idle = new QTimer(bar);
    idle->setInterval(200);
    QObject::connect(idle, &QTimer::timeout, bar, [bar, update = std::move(update)] {
        if (bar->isVisible())
            update();
    });
    idle->start();
    return idle;
}

CZoomToolBar::CZoomToolBar(QWidget* parent) : QToolBar(parent)
{
    const QFontMetrics fm(font());
    m_nCharWidth = std::max(1, fm.averageCharWidth());
    m_nCharHeight = std::max(1, fm.height());
    CBarComboBox::s_nItemHeight = m_nCharHeight;

    m_wndZoomCombo = new CBarComboBox(this, true);
    m_wndZoomCombo->setObjectName(QString::number(IDC_TABLE_ZOOM));
    m_wndZoomCombo->setFixedWidth(15 * m_nCharWidth);
    m_wndZoomCombo->setToolTip(QStringLiteral("表ﾃﾞｰﾀ拡大縮小"));
    m_wndZoomCombo->setStatusTip(QStringLiteral("表ﾃﾞｰﾀの拡大縮小を変更します。"));
    m_wndZoomCombo->clear();
    for (int p : s_zoomPresets)
        m_wndZoomCombo->addItem(QStringLiteral("%1%").arg(p));
    m_wndZoomCombo->setCurrentIndex(-1);
    m_wndZoomCombo->m_onCloseUp = [this] { OnZoomCloseUp(); };
    m_wndZoomCombo->m_onKillFocus = [this] { OnZoomKillFocus(); };

    m_idle = StartIdleUpdate(this, [this] { OnUpdateCmdUI(); });
}

CTableView* CZoomToolBar::View() const
{
    return m_viewSource ? m_viewSource() : nullptr;
}

void CZoomToolBar::PositionCombo()
{
    // The eighth entry is the separator kept for the box.
    const QList<QAction*> entries = actions();
    if (entries.size() > 7) {
        QAction* slot = entries[7];
        insertWidget(slot, m_wndZoomCombo);
        removeAction(slot);
    } else {
        addWidget(m_wndZoomCombo);
    }
}

void CZoomToolBar::UpdateZoomText()
{
    CTableView* view = View();
    if (!view || !view->HasTableData())
        return;
    const QString text = QStringLiteral("%1%").arg(view->GetZoomPercent());
    QString shown;
    m_wndZoomCombo->GetComboText(shown);
    if (shown != text)
        m_wndZoomCombo->SetComboText(text, TRUE);
}

void CZoomToolBar::OnUpdateCmdUI()
{
    CTableView* view = View();
    m_wndZoomCombo->setEnabled(view && view->HasTableData());
    // What the user is typing stays; a box only holding the focus follows.
    if (!m_wndZoomCombo->HasFocus() || !m_wndZoomCombo->IsTyped())
        UpdateZoomText();
}

void CZoomToolBar::OnZoomCloseUp()
{
    // A message box of this handler takes the focus: no second round.
    if (m_bApplying)
        return;
    CTableView* view = View();
    if (!view || !view->HasTableData())
        return;
    m_bApplying = true;
    QString text;
    m_wndZoomCombo->GetComboText(text);
    int value = -1;
    if (!text.isEmpty()) {
        const int percent = text.indexOf(u'%');
        value = LeadingNumber(percent >= 0 ? text.left(percent + 1) : text);
    }
    if (value >= 25 && value <= 300) {
        m_wndZoomCombo->ReturnKeyboardOr(view->GetWidget());
        view->SetZoom(value);
        UpdateZoomText();
    } else {
        AfxMessageBox(IDS_ZOOM_RANGE, MB_ICONINFORMATION);
        UpdateZoomText();
        if (m_pComboEnterPressed)
            *m_pComboEnterPressed = TRUE;
    }
    m_bApplying = false;
}

void CZoomToolBar::OnZoomKillFocus()
{
    if (m_wndZoomCombo->IsTyped())
        OnZoomCloseUp();
    else
        UpdateZoomText();
}

void CZoomToolBar::ZoomIn()
{
    CTableView* view = View();
    if (!view)
        return;
    const int z = view->GetZoomPercent();
    if (z >= 300)
        return;
    for (int i = m_wndZoomCombo->count() - 1; i >= 0; --i) {
        if (s_zoomPresets[i] > z) {
            view->SetZoom(s_zoomPresets[i]);
            return;
        }
    }
}

void CZoomToolBar::ZoomOut()
{
    CTableView* view = View();
    if (!view)
        return;
    const int z = view->GetZoomPercent();
    if (z < 26)
        return;
    for (int i = 0; i < m_wndZoomCombo->count() && i < 7; ++i) {
        if (s_zoomPresets[i] < z) {
            view->SetZoom(s_zoomPresets[i]);
            return;
        }
    }
}
