#include "objects/drawrect.h"
#include <QCoreApplication>
#include <QThread>
#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include "components/grid/spreadsheet.h"
#include "objects/dates.h"
#include "objects/numtext.h"
#include "platform/archive.h"
#include "platform/dc.h"

ORV_IMPLEMENT_SERIAL(CDrawRect, CDrawObj, 0)

namespace {
constexpr int kLineLimit = 9999;

bool isBreakChar(char16_t c)
{
    return c == u',' || c == u'\u3001' || c == u'.' || c == u'\u3002';
}

// The DT_CALCRECT width of one unit in the context's font and mapping. The
// widths are whole logical units, as the platform's character widths are, so
// a piece of text is as wide as its units together: the wrapping measures a
// line by the same advances that the drawing steps by. Measured once for each
// font, mapping and unit.
struct FontKey {
    LOGFONT lf;
    double sx, sy;
    bool operator==(const FontKey& o) const
    {
        return sx == o.sx && sy == o.sy && std::memcmp(&lf, &o.lf, sizeof lf) == 0;
    }
};

// What is kept for one font and mapping: the cell height and the widths of
// the units measured so far, in 256 pages of 256 units made when first needed
// (-1: not measured yet).
struct FontWidths {
    FontKey key;
    int cellHeight;
    std::unique_ptr<int[]> pages[256];

    int Width(CDC* pDC, char16_t c)
    {
        std::unique_ptr<int[]>& page = pages[c >> 8];
        if (!page) {
            page.reset(new int[256]);
            std::fill_n(page.get(), 256, -1);
        }
        int& w = page[c & 0xFF];
        if (w < 0) {
            CRect r(0, 0, 0, 0);
            const char16_t unit[1] = {c};
            DrawTextWide(pDC, unit, 1, &r, DT_CALCRECT | DT_NOPREFIX);
            w = r.Width();
        }
        return w;
    }
};

// The widths of the context's font and mapping; a loop over many units asks
// once and measures with the result. Each thread keeps its own, so objects
// may be drawn on several threads at once.
FontWidths& fontWidths(CDC* pDC)
{
    thread_local std::vector<std::unique_ptr<FontWidths>> fonts;
    thread_local FontWidths* last = nullptr;
    const FontKey key{pDC->CurrentLogFont(), pDC->ScaleX(), pDC->ScaleY()};
    if (last && last->key == key)
        return *last;
    for (auto& f : fonts)
        if (f->key == key)
            return *(last = f.get());
    if (fonts.size() >= 256) {
        fonts.clear();
        last = nullptr;
    }
    TEXTMETRIC tm;
    pDC->GetTextMetrics(&tm);
    auto f = std::make_unique<FontWidths>();
    f->key = key;
    f->cellHeight = tm.tmHeight;
    fonts.push_back(std::move(f));
    return *(last = fonts.back().get());
}

// The C library's atof of a text, in the C locale whatever the user's is: the
// longest leading number, 0 when there is none.
double atofC(const QString& text)
{
    const QByteArray b = text.toLatin1();
    int i = 0;
    const int n = int(b.size());
    while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || b[i] == '\f' || b[i] == '\v'))
        ++i;
    const int start = i;
    if (i < n && (b[i] == '+' || b[i] == '-'))
        ++i;
    int digits = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9') { ++i; ++digits; }
    if (i < n && b[i] == '.') {
        ++i;
        while (i < n && b[i] >= '0' && b[i] <= '9') { ++i; ++digits; }
    }
    if (digits == 0)
        return 0;
    int end = i;
    if (i < n && (b[i] == 'e' || b[i] == 'E')) {
        int j = i + 1;
        if (j < n && (b[j] == '+' || b[j] == '-'))
            ++j;
        if (j < n && b[j] >= '0' && b[j] <= '9') {
            while (j < n && b[j] >= '0' && b[j] <= '9')
                ++j;
            end = j;
        }
    }
    QByteArray num = b.mid(start, end - start);
    if (num.endsWith('.'))
        num.chop(1);
    if (num.startsWith('+'))
        num.remove(0, 1);
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0;
}

