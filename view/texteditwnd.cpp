/*
 * Edits a text in place over the layout view: keys, input method, clipboard and mouse change a
 * UTF-16 text, and a private layout object, filled from the object being edited, breaks it into
 * lines and measures them. The caret is held both as an index into the text and as a line and
 * column, converted through the current lines, so the text has to be laid out again before the
 * caret is placed. A composition is swapped into the text only while it is measured or drawn.
 * Positions are kept in image units and reach the widget through the view's own mapping.
 */
#include "view/texteditwnd.h"
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextCharFormat>
#include <algorithm>
#include <functional>
#include "app/layboarddoc.h"
#include "objects/numtext.h"
#include "platform/dc.h"
#include "platform/inputplace.h"
#include "platform/msgbox.h"
#include "resources/cursors.h"
#include "resources/resource.h"
#include "view/layboardview.h"

namespace {

const QString kTooLong = QStringLiteral("文字数は2000を超過することができません。");

// The range test comes first, so an index before the start or at the end is simply no break;
// DeleteForward relies on this when it looks two characters back from the caret.
bool isCrLf(const WString& t, int i)
{
    return i >= 0 && i + 1 < t.GetLength() && t[size_t(i)] == u'\r' && t[size_t(i + 1)] == u'\n';
}

COLORREF colorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

QString toQ(const WString& w)
{
    return QString(reinterpret_cast<const QChar*>(w.data()), w.GetLength());
}

// Text from the clipboard or the input method as the editor keeps it: line
// breaks as CR LF pairs, no other control characters but the tab.
WString cleanInput(const QString& s)
{
    WString w;
    w.reserve(size_t(s.size()));
    // The input "a\r\nb\rc\nd" comes out with three CR LF pairs: an LF directly after a CR is
    // swallowed with it, while a lone CR or a lone LF becomes a pair of its own.
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\r') {
            w += u"\r\n";
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            w += u"\r\n";
        } else if (c == u'\t' || c.isPrint() || c.isSurrogate()) {
            // A character beyond 16 bits arrives as two surrogate halves, neither of which counts
            // as printable by itself, so they need a test of their own to get through.
            w.push_back(char16_t(c.unicode()));
        }
    }
    return w;
}

} // namespace

CTextEditWnd::CTextEditWnd(CLayboardView* pView, QWidget* parent) : QWidget(parent), m_pView(pView)
{
    setObjectName(QString::number(ID_DIRECT_EDIT_WND));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FollowInputMethodPlace();
    // The defaults before the first attachment.
    LOGFONT& lf = m_layout.m_logfont;
    lf.lfHeight = 20;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    lf.lfPitchAndFamily = 50;
    m_layout.m_nHor = 1;
    m_layout.m_nVer = 1;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one full cycle of on and off, so the timer runs at half of it: 1000 ms
    // gives a change every 500 ms.
    m_blink.setInterval(std::max(flash / 2, 1));
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_bCaretOn = !m_bCaretOn;
        update(CaretRect());
    });
}

// ---- attachment and text

void CTextEditWnd::Attach(CDrawRect* pObj, BOOL bReload)
{
    if (!pObj)
        return;
    m_pObj = pObj;
    CDrawRect& l = m_layout;
    l.m_position = pObj->m_position;
    l.m_bAutoSize = pObj->m_bAutoSize;
    l.m_bSame = pObj->m_bSame;
    l.m_logfont = pObj->m_logfont;
    l.m_color = pObj->m_color;
    l.m_bHoriz = pObj->m_bHoriz;
    // Automatic size, turned on or off, resets the line spacing: the editor
    // keeps the object's.
    l.m_nLineDis = pObj->m_nLineDis;
    ShowTextCursor();
    m_bAttached = TRUE;
    // A refresh stops here, so character spacing, alignment and number of lines stay as the last
    // reload set them.
    if (!bReload) {
        LayoutLines();
        return;
    }
    m_bContextMenu = FALSE;
    l.m_nCharDis = pObj->m_nCharDis;
    l.m_nHor = pObj->m_nHor;
    l.m_nVer = pObj->m_nVer;
    l.m_nLine = pObj->m_nLine;
    m_ptCaret = CPoint(0, 0);
    m_preedit.clear();
    m_preeditFormats.clear();
    // Cleared beforehand because SetText keeps the old text when it refuses a value; without this
    // the previous object's text would stay in the editor.
    m_text.clear();
    SetText(pObj->FormatValue());
    m_nCaret = m_nAnchor = m_text.GetLength();
}

// Refuses a text over the limit with a message, keeping the old text and lines; a text of exactly
// the limit passes. Caret and anchor are not adjusted, so a caller that shortens the text has to
// bring them back into range and place the caret.
BOOL CTextEditWnd::SetText(const WString& text)
{
    if (text.GetLength() > kEditTextLimit) {
        AfxMessageBox(kTooLong, MB_OK);
        return FALSE;
    }
    m_text = text;
    LayoutLines();
    return TRUE;
}

// An end of the range that lies past the text counts as no selection, so the painting and copying
// that follow never work on a range outside the text.
BOOL CTextEditWnd::HasSelection() const
{
    return m_nCaret != m_nAnchor && std::max(m_nCaret, m_nAnchor) <= m_text.GetLength();
}

void CTextEditWnd::SetSelection(int nAnchor, int nCaret)
{
    const int n = m_text.GetLength();
    m_nAnchor = std::clamp(nAnchor, 0, n);
    m_nCaret = std::clamp(nCaret, 0, n);
    UpdateCaret(FALSE);
    update();
}