// A font of the LOGFONT selected into a context for the life of the scope.
class ScopedFont {
public:
    ScopedFont(CDC* pDC, const LOGFONT& lf) : m_pDC(pDC)
    {
        m_font.CreateFontIndirect(&lf);
        m_pOld = pDC->SelectObject(&m_font);
    }
    // A context that had no font of ours gets the stock font back, so it never
    // keeps a pointer to this one.
    ~ScopedFont()
    {
        if (m_pOld)
            m_pDC->SelectObject(m_pOld);
        else
            m_pDC->SelectStockObject(SYSTEM_FONT);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    CDC* m_pDC;
    CFont m_font;
    CFont* m_pOld;
};

// The context the layout measures in (document pixels, no mapping), one per
// drawing thread.
CDC* layoutContext()
{
    thread_local std::unique_ptr<CDC> dc;
    if (!dc) {
        auto made = std::make_unique<CDC>();
        if (!made->CreateCompatibleDC(nullptr))
            return nullptr;
        made->SetMapMode(MM_TEXT);
        dc = std::move(made);
    }
    return dc.get();
}
} // namespace

CDrawRect::CDrawRect()
{
    m_nKind = kindText;
    m_bFits = TRUE;
    m_bAutoDateView = m_bNoDateView = FALSE;
    const QStringList formats = GetObjectServices()->GetDateFormats();
    m_strDateFormat = formats.isEmpty() ? QStringLiteral("yyyy") : formats.first();
}

CDrawRect::CDrawRect(const CRect& rect, CObjectDoc* pDoc) : CDrawObj(rect, pDoc)
{
    m_nKind = kindText;
    m_nFieldNo = 0;
    m_nRoundMode = 0;
    m_bCurrency = FALSE;
    m_nCurrency = ckYen;
    m_bThousands = FALSE;
    m_lines.RemoveAll();
    m_bFits = TRUE;
    m_bNoDateView = FALSE;
    m_bAutoDateView = GetEnvironInt("AutoDateView", 0);
    m_strDateFormat = GetEnvironString("DateFormat", QStringLiteral("yyyy"));
    RecalcLayout();
}

void CDrawRect::Serialize(CArchive& ar)
{
    m_nKind = kindText;
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << WORD(m_nKind);
        ar << int(m_bCurrency) << int(m_bThousands) << m_nCurrency;
        ar << int(m_bAutoDateView) << m_strDateFormat;
        return;
    }
    CObjectDoc* pDoc = GetArchiveDocument(ar);
    const double version = pDoc ? pDoc->GetVersion() : 2.038;
    WORD kind;
    ar >> kind;
    int currency = 0, thousands = 0, currencyKind = ckNone, autoDate = m_bAutoDateView;
    QString dateFormat = m_strDateFormat;
    if (version >= 2.0)
        ar >> currency >> thousands >> currencyKind;
    if (version >= 2.021)
        ar >> autoDate >> dateFormat;
    // The class is the text object: a record naming another kind, or an
    // unknown currency, is not one of ours.
    if (kind != kindText || currencyKind < ckNone || currencyKind > ckPound)
        throw CArchiveException(CArchiveException::badData);
    m_nKind = kind;
    m_bCurrency = currency != 0;
    m_bThousands = thousands != 0;
    m_nCurrency = currencyKind;
    m_bAutoDateView = autoDate != 0;
    m_strDateFormat = dateFormat;
    RecalcLayout();
}

// --- layout ---

WString CDrawRect::GetDateText() const
{
    return WStringFromCString(GetDateFormatEra(m_strDateFormat));
}

CRect CDrawRect::GetLayoutRect(CRect rc) const
{
    if (m_bHoriz != 1)
        return rc;
    return CRect(rc.right, rc.top, rc.right + rc.Height(), rc.top + rc.Width());
}

int CDrawRect::MeasureTextWidth(CDC* pDC, const WString& line) const
{
    FontWidths& widths = fontWidths(pDC);
    int w = 0;
    for (char16_t c : line)
        w += widths.Width(pDC, c);
    if (m_logfont.lfItalic)
        w += RoundToInt(std::fabs(m_logfont.lfHeight / 4.0));
    return w;
}