// Puts the text in place of the selection, or inserts it at the caret when there is none, and
// leaves caret and anchor at the start of the new part. With anchor 2 and caret 5 in "abcdefg",
// inserting "X" gives "abXfg" and caret 2. When the result is too long nothing changes, the
// selection included.
BOOL CTextEditWnd::ReplaceSelection(const WString& text)
{
    const int n = m_text.GetLength();
    const int a = std::clamp(std::min(m_nCaret, m_nAnchor), 0, n);
    const int b = std::clamp(std::max(m_nCaret, m_nAnchor), 0, n);
    WString t = m_text.Mid(0, a);
    t += text;
    t += m_text.Mid(b);
    if (!SetText(t))
        return FALSE;
    m_nCaret = m_nAnchor = a;
    return TRUE;
}

void CTextEditWnd::InsertTyped(const WString& text)
{
    // Input that was cleaned down to nothing returns before the replacement, as it would otherwise
    // delete the selection.
    if (text.empty() || !ReplaceSelection(text))
        return;
    // ReplaceSelection left the caret in front of the new text; a line break counts as two here,
    // since it is stored as a CR LF pair.
    m_nCaret += text.GetLength();
    m_nAnchor = m_nCaret;
    UpdateCaret(FALSE);
    update();
}

// ---- geometry

void CTextEditWnd::PrepareDC(CDC* pDC) const
{
    // The view's own mapping, moved to the editor's corner: every image pixel
    // lands where the view draws it.
    m_pView->OnPrepareDC(pDC, FALSE);
    pDC->OffsetViewportOrg(-pos().x(), -pos().y());
}

void CTextEditWnd::LayoutLines()
{
    const int height = m_layout.m_logfont.lfHeight;
    m_layout.LayoutText(m_text);
    // The layout can change the font height to fit the text, which makes the caret's place stale.
    // The index may still belong to the longer old text at this point; LineColumnOf stops counting
    // at the end of the text.
    if (m_layout.m_logfont.lfHeight != height)
        UpdateCaret(FALSE);
}

// Turns a text index into a line and column of the laid-out lines; IndexOf is the way back. With
// fixed lines a CR LF opens the next line. Otherwise breaks take no column, and the remaining
// characters are counted off over the wrapped lines.
void CTextEditWnd::LineColumnOf(int index, int* pLine, int* pCol) const
{
    const CWStringArray& lines = m_layout.m_lines;
    int line = 0, col = 0;
    if (FixedLines()) {
        const int n = m_layout.m_nLine;
        for (int i = 0; i < index && i < m_text.GetLength();) {
            if (isCrLf(m_text, i)) {
                if (line < n - 1) {
                    ++line;
                    col = 0;
                }
                i += 2;
            } else {
                ++col;
                ++i;
            }
        }
    } else {
        int visible = 0;
        for (int i = 0; i < index && i < m_text.GetLength(); ++i) {
            if (isCrLf(m_text, i))
                ++i;
            else
                ++visible;
        }
        int before = 0;
        line = 0;
        for (; line < lines.GetSize(); ++line) {
            const int len = lines[line].GetLength();
            if (before + len >= visible)
                break;
            before += len;
        }
        // The lines hold fewer characters than were counted. The caret falls back to the last
        // line, whose length the loop has already added and which is therefore taken off again;
        // the limit on the column below then puts it at the line's end.
        if (line >= lines.GetSize()) {
            line = std::max(0, lines.GetSize() - 1);
            before -= lines.GetSize() > 0 ? lines[line].GetLength() : 0;
        }
        col = visible - before;
    }
    if (line < lines.GetSize())
        col = std::min(col, lines[line].GetLength());
    *pLine = line;
    *pCol = col;
}

int CTextEditWnd::IndexOf(int line, int col) const
{
    const CWStringArray& lines = m_layout.m_lines;
    const int len = m_text.GetLength();
    if (FixedLines()) {
        const int n = m_layout.m_nLine;
        if (line < n - 1) {
            int index = 0;
            for (int i = 0; i < line && i < lines.GetSize(); ++i)
                index += lines[i].GetLength() + 2;
            return std::min(index + col, len);
        }
        // The last fixed line can contain breaks that its columns do not show, so lengths cannot
        // be added up; the text is walked with the same counting as in LineColumnOf. Where a break
        // stands at the wanted column, the index in front of it is returned.
        int l = 0, c = 0;
        for (int i = 0; i < len;) {
            if (l == line && c == col)
                return i;
            if (isCrLf(m_text, i)) {
                if (l < n - 1) {
                    ++l;
                    c = 0;
                }
                i += 2;
            } else {
                ++c;
                ++i;
            }
        }
        return len;
    }
    // In wrapped text the target is the number of characters ahead of the position, breaks left
    // out. The first index that reaches it is returned, so the caret lands before a break: a
    // target of 2 in "ab\r\ncd" gives 2, not 4.
    int target = col;
    for (int i = 0; i < line && i < lines.GetSize(); ++i)
        target += lines[i].GetLength();
    int count = 0;
    for (int i = 0; i <= len; ++i) {
        if (count == target)
            return i;
        if (i < len && isCrLf(m_text, i))
            ++i;
        else
            ++count;
    }
    return len;
}

int CTextEditWnd::IndexFromLineColumn() const
{
    return IndexOf(m_nCaretLine, m_nCaretCol);
}