int CDrawRect::SplitBlockLines(const WString& text, std::vector<WString>* lines)
{
    int n = 0;
    // At most the line limit; the split joins the rest onto the last line.
    const int lineCount = std::min(CountTextLines(text), kLineLimit);
    lines->resize(size_t(std::max(lineCount, 1)));
    SplitTextLines(lines->data(), int(lines->size()), text, &n);
    return n;
}

int CDrawRect::BlockHeight(int lineCount, int fontHeight) const
{
    return lineCount * fontHeight + (lineCount > 0 ? (lineCount - 1) * m_nLineDis : 0);
}

CRect CDrawRect::MeasureTextBlock(const WString& text, CDC* pDC)
{
    std::vector<WString> lines;
    const int n = SplitBlockLines(text, &lines);
    const int height = BlockHeight(n, m_logfont.lfHeight);
    m_logfont.lfEscapement = 0;
    int width = 0;
    {
        ScopedFont font(pDC, m_logfont);
        for (int i = 0; i < n; ++i) {
            const WString& line = lines[size_t(i)];
            if (line.empty())
                continue;
            width = std::max(width, MeasureTextWidth(pDC, line) + (line.GetLength() - 1) * m_nCharDis);
        }
    }
    return CRect(0, 0, width, height);
}

std::pair<int, int> CDrawRect::SearchFontHeight(int lo, int hi, WString& text, CDC* pDC, CRect rc)
{
    std::vector<WString> lines;
    const int lineCount = SplitBlockLines(text, &lines);
    while (hi - lo >= 2) {
        const int mid = (lo + hi) / 2;
        m_logfont.lfHeight = mid;
        // The lines' height needs no font: a height whose lines overflow the
        // box is refused without making a font of that size, which costs far
        // more than the measuring (above all for a face the machine lacks).
        if (BlockHeight(lineCount, mid) >= rc.Height()) {
            hi = mid;
            continue;
        }
        CRect need;
        {
            ScopedFont font(pDC, m_logfont);
            need = MeasureTextBlock(text, pDC);
        }
        if (need.Width() < rc.Width() && need.Height() < rc.Height())
            lo = mid;
        else
            hi = mid;
    }
    return {lo, hi};
}

void CDrawRect::FitFontToRect(CDC* pDC, WString& text, CRect rc)
{
    const CRect need = MeasureTextBlock(text, pDC);
    std::pair<int, int> found;
    if (need.Width() < rc.Width() && need.Height() < rc.Height())
        found = SearchFontHeight(m_logfont.lfHeight, 999, text, pDC, rc);
    else
        found = SearchFontHeight(1, m_logfont.lfHeight, text, pDC, rc);
    m_logfont.lfHeight = found.first > 1 ? found.first - 1 : 1;
    // A table object lays its cells out again while a band of the view is
    // painted on another thread; cells are never selected nor in a sheet, so
    // there is nothing to tell the font bar or a sheet then (and widgets
    // belong to the program's own thread).
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    GetObjectServices()->UpdateFontSizeFromSelection();
    if (CObjectView* pView = GetView())
        pView->OnFontFitted(this, m_logfont.lfHeight);
}

BOOL CDrawRect::RecalcLayout()
{
    WString d = m_bAutoDateView && !m_bNoDateView ? GetDateText() : m_text;
    if (!m_bAutoDateView && IsNumericTextW(d)) {
        double value = 0;
        BOOL formatted = FALSE;
        d = FormatNumberDisplay(d, GetNumberFormat(), &value, &formatted);
        // A calculated object keeps its rounded value as its own text.
        if (formatted && !ExpressionText(m_strExpression).isEmpty())
            m_text = RoundNumberText(value, m_nDecimals, m_nRoundMode);
    }
    return LayoutText(d);
}