// Gives the top left corner of the caret in image units. In vertical writing the caret lies across
// a column one font height wide, so its left end is that height in from the column's right edge.
CPoint CTextEditWnd::PointOf(int line, int col)
{
    CDrawRect& l = m_layout;
    const int h = l.m_logfont.lfHeight;
    if (l.m_lines.GetSize() == 0) {
        // No text: where the first character would stand.
        const CRect o = l.GetTextOrigin();
        const CRect rc = l.GetNormalizedRect();
        // The alignment decides where along the line an empty text starts: 1 is the middle, 2 the
        // far end, anything else the beginning. A box from 100 to 300 gives 200, 300 and 100.
        if (Vertical())
            return CPoint(o.right - h, rc.top + (l.m_nVer == 1 ? rc.Height() / 2 : l.m_nVer == 2 ? rc.Height() : 0));
        return CPoint(rc.left + (l.m_nHor == 1 ? rc.Width() / 2 : l.m_nHor == 2 ? rc.Width() : 0), o.top);
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    PrepareDC(&dc);
    line = std::clamp(line, 0, l.m_lines.GetSize() - 1);
    CRect box;
    const std::vector<int> edges = l.LineEdges(&dc, line, &box);
    // The edges are offsets from the start of the line, with one more entry than there are
    // characters; the last entry is the caret's place behind the last character.
    const int at = edges[size_t(std::clamp(col, 0, int(edges.size()) - 1))];
    return Vertical() ? CPoint(box.right - h, box.top + at) : CPoint(box.left + at, box.top);
}

// Call with TRUE when line and column were just set on purpose. At a wrap one index stands for
// both the end of a line and the start of the next, and working it out again from the index would
// pick the earlier line, so Home or a click at a line's start would show the caret one line too
// early.
void CTextEditWnd::UpdateCaret(BOOL bKeepLineColumn)
{
    if (!bKeepLineColumn)
        LineColumnOf(m_nCaret, &m_nCaretLine, &m_nCaretCol);
    m_ptCaret = PointOf(m_nCaretLine, m_nCaretCol);
    m_bCaretOn = true;
    // Restarting a running timer gives the moved caret a full phase of being visible. A stopped
    // timer stays stopped, as without the focus.
    if (m_blink.isActive())
        m_blink.start();
    if (!m_preedit.isEmpty())
        PlaceCompositionCaret();
    if (QWidget::isVisible())
        update();
    TellInputMethod();
}

void CTextEditWnd::TellInputMethod()
{
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont | Qt::ImSurroundingText |
                                           Qt::ImCursorPosition | Qt::ImAnchorPosition);
}

// Takes a point in image units, picks the line by whole pitches from the first line's edge and
// then the nearest gap between characters. Points outside the text are drawn to the first or last
// line and to the line's ends. Without lines only line and column are reset and the index stays.
void CTextEditWnd::CaretFromPoint(int x, int y)
{
    CDrawRect& l = m_layout;
    m_nCaretLine = m_nCaretCol = 0;
    if (l.m_lines.GetSize() == 0)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    PrepareDC(&dc);
    const int last = l.m_lines.GetSize() - 1;
    CRect first;
    l.LineEdges(&dc, 0, &first);
    // A pitch of zero would divide by zero below, and a negative one would count lines backwards.
    const int pitch = std::max(1, Pitch());
    int line = 0;
    if (Vertical()) {
        // Columns run from right to left, so the distance is measured leftwards from the first
        // column's right edge.
        if (x < first.right)
            line = std::min((first.right - x) / pitch, last);
    } else if (y > first.top) {
        line = std::min((y - first.top) / pitch, last);
    }
    CRect box;
    const std::vector<int> edges = l.LineEdges(&dc, line, &box);
    const int o = Vertical() ? box.top : box.left;
    const int p = Vertical() ? y : x;
    const int n = int(edges.size()) - 1;
    int col = 0;
    if (p > o + edges[size_t(n)]) {
        col = n;
    } else if (p > o) {
        for (int j = 0; j < n; ++j) {
            if (o + edges[size_t(j + 1)] >= p) {
                // The nearer edge of the character wins, and a tie goes to the farther one. For a
                // character from 110 to 130, a point at 119 puts the caret before it and one at
                // 120 behind it.
                col = p - (o + edges[size_t(j)]) < o + edges[size_t(j + 1)] - p ? j : j + 1;
                break;
            }
        }
    }
    m_nCaretLine = line;
    m_nCaretCol = col;
    m_nCaret = IndexFromLineColumn();
    UpdateCaret(TRUE);
}

void CTextEditWnd::ShowTextCursor()
{
    HCURSOR cursor = Vertical() ? LoadCursor(IDC_VERTICAL_IBEAM) : nullptr;
    SetCursor(this, cursor ? cursor : LoadStandardCursor(IDC_IBEAM));
}

CPoint CTextEditWnd::ClientToImage(QPoint p) const
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    PrepareDC(&dc);
    CPoint pt(p.x(), p.y());
    dc.DPtoLP(&pt);
    return pt;
}

// Gives the font height in widget pixels at the view's zoom: 20 at 3/2 gives 30. The lower bound
// of 1 keeps the caret and the input method's font from shrinking to nothing.
int CTextEditWnd::ClientFontHeight() const
{
    const int den = std::max(1, m_pView->m_nZoomDen);
    return std::max(1, RoundToInt(double(m_layout.m_logfont.lfHeight) * m_pView->m_nZoomNum / den));
}

// The point is in image units and goes through the mapping, while len is already in widget pixels.
// The bar is thus 2 pixels thick at any zoom, lying flat in vertical writing.
QRect CTextEditWnd::CaretBar(CPoint pt, int len) const
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    PrepareDC(&dc);
    dc.LPtoDP(&pt);
    return Vertical() ? QRect(pt.x, pt.y, len, 2) : QRect(pt.x, pt.y, 2, len);
}

QRect CTextEditWnd::CaretRect() const
{
    return CaretBar(m_ptCaret, ClientFontHeight());
}

QRect CTextEditWnd::InputCursorRect() const
{
    // Inside a composition the input method's cursor stands where its own
    // cursor shows; the glyphs are as tall as the composed line's font.
    const bool composing = !m_preedit.isEmpty();
    const int len = composing ? m_nComposedHeight : ClientFontHeight();
    QRect r = CaretBar(composing ? m_ptComposed : m_ptCaret, len);
    // In vertical writing its window opens right of the column, one font
    // height on from the caret.
    if (Vertical())
        r.translate(len, 0);
    return r;
}

// Runs fn while m_text holds the composition in place of the selection: "abcd" with "bc" selected
// and "XY" composed reads "aXYd". Caret and anchor still refer to the edited text, and a change fn
// made to m_text would be lost, since the edited text is swapped back afterwards. The swap goes
// past SetText, so the length limit applies only once the composition is committed.
void CTextEditWnd::WithComposition(const std::function<void()>& fn)
{
    CDrawRect& l = m_layout;
    const int a = CompositionStart();
    const int b = std::clamp(std::max(m_nCaret, m_nAnchor), 0, m_text.GetLength());
    WString shown = m_text.Mid(0, a);
    shown += WString(reinterpret_cast<const char16_t*>(m_preedit.utf16()));
    shown += m_text.Mid(b);
    // The composition is laid out with the text as if it were typed, then
    // the edited text alone again (a fitted font and the justified spacing
    // come back with it).
    const int height = l.m_logfont.lfHeight, spacing = l.m_nCharDis;
    const CRect box = l.m_position;
    std::swap(m_text, shown);
    // Calls the layout directly and not LayoutLines, which on a changed font height would update
    // the caret, place the composition's caret and so come back into this method.
    l.LayoutText(m_text);
    WidenForComposition();
    fn();
    std::swap(m_text, shown);
    // Box, font height and spacing go back before the last layout, which would otherwise start
    // from the values the composition left.
    l.m_position = box;
    l.m_logfont.lfHeight = height;
    l.m_nCharDis = spacing;
    l.LayoutText(m_text);
}

void CTextEditWnd::WidenForComposition()
{
    // Lines set one by one (a number of lines, no automatic size) run on past
    // the object's edge, where the object cuts them; a composition there
    // stays in sight: the box runs on in the direction of writing as far as
    // its lines need, up to the view's edge.
    CDrawRect& l = m_layout;
    // Set ahead of the early return, so FitToComposition finds a valid box even when nothing is
    // widened.
    m_rcComposed = l.GetNormalizedRect();
    if (l.m_bAutoSize || !FixedLines() || l.m_lines.GetSize() == 0 || !parentWidget())
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    PrepareDC(&dc);
    const CRect rc = m_rcComposed;
    // The parent's far corner, first in this widget's pixels and then in image units, to be
    // compared with the object's box.
    CPoint far(parentWidget()->width() - x(), parentWidget()->height() - y());
    dc.DPtoLP(&far);
    const bool vertical = Vertical();
    const int start = vertical ? rc.top : rc.left, end = vertical ? rc.bottom : rc.right;
    const int limit = vertical ? far.y : far.x;
    if (limit <= end)
        return;
    // Each line's length, measured in a box that cuts none.
    CRect open = rc;
    (vertical ? open.bottom : open.right) = limit;
    l.m_position = open;
    int longest = 0;
    for (int i = 0; i < l.m_lines.GetSize(); ++i)
        longest = std::max(longest, l.LineEdges(&dc, i, nullptr).back());
    CRect wide = rc;
    (vertical ? wide.bottom : wide.right) = std::clamp(start + longest + 1, end, limit);
    l.m_position = wide;
    m_rcComposed = wide;
}

// Sizes the widget to the composition. m_rcHome is null while the widget has its normal geometry
// and holds that geometry while it is grown, so repeated changes of the composition start from the
// same rectangle.
void CTextEditWnd::FitToComposition()
{
    // Grown with the composition's box; back on the object's once it ends.
    const QRect home = m_rcHome.isNull() ? geometry() : m_rcHome;
    QRect want = home;
    if (!m_preedit.isEmpty() && parentWidget()) {
        // Run with an empty function just for its side effect of working out m_rcComposed.
        WithComposition([] {});
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        PrepareDC(&dc);
        CRect r = m_rcComposed;
        dc.LPtoDP(&r);
        // The frame stays outside the text.
        want.setRight(std::max(home.right(), x() + r.right + 1));
        want.setBottom(std::max(home.bottom(), y() + r.bottom + 1));
        // Cuts the growth at the parent's edge, while the union with home keeps the normal
        // geometry whole even where it reaches outside the parent.
        want &= parentWidget()->rect() | home;
    }
    if (want == geometry())
        return;
    m_rcHome = want == home ? QRect() : home;
    setGeometry(want);
}

int CTextEditWnd::CompositionStart() const
{
    return std::clamp(std::min(m_nCaret, m_nAnchor), 0, m_text.GetLength());
}