BOOL CDrawRect::LayoutText(WString d)
{
    m_lines.RemoveAll();
    m_nLineSpacing = m_bAutoSize ? 0 : m_nLineDis;
    if (m_logfont.lfHeight < 0)
        m_logfont.lfHeight = -m_logfont.lfHeight;
    if (d.empty()) {
        m_bFits = TRUE;
        return TRUE;
    }
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return FALSE;
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    const CRect rc = GetNormalizedRect();

    const CRect rcLayout = GetLayoutRect(rc);
    if (m_nLine > 0)
        LimitTextLines(d, m_nLine);

    if (m_bAutoSize) {
        if (m_nLine > 0)
            FitFontToRect(&dc, d, rcLayout);
    } else if (m_bSame) {
        LOGFONT lf = m_logfont;
        lf.lfEscapement = 0;
        ScopedFont font(&dc, lf);
        const int w = MeasureTextWidth(&dc, d);
        if (d.GetLength() > 1)
            m_nCharDis = std::max(0, (rcLayout.Width() - w) / (d.GetLength() - 1));
    }

    m_logfont.lfEscapement = 0;
    ScopedFont font(&dc, m_logfont);
    const CRect need = MeasureTextBlock(d, &dc);
    m_bFits = need.Width() <= rcLayout.Width() && need.Height() <= rcLayout.Height();

    if (m_nLine > 0) {
        m_lines.Add(WString());
        WString cur;
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] == u'\r' && i + 1 < d.size() && d[i + 1] == u'\n') {
                m_lines[m_lines.GetSize() - 1] = cur;
                cur.clear();
                if (m_lines.GetSize() < m_nLine)
                    m_lines.Add(WString());
                ++i;
            } else {
                cur.push_back(d[i]);
            }
        }
        if (!cur.empty())
            m_lines[m_lines.GetSize() - 1] = cur;
        return TRUE;
    }

    // Automatic wrapping at the layout width, keeping the break characters
    // off the start of a line.
    WString t;
    t.reserve(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] == u'\r' && i + 1 < d.size() && d[i + 1] == u'\n') {
            ++i;
            continue;
        }
        t.push_back(d[i]);
    }
    const int n = t.GetLength();
    const int W = rcLayout.Width();
    int s = 0;
    // The width of the piece from s to k: its units' widths and the spacing
    // between them, kept up to date as k advances and s moves on.
    int piecePixels = 0, pieceStart = 0;
    FontWidths& widths = fontWidths(&dc);
    for (int k = 0; k < n && m_lines.GetSize() < kLineLimit; ++k) {
        if (pieceStart != s) {
            piecePixels = 0;
            for (int i = s; i < k; ++i)
                piecePixels += widths.Width(&dc, t[size_t(i)]);
            pieceStart = s;
        }
        piecePixels += widths.Width(&dc, t[size_t(k)]);
        const int units = k - s + 1;
        const int w = piecePixels + (units - 1) * m_nCharDis;
        if (w < W)
            continue;
        if (units == 1) {
            m_lines.Add(t.Mid(s, 1));
            s = k + 1;
        } else if (w > W) {
            if (units > 2 && isBreakChar(t[size_t(k)])) {
                m_lines.Add(t.Mid(s, std::max(1, k - s - 1)));
                s = k - 1;
            } else {
                m_lines.Add(t.Mid(s, std::max(1, k - s)));
                s = k;
            }
        } else {
            if (k == n - 1)
                continue;
            if (isBreakChar(t[size_t(k + 1)])) {
                m_lines.Add(t.Mid(s, std::max(1, k - s)));
                s = k;
            } else {
                m_lines.Add(t.Mid(s, k - s + 1));
                s = k + 1;
            }
        }
    }
    if (s < n && m_lines.GetSize() < kLineLimit)
        m_lines.Add(t.Mid(s));
    m_bFits = BlockExtent(m_lines.GetSize()) <= rcLayout.Height();
    return TRUE;
}

CRect CDrawRect::GetTextOrigin() const
{
    CRect r = GetNormalizedRect();
    const int e = BlockExtent(m_lines.GetSize());
    if (m_bHoriz != 1) {
        const int h = r.Height();
        if (e < h) {
            if (m_nVer == 1)
                r.top += (h - e) / 2;
            else if (m_nVer == 2)
                r.top += h - e;
        }
    } else {
        const int w = r.Width();
        if (e < w) {
            if (m_nHor == 0)
                r.right = r.left + e;
            else if (m_nHor == 1)
                r.right -= (w - e) / 2;
        }
    }
    return r;
}