void CTextEditWnd::PlaceCompositionCaret()
{
    // Counted in the edited text before the composition is swapped in; the composition starts at
    // the same index in both.
    const int at = CompositionStart() + std::clamp(m_nPreeditCursor, 0, int(m_preedit.size()));
    WithComposition([&] {
        int line = 0, col = 0;
        LineColumnOf(at, &line, &col);
        m_ptComposed = PointOf(line, col);
        // Taken inside the callback, while the font height is the one fitted to the composed text.
        m_nComposedHeight = ClientFontHeight();
    });
}

// ---- drawing

void CTextEditWnd::ForEachRangeBox(CDC* pDC, int from, int to, const std::function<void(const CRect&)>& fn)
{
    CDrawRect& l = m_layout;
    if (to <= from || l.m_lines.GetSize() == 0)
        return;
    int l1, c1, l2, c2;
    LineColumnOf(from, &l1, &c1);
    LineColumnOf(to, &l2, &c2);
    const int h = l.m_logfont.lfHeight;
    // Hands over one box for each line of the range: from c1 on the first, up to c2 on the last
    // and the full length in between. A range that starts on a wrap reads as the end of the
    // earlier line, and that empty stretch is dropped by the test below.
    for (int i = l1; i <= l2 && i < l.m_lines.GetSize(); ++i) {
        CRect box;
        const std::vector<int> edges = l.LineEdges(pDC, i, &box);
        const int a = edges[size_t(std::min(i == l1 ? c1 : 0, int(edges.size()) - 1))];
        const int b = edges[size_t(i == l2 ? std::min(c2, int(edges.size()) - 1) : int(edges.size()) - 1)];
        if (b > a)
            fn(Vertical() ? CRect(box.right - h, box.top + a, box.right, box.top + b)
                          : CRect(box.left + a, box.top, box.left + b, box.top + h));
    }
}

void CTextEditWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_bAttached) {
        CDC dc(&painter);
        PrepareDC(&dc);
        CDrawRect& l = m_layout;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(l.m_color);
        if (m_preedit.isEmpty()) {
            l.DrawLines(&dc, FALSE, TRUE);
            // Inverted after the text is drawn, so the glyphs turn light on the dark ground
            // together with it.
            if (HasSelection())
                ForEachRangeBox(&dc, std::min(m_nCaret, m_nAnchor), std::max(m_nCaret, m_nAnchor),
                                [&](const CRect& r) { dc.InvertRect(&r); });
        } else {
            // The composition shows in the text in place of the selection,
            // laid out with it, each segment in the input method's format
            // (by default underlined), with the input method's cursor.
            const int a = CompositionStart();
            WithComposition([&] {
                // The underline's thickness in image units grows with the font: a height of 24
                // gives 2, and anything under 24 gives 1.
                const int thick = std::max(1, l.m_logfont.lfHeight / 12);
                const auto boxes = [&](const PreeditFormat& f, const std::function<void(const CRect&)>& fn) {
                    ForEachRangeBox(&dc, a + f.start, a + f.start + f.length, fn);
                };
                // The layers have to go in this order: backgrounds first, as they would cover the
                // glyphs, then the text, the segments in their own colours and the underlines on
                // top.
                for (const PreeditFormat& f : m_preeditFormats)
                    if (f.background.isValid())
                        boxes(f, [&](const CRect& r) { dc.FillSolidRect(r, colorRef(f.background)); });
                l.DrawLines(&dc, FALSE, TRUE);
                for (const PreeditFormat& f : m_preeditFormats) {
                    if (!f.foreground.isValid())
                        continue;
                    // The segment's own colour: its glyphs drawn again, cut
                    // to its boxes.
                    boxes(f, [&](const CRect& r) {
                        const int saved = dc.SaveDC();
                        dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
                        dc.SetTextColor(colorRef(f.foreground));
                        l.DrawLines(&dc, FALSE, TRUE);
                        dc.RestoreDC(saved);
                    });
                }
                dc.SetTextColor(l.m_color);
                for (const PreeditFormat& f : m_preeditFormats) {
                    if (!f.underline)
                        continue;
                    const COLORREF line = f.underlineColor.isValid() ? colorRef(f.underlineColor)
                                          : f.foreground.isValid()   ? colorRef(f.foreground)
                                                                     : l.m_color;
                    boxes(f, [&](const CRect& r) {
                        if (Vertical())
                            dc.FillSolidRect(CRect(r.left, r.top, r.left + thick, r.bottom), line);
                        else
                            dc.FillSolidRect(CRect(r.left, r.bottom - thick, r.right, r.bottom), line);
                    });
                }
            });
        }
    }
    // The caret and the frame are in the widget's own pixels, so the view's mapping must not apply
    // to them.
    painter.resetTransform();
    // The editor's own caret gives way to the input method's cursor during a composition. That
    // cursor does not follow the blink state, only whether the input method wants it shown.
    if (hasFocus() && m_bCaretOn && m_preedit.isEmpty())
        painter.fillRect(CaretRect(), Qt::black);
    else if (hasFocus() && !m_preedit.isEmpty() && m_bPreeditCursorShown)
        painter.fillRect(CaretBar(m_ptComposed, m_nComposedHeight), Qt::black);
    painter.setPen(Qt::black);
    // A one-pixel outline is drawn one pixel beyond the rectangle's size at the right and bottom,
    // hence the smaller rectangle.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- keys

bool CTextEditWnd::IsEditorKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return false;
    if (mods & Qt::ControlModifier) {
        switch (key) {
        // Ctrl+Z is claimed as well, so the frame's shortcuts do not get it while the editor has
        // the focus, although OnCommand does nothing for it.
        case Qt::Key_A: case Qt::Key_C: case Qt::Key_V: case Qt::Key_X: case Qt::Key_Z:
        case Qt::Key_Home: case Qt::Key_End:
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
            return true;
        default:
            return false;
        }
    }
    return !(key == Qt::Key_Delete && (mods & Qt::ShiftModifier));
}

bool CTextEditWnd::event(QEvent* event)
{
    // The editor's keys are its own, ahead of the frame's shortcuts; the
    // others (function keys, Alt, Ctrl with other letters, Shift+Delete) stay
    // the frame's commands, which end the edit first where they must.
    if (event->type() == QEvent::ShortcutOverride) {
        if (IsEditorKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    // QWidget::event would use Tab to move the focus to another widget; handing it over directly
    // makes it a typed character.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

// Like StepForward, works on line and column alone. The caller has to make sure that there are
// lines, bring both up to date from the index beforehand and turn the result back into an index.
void CTextEditWnd::StepBack()
{
    if (m_nCaretCol > 0) {
        --m_nCaretCol;
    } else if (m_nCaretLine > 0) {
        --m_nCaretLine;
        m_nCaretCol = m_layout.m_lines[m_nCaretLine].GetLength();
    }
}

void CTextEditWnd::StepForward()
{
    const CWStringArray& lines = m_layout.m_lines;
    if (m_nCaretCol < lines[m_nCaretLine].GetLength()) {
        ++m_nCaretCol;
    } else if (m_nCaretLine < lines.GetSize() - 1) {
        ++m_nCaretLine;
        m_nCaretCol = 0;
    }
}

void CTextEditWnd::MoveLine(int nDir)
{
    // From the middle of the caret's line, one pitch on.
    const int h = m_layout.m_logfont.lfHeight;
    CPoint p = m_ptCaret;
    if (Vertical())
        p.x += h / 2 - nDir * Pitch();
    else
        p.y += h / 2 + nDir * Pitch();
    const int caret = m_nCaret;
    CaretFromPoint(p.x, p.y);
    // The target lies ahead of the first line. CaretFromPoint has drawn it to that line and may
    // have shifted the column, so the old index is put back.
    if (Vertical() ? p.x >= m_layout.GetTextOrigin().right : p.y < m_layout.GetTextOrigin().top) {
        m_nCaret = caret;
        UpdateCaret(FALSE);
    }
}

void CTextEditWnd::DeleteForward()
{
    const int len = m_text.GetLength();
    if (m_nCaret > len)
        return;
    if (HasSelection()) {
        ReplaceSelection(WString());
    } else if (FixedLines()) {
        WString t = m_text;
        if (isCrLf(t, m_nCaret)) {
            t.erase(size_t(m_nCaret), 2);
        } else if (isCrLf(t, m_nCaret - 2)) {
            t.erase(size_t(m_nCaret - 2), 2);
            m_nCaret -= 2;
        } else if (m_nCaret < len) {
            t.erase(size_t(m_nCaret), 1);
        }
        SetText(t);
    } else {
        WString t = m_text;
        // Breaks take no place in wrapped text, so those at the caret go together with the visible
        // character after them; otherwise a press would seem to do nothing. "ab\r\ncd" with the
        // caret at 2 becomes "abd".
        while (isCrLf(t, m_nCaret))
            t.erase(size_t(m_nCaret), 2);
        if (m_nCaret < t.GetLength())
            t.erase(size_t(m_nCaret), 1);
        SetText(t);
    }
    m_nCaret = std::min(m_nCaret, m_text.GetLength());
    m_nAnchor = m_nCaret;
    UpdateCaret(FALSE);
    update();
}

void CTextEditWnd::Backspace()
{
    if (!HasSelection()) {
        if (m_layout.m_lines.GetSize() == 0)
            return;
        LineColumnOf(m_nCaret, &m_nCaretLine, &m_nCaretCol);
        if (!FixedLines() && m_nCaretCol == 0 && m_nCaretLine > 0) {
            // A wrapped line's start is the previous line's end: the
            // character before it goes.
            --m_nCaretLine;
            m_nCaretCol = std::max(0, m_layout.m_lines[m_nCaretLine].GetLength() - 1);
        } else {
            StepBack();
        }
        // Only the caret moves back while the anchor stays, so the stretch between them becomes
        // the selection that ReplaceSelection removes. With fixed lines and the caret at 4 in
        // "ab\r\nc", the caret goes to 2 and both halves of the break are deleted. At the start of
        // the text the stretch is empty.
        m_nCaret = IndexFromLineColumn();
    }
    ReplaceSelection(WString());
    m_nAnchor = m_nCaret;
    UpdateCaret(FALSE);
    update();
}

void CTextEditWnd::keyPressEvent(QKeyEvent* event)
{
    // Accepted before anything else, so even keys that do nothing here are not passed on to the
    // parent widget.
    event->accept();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Shift) {
        // Shift held down repeats its press; only the first one counts.
        if (!event->isAutoRepeat())
            m_nAnchor = m_nCaret;
        return;
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_A: OnCommand(ID_EDITWND_SELECT_ALL); return;
        case Qt::Key_C: OnCommand(ID_EDITWND_COPY); return;
        case Qt::Key_V: OnCommand(ID_EDITWND_PASTE); return;
        case Qt::Key_X: OnCommand(ID_EDITWND_CUT); return;
        case Qt::Key_Z: OnCommand(shift ? ID_EDITWND_REDO : ID_EDITWND_UNDO); return;
        default: break;
        }
    }
    const bool hasLines = m_layout.m_lines.GetSize() > 0;
    bool moved = false;
    switch (key) {
    case Qt::Key_Home:
        if (!hasLines)
            return;
        if (ctrl) {
            m_nCaret = 0;
            UpdateCaret(FALSE);
        } else {
            LineColumnOf(m_nCaret, &m_nCaretLine, &m_nCaretCol);
            m_nCaretCol = 0;
            m_nCaret = IndexFromLineColumn();
            UpdateCaret(TRUE);
        }
        moved = true;
        break;
    case Qt::Key_End:
        if (!hasLines)
            return;
        if (ctrl) {
            m_nCaret = m_text.GetLength();
            UpdateCaret(FALSE);
        } else {
            LineColumnOf(m_nCaret, &m_nCaretLine, &m_nCaretCol);
            m_nCaretCol = m_layout.m_lines[std::min(m_nCaretLine, m_layout.m_lines.GetSize() - 1)].GetLength();
            m_nCaret = IndexFromLineColumn();
            UpdateCaret(TRUE);
        }
        moved = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!hasLines)
            return;
        const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
        // The arrows along the direction of writing step by character and the other two change the
        // line; in vertical writing Up and Down are the ones that step.
        const bool alongLine = Vertical() ? (key == Qt::Key_Up || key == Qt::Key_Down)
                                          : (key == Qt::Key_Left || key == Qt::Key_Right);
        if (alongLine) {
            LineColumnOf(m_nCaret, &m_nCaretLine, &m_nCaretCol);
            if (back)
                StepBack();
            else
                StepForward();
            m_nCaret = IndexFromLineColumn();
            UpdateCaret(TRUE);
        } else if (Vertical()) {
            MoveLine(key == Qt::Key_Left ? 1 : -1);
        } else {
            MoveLine(key == Qt::Key_Down ? 1 : -1);
        }
        moved = true;
        break;
    }
    case Qt::Key_Delete:
        DeleteForward();
        return;
    case Qt::Key_Backspace:
        if (!ctrl)
            for (int i = 0; i < std::max(1, event->count()); ++i)
                Backspace();
        return;
    case Qt::Key_Escape:
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ctrl) {
            // A repeated key can arrive as one event with a count. The breaks go in with a single
            // insertion, so the length limit accepts or refuses them together.
            WString breaks;
            for (int i = 0; i < std::max(1, event->count()); ++i)
                breaks += u"\r\n";
            InsertTyped(breaks);
        }
        return;
    default:
        break;
    }
    if (moved) {
        // Without Shift the anchor follows the caret and the selection collapses; with Shift it
        // stays behind, and the move extends the selection.
        if (!shift)
            m_nAnchor = m_nCaret;
        update();
        return;
    }
    if (ctrl || (mods & Qt::AltModifier))
        return;
    const QString text = event->text();
    if (!text.isEmpty())
        InsertTyped(cleanInput(text));
}