LOGFONT CDrawRect::LineFont() const
{
    LOGFONT lf = m_logfont;
    lf.lfEscapement = m_bHoriz == 1 ? -900 : 0;
    return lf;
}

CRect CDrawRect::LineBox(CDC* pDC, int i)
{
    CRect r = GetTextOrigin();
    const CRect rc = GetNormalizedRect();
    const int step = m_logfont.lfHeight + m_nLineSpacing;
    const WString& line = m_lines[i];
    const int w = MeasureTextWidth(pDC, line) + (line.GetLength() - 1) * m_nCharDis;
    if (m_bHoriz != 1) {
        r.top += i * step;
        if (w < rc.Width()) {
            if (m_nHor == 1)
                r.left += (rc.Width() - w) / 2;
            else if (m_nHor == 2)
                r.left += rc.Width() - w;
        }
        r.right = rc.right;
        r.bottom = rc.bottom;
    } else {
        r.right -= i * step;
        if (w < rc.Height()) {
            if (m_nVer == 1)
                r.top += (rc.Height() - w) / 2;
            else if (m_nVer == 2)
                r.top += rc.Height() - w;
        }
    }
    return r;
}

std::vector<int> CDrawRect::LineEdges(CDC* pDC, int i, CRect* pBox)
{
    // Where DrawLines places the units: as the layout measured them.
    CDC* layout = layoutContext();
    CDC* pPlaces = layout ? layout : pDC;
    ScopedFont font(pPlaces, LineFont());
    const CRect r = LineBox(pPlaces, i);
    if (pBox)
        *pBox = r;
    FontWidths& widths = fontWidths(pPlaces);
    const WString& line = m_lines[i];
    std::vector<int> edges;
    edges.reserve(line.size() + 1);
    const bool horiz = m_bHoriz != 1;
    const int start = horiz ? r.left : r.top, limit = horiz ? r.right : r.bottom;
    int at = start;
    edges.push_back(0);
    for (char16_t c : line) {
        int advance = widths.Width(pPlaces, c);
        if (horiz && advance > m_logfont.lfHeight)
            advance = m_logfont.lfHeight;
        at = std::max(at, std::min(at + advance + m_nCharDis, limit));
        edges.push_back(at - start);
    }
    return edges;
}

void CDrawRect::DrawLines(CDC* pDC, BOOL bOutput, BOOL bDrawText)
{
    if (!bDrawText)
        return;
    LOGFONT lf = LineFont();
    if (bOutput) {
        const CSize we = pDC->GetWindowExt(), ve = pDC->GetViewportExt();
        if (we.cx != 0 && we.cy != 0 && ve.cy != 0) {
            const double rx = double(ve.cx) / we.cx, ry = double(ve.cy) / we.cy;
            if (rx < ry)
                lf.lfHeight = std::max(1, RoundToInt(lf.lfHeight * rx / ry));
        }
    }
    // The characters stand where the layout measured them, on the screen at
    // any zoom as through a printer mapping: the widths of a font made for
    // another scale do not grow in proportion (hinting, a bold drawn
    // thicker), and the line the layout fitted into its box would run beyond
    // it. Through an unequal mapping a line runs with the scale of the axis it
    // is written along, while the characters keep their proportions in the
    // smaller of the two scales.
    CDC* layout = layoutContext();
    ScopedFont font(pDC, lf);
    std::optional<ScopedFont> layoutFont;
    if (layout)
        layoutFont.emplace(layout, LineFont());
    for (int i = 0; i < m_lines.GetSize(); ++i)
        DrawLine(pDC, m_lines[i], LineBox(layout ? layout : pDC, i), layout);
}

void CDrawRect::DrawLine(CDC* pDC, const WString& line, CRect rc)
{
    DrawLine(pDC, line, rc, nullptr);
}