void CTextEditWnd::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

// ---- input method

void CTextEditWnd::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Cleared before the commit is inserted, because InsertTyped updates the caret, which would
    // lay out the old composition once more around the committed text.
    m_preedit.clear();
    if (!commit.isEmpty()) {
        const WString w = cleanInput(commit);
        InsertTyped(w);
    }
    m_preedit = event->preeditString();
    // The input method's cursor stands after the composition unless it says
    // where; its formats mark the segments (the one being converted, the
    // others). Without any format the whole composition is underlined.
    m_nPreeditCursor = int(m_preedit.size());
    m_bPreeditCursorShown = true;
    m_preeditFormats.clear();
    bool formatted = false;
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            m_nPreeditCursor = a.start;
            m_bPreeditCursorShown = a.length != 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            // Set even when the segment turns out empty, so that the underline for unformatted
            // compositions does not apply to one that brought formats.
            formatted = true;
            const QTextCharFormat f = a.value.value<QTextFormat>().toCharFormat();
            const int start = std::clamp(a.start, 0, int(m_preedit.size()));
            // Keeps the segment inside the composition: with 5 characters, start 3 and length 9
            // become 3 and 2. ForEachRangeBox would otherwise run on into the text behind it.
            const int length = std::clamp(a.length, 0, int(m_preedit.size()) - start);
            if (length == 0)
                continue;
            PreeditFormat p;
            p.start = start;
            p.length = length;
            if (f.background().style() != Qt::NoBrush)
                p.background = f.background().color();
            if (f.foreground().style() != Qt::NoBrush)
                p.foreground = f.foreground().color();
            p.underline = f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
            if (p.underline && f.underlineColor().isValid())
                p.underlineColor = f.underlineColor();
            m_preeditFormats.push_back(p);
        }
    }
    if (!formatted && !m_preedit.isEmpty())
        m_preeditFormats.push_back(PreeditFormat{0, int(m_preedit.size()), {}, {}, true, {}});
    // Also called when the composition has ended, as this is what takes the widget back to its
    // normal geometry.
    FitToComposition();
    if (!m_preedit.isEmpty())
        PlaceCompositionCaret();
    update();
    // The input method places its window at the cursor it is told of after
    // every change.
    TellInputMethod();
    event->accept();
}