void CDrawRect::DrawLine(CDC* pDC, const WString& line, CRect r, CDC* pMeasure)
{
    // Each unit is drawn at its own place, so that the spacing applies between
    // all of them, and clipped to the rest of the object as DrawText would
    // clip it: the clip is set once for the line, and only when the line
    // reaches beyond the object. The places come from pMeasure when given
    // (the layout's own measure), else from the drawing context.
    const int cell = fontWidths(pDC).cellHeight;
    CDC* pPlaces = pMeasure ? pMeasure : pDC;
    FontWidths& widths = fontWidths(pPlaces);
    const UINT align = pDC->SetTextAlign(TA_LEFT | TA_TOP);
    int saved = 0;
    if (m_bHoriz != 1) {
        int end = r.left;
        for (char16_t c : line)
            end += widths.Width(pPlaces, c) + m_nCharDis;
        if (end > r.right || r.top + cell > r.bottom) {
            saved = pDC->SaveDC();
            pDC->IntersectClipRect(r.left, r.top, r.right, r.bottom);
        }
        // The place of each unit, and the units that start inside the object.
        std::vector<int> xs;
        xs.reserve(line.size() + 1);
        for (char16_t c : line) {
            if (r.left >= r.right)
                break;
            xs.push_back(r.left);
            int advance = widths.Width(pPlaces, c);
            if (advance > m_logfont.lfHeight)
                advance = m_logfont.lfHeight;
            r.left = std::min(r.left + advance + m_nCharDis, r.right);
        }
        xs.push_back(r.left);
        // One run, each unit at the device pixel of its own place.
        const int n = int(xs.size()) - 1;
        if (n > 0)
            pDC->PlacedTextOut(xs.data(), r.top, QString(reinterpret_cast<const QChar*>(line.data()), n));
    } else {
        // The turned font runs downwards from the right edge of the column
        // (DrawText's right alignment in a box widened by the unit).
        const int right0 = r.right;
        int widest = 0, end = r.top;
        for (char16_t c : line) {
            widest = std::max(widest, widths.Width(pPlaces, c));
            end += widths.Width(pPlaces, c) + m_nCharDis;
        }
        if (end > r.bottom || right0 - cell < r.left) {
            saved = pDC->SaveDC();
            pDC->IntersectClipRect(r.left, r.top, right0 + widest, r.bottom);
        }
        for (char16_t c : line) {
            const int w = widths.Width(pPlaces, c);
            if (r.top < r.bottom)
                pDC->TextOut(right0, r.top, QString(QChar(c)));
            r.top = std::min(r.top + w + m_nCharDis, r.bottom);
        }
    }
    if (saved)
        pDC->RestoreDC(saved);
    pDC->SetTextAlign(align);
}

// --- drawing ---

void CDrawRect::Draw(CDC* pDC, BOOL bOutput)
{
    CObjectView* pView = GetView();
    const BOOL bDecorate = !(!bOutput && pView && pView->IsSelected(this, FALSE) && pView->IsDirectEditObject(this));
    COLORREF fill = RGB(255, 255, 255);
    CPen pen;
    CBrush brush;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    const CRect rc = GetNormalizedRect();
    if (!bOutput) {
        fill = pView && pView->IsSelected(this, FALSE) ? kSelectedFill : (m_bFits ? kFitsFill : kOverflowFill);
        pen.CreatePen(PS_SOLID, 0, m_bFix ? RGB(255, 0, 0) : RGB(0, 0, 0));
        brush.CreateSolidBrush(fill);
        oldPen = pDC->SelectObject(&pen);
        oldBrush = pDC->SelectObject(&brush);
        if (!m_bTrans && bDecorate)
            pDC->Rectangle(&rc);
    }
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldBk = pDC->SetBkColor(fill);
    const COLORREF oldText = pDC->SetTextColor(m_color);
    if (m_lines.GetSize() > 0)
        DrawLines(pDC, bOutput, bDecorate);
    if (!bOutput && bDecorate) {
        pDC->SelectStockObject(NULL_BRUSH);
        pDC->Rectangle(&rc);
        if (m_pDocument && m_pDocument->IsShowFieldInfo())
            DrawFieldLabels(pDC);
    }
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
    pDC->SetBkMode(oldMode);
    if (!bOutput) {
        RestorePen(pDC, oldPen);
        RestoreBrush(pDC, oldBrush);
    }
}