QVariant CTextEditWnd::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return InputCursorRect();
    case Qt::ImFont: {
        // The editor's font as it shows at the zoom.
        QFont f(GetFaceName(m_layout.m_logfont));
        f.setPixelSize(!m_preedit.isEmpty() ? m_nComposedHeight : ClientFontHeight());
        f.setItalic(m_layout.m_logfont.lfItalic);
        f.setBold(m_layout.m_logfont.lfWeight >= 700);
        return f;
    }
    case Qt::ImSurroundingText:
        // The text without the composition, which is in m_text only while WithComposition runs;
        // caret and anchor below are indices into this same text.
        return toQ(m_text);
    case Qt::ImCursorPosition:
        return m_nCaret;
    case Qt::ImAnchorPosition:
        return m_nAnchor;
    case Qt::ImCurrentSelection:
        return HasSelection() ? toQ(m_text.Mid(std::min(m_nCaret, m_nAnchor), std::abs(m_nCaret - m_nAnchor))) : QString();
    case Qt::ImMaximumTextLength:
        return kEditTextLimit;
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// ---- mouse

void CTextEditWnd::PlaceCaretAt(QPoint p)
{
    const CPoint at = ClientToImage(p);
    CaretFromPoint(at.x, at.y);
    // Anchor and caret start together, so a plain click clears the selection; mouseMoveEvent then
    // moves the caret alone, and the dragged stretch is selected.
    m_nAnchor = m_nCaret;
    update();
}

void CTextEditWnd::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    PlaceCaretAt(event->position().toPoint());
    m_bDragSelecting = TRUE;
}

void CTextEditWnd::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_bDragSelecting)
        return;
    const int caret = m_nCaret;
    const CPoint p = ClientToImage(event->position().toPoint());
    CaretFromPoint(p.x, p.y);
    if (m_nCaret != caret)
        update();
}

void CTextEditWnd::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_bDragSelecting = FALSE;
}

void CTextEditWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click places the caret as the first did; it reaches no view.
    mousePressEvent(event);
}

void CTextEditWnd::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_bCaretOn = true;
    // A flash time of 0 stands for a caret that does not blink: the timer is not started, and the
    // caret stays on.
    if (QGuiApplication::styleHints()->cursorFlashTime() > 0)
        m_blink.start();
    update();
}

void CTextEditWnd::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_blink.stop();
    update();
}

// ---- clipboard and context menu

void CTextEditWnd::Copy()
{
    // Without a selection the clipboard keeps what it has.
    if (!HasSelection())
        return;
    const int a = std::min(m_nCaret, m_nAnchor);
    WString sel = m_text.Mid(a, std::abs(m_nCaret - m_nAnchor));
    // Other programs here break lines by LF alone.
    QString text = toQ(sel);
    // Text copied here and pasted back gets its CR LF pairs again from cleanInput.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(text);
}

void CTextEditWnd::Paste()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb)
        return;
    const QString text = cb->text();
    if (text.isEmpty())
        return;
    InsertTyped(cleanInput(text));
}

// Shared by the Ctrl shortcuts and the context menu, so both act alike.
void CTextEditWnd::OnCommand(UINT id)
{
    switch (id) {
    case ID_EDITWND_CUT:
        // The test is needed here and for the delete command, because DeleteForward without a
        // selection removes a character at the caret.
        if (HasSelection()) {
            Copy();
            DeleteForward();
        }
        break;
    case ID_EDITWND_PASTE:
        Paste();
        break;
    case ID_EDITWND_COPY:
        Copy();
        break;
    case ID_EDITWND_DELETE:
        if (HasSelection())
            DeleteForward();
        break;
    case ID_EDITWND_SELECT_ALL:
        if (!m_text.empty()) {
            m_nAnchor = 0;
            m_nCaret = m_text.GetLength();
            UpdateCaret(FALSE);
            update();
        }
        break;
    default:  // undo and redo: the editor keeps no history of its own
        break;
    }
}

QMenu* CTextEditWnd::CreateContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(IDR_EDITWND_MENU));
    // The ids serve as object names as well. The inner lambda takes id by value, since it runs
    // long after this function's locals are gone.
    const auto item = [&](UINT id, const QString& text, bool enabled) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::number(id));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    const QClipboard* cb = QGuiApplication::clipboard();
    // The menu is built anew for each opening, so the items are enabled by the selection and
    // clipboard of that moment.
    const bool clip = cb && !cb->text().isEmpty();
    item(ID_EDITWND_CUT, QStringLiteral("切り取り(&X)\tCtrl + X"), HasSelection());
    item(ID_EDITWND_COPY, QStringLiteral("ｺﾋﾟｰ(&C)\tCtrl + C"), HasSelection());
    item(ID_EDITWND_PASTE, QStringLiteral("貼り付け(&P)\tCtrl + V"), clip);
    item(ID_EDITWND_DELETE, QStringLiteral("削除(&D)\tDEL"), HasSelection());
    menu->addSeparator();
    item(ID_EDITWND_SELECT_ALL, QStringLiteral("すべて選択(&A)"), !m_text.empty());
    return menu;
}

void CTextEditWnd::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    QMenu* menu = CreateContextMenu();
    // exec runs its own event loop until the menu closes, and other events can be handled
    // meanwhile; the flag marks exactly that time.
    m_bContextMenu = TRUE;
    SetCursor(this, LoadStandardCursor(IDC_ARROW));
    menu->exec(event->globalPos());
    m_bContextMenu = FALSE;
    ShowTextCursor();
    delete menu;
}