void CDrawRect::DrawFieldLabels(CDC* pDC)
{
    const CRect rc = GetNormalizedRect();
    CFont* oldFont = pDC->GetCurrentFont();
    pDC->SelectStockObject(SYSTEM_FONT);
    const COLORREF oldBk = pDC->SetBkColor(RGB(255, 255, 192));
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 255));
    const auto label = [&](const QString& text, bool atRight) {
        CRect box(rc.left, rc.top, rc.left, rc.top);
        pDC->DrawText(text, &box, DT_CALCRECT | DT_NOPREFIX);
        if (!rc.PtInRect(box.BottomRight()))
            return;
        if (atRight)
            box.OffsetRect(rc.right - box.right, 0);
        pDC->DrawText(text, &box, DT_NOPREFIX | DT_CENTER);
        pDC->Rectangle(&box);
    };
    if (m_nColumn != 0)
        label(QStringLiteral(" %1 ").arg(GetColumnName(m_nColumn)), false);
    if (m_nFieldNo != 0)
        label(QStringLiteral(" n%1 ").arg(m_nFieldNo), true);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
    if (oldFont)
        pDC->SelectObject(oldFont);
}

void CDrawRect::MoveTo(const CRect& rcNew, CObjectView* pView, CPoint point, BOOL bScroll)
{
    MoveToImpl(rcNew, pView, point, bScroll, true);
}

CDrawObj* CDrawRect::Clone(CObjectDoc* pDoc)
{
    CDrawRect* pClone = new CDrawRect(m_position, m_pDocument);
    pClone->m_nKind = m_nKind;
    // At the document's object limit the copy is not added and not kept.
    if (pDoc && !pDoc->AddObject(pClone)) {
        delete pClone;
        return nullptr;
    }
    return pClone;
}

// --- content ---

int CDrawRect::FindText(const WString& needle, const SEARCHOPTIONS* pOptions)
{
    WString match;
    const int pos = FindWString(m_text, needle, pOptions, &match);
    if (pos >= 0) {
        if (CObjectView* pView = GetView())
            pView->ScrollToObject(this);
        SelectAndRedraw();
    }
    return pos;
}

void CDrawRect::SelectAndRedraw()
{
    if (CObjectView* pView = GetView())
        pView->Select(this, FALSE);
    Invalidate();
}

void CDrawRect::ReplaceText(const WString& find, const WString& replace, const SEARCHOPTIONS* pOptions)
{
    WString match;
    if (FindWString(m_text, find, pOptions, &match) < 0)
        return;
    ReplaceAllWString(m_text, match, replace);
    RecalcLayout();
    if (m_pDocument)
        m_pDocument->Recalculate(FALSE);
}

void CDrawRect::SetText(const WString& text, BOOL bWriteBack)
{
    if (m_nKind != kindText)
        return;
    m_text = text;
    if (m_nColumn > 0 && bWriteBack && m_pDocument)
        if (CObjectTable* pTable = m_pDocument->GetObjectTable())
            pTable->SetCurrentRowCell(m_nColumn - 1, text);
    RecalcLayout();
}

double CDrawRect::GetTextValue()
{
    const WString t = NormalizeNumberText(m_text);
    SpreadSheet* pSheet = m_pDocument ? m_pDocument->GetCalcSheet() : nullptr;
    if (!pSheet)
        return 0;
    // As plain data, never as a formula.
    pSheet->SetValue(1, 1, QVariant(QString::fromStdU16String(t)));
    pSheet->SetCol(1);
    pSheet->SetRow(1);
    return atofC(pSheet->GetText());
}

BOOL CDrawRect::SetColumn(int nColumn)
{
    if (nColumn < 0)
        return FALSE;
    m_nColumn = nColumn;
    CObjectTable* pTable = m_pDocument ? m_pDocument->GetObjectTable() : nullptr;
    if (pTable && nColumn > 0 && nColumn <= pTable->GetColCount()) {
        m_strExpression.clear();
        m_strSpare.clear();
        m_pDocument->SetModifiedFlag(TRUE);
        return TRUE;
    }
    return FALSE;
}

WString CDrawRect::FormatValue() const
{
    return FormatNumberDisplay(m_text, GetNumberFormat());
}
