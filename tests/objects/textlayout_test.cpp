// Text layout (lines, wrapping, spacing, automatic size, number and date
// display) and its drawing on the screen and through a printer mapping, with
// the IPA fonts.
#include <gtest/gtest.h>
#include <QDate>
#include <QImage>
#include "objects/drawrect.h"
#include "objects/numtext.h"
#include "objfakes.h"
#include "platform/dc.h"

namespace {
const QString kGothic = QStringLiteral("ＭＳ ゴシック");  // fixed pitch: every kana is as wide

WString W(const char16_t* s)
{
    return WString(s);
}

QStringList linesOf(const CDrawRect& o)
{
    QStringList out;
    for (int i = 0; i < o.m_lines.GetSize(); ++i)
        out << QString::fromStdU16String(o.m_lines[i]);
    return out;
}

// Pixels of the text colour (black) inside r.
int ink(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 200)
                ++n;
        }
    return n;
}

class TextLayout : public ::testing::Test {
protected:
    TextLayout()
    {
        doc.view = &view;
        WriteProfileInt("Environ", "AutoSize", 0);
        WriteProfileInt("Environ", "Line", 0);
        WriteProfileInt("Environ", "Hor", 0);
        WriteProfileInt("Environ", "Ver", 0);
    }
    // A text object in the fixed-pitch face.
    std::unique_ptr<CDrawRect> make(const CRect& r, const char16_t* text, int height = 20)
    {
        auto o = std::make_unique<CDrawRect>(r, &doc);
        SetFaceName(o->m_logfont, kGothic);
        o->m_logfont.lfHeight = height;
        o->SetText(W(text), FALSE);
        return o;
    }
    // The advance of one full-width character at height 20.
    int charWidth()
    {
        auto o = make(CRect(0, 0, 10, 10), u"");
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont f;
        f.CreateFontIndirect(&o->m_logfont);
        dc.SelectObject(&f);
        const int w = o->MeasureTextWidth(&dc, W(u"あ"));
        dc.SelectStockObject(SYSTEM_FONT);
        return w;
    }
    ProfileScope profile;
    FakeView view;
    FakeDoc doc;
};
} // namespace

TEST_F(TextLayout, WrappingKeepsPunctuationOffTheLineStart)
{
    const int cw = charWidth();
    ASSERT_GT(cw, 10);
    struct Case {
        int width;  // in tenths of a character
        const char16_t* text;
        QStringList lines;
    } cases[] = {
        {25, u"あい。", {"あ", "い。"}},     // the full stop takes the character before it along
        {20, u"あい、", {"あ", "い、"}},     // a full line followed by a comma gives up its last character
        {20, u"あいう", {"あい", "う"}},
        {25, u"あいうえ", {"あい", "うえ"}},
        {5, u"あい", {"あ", "い"}},         // narrower than one character: one per line
        {30, u"あ\r\nいう", {"あいう"}},      // typed breaks are dropped when wrapping
    };
    for (const Case& c : cases) {
        auto o = make(CRect(0, 0, cw * c.width / 10, 200), c.text);
        EXPECT_EQ(linesOf(*o), c.lines) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(TextLayout, FixedLinesKeepTheirBreaks)
{
    auto o = make(CRect(0, 0, 300, 200), u"A\r\nB\r\nC");
    o->m_nLine = 2;
    o->RecalcLayout();
    EXPECT_EQ(linesOf(*o), (QStringList{"A", "BC"}));
    o->m_nLine = 5;
    o->SetText(W(u"A\r\n\r\nB"), FALSE);
    EXPECT_EQ(linesOf(*o), (QStringList{"A", "", "B"}));
    EXPECT_TRUE(o->m_bFits);
    o->SetText(W(u""), FALSE);
    EXPECT_EQ(o->m_lines.GetSize(), 0);
    EXPECT_TRUE(o->m_bFits);
}

TEST_F(TextLayout, FitsFollowsTheRectangle)
{
    const int cw = charWidth();
    auto o = make(CRect(0, 0, cw * 2, 20), u"あいうえ");
    EXPECT_EQ(o->m_lines.GetSize(), 2);
    EXPECT_FALSE(o->m_bFits);  // two lines of 20 in 20 pixels
    o->m_position = CRect(0, 0, cw * 2, 40);
    o->RecalcLayout();
    EXPECT_TRUE(o->m_bFits);
}

TEST_F(TextLayout, AutomaticSizeIsStable)
{
    auto o = make(CRect(0, 0, 240, 60), u"ABCDEF");
    o->m_nLine = 1;
    o->m_bAutoSize = TRUE;
    o->RecalcLayout();
    const int h = o->m_logfont.lfHeight;
    EXPECT_GT(h, 20);
    EXPECT_LT(h, 60);
    EXPECT_EQ(view.fittedHeight, h);
    o->RecalcLayout();
    EXPECT_EQ(o->m_logfont.lfHeight, h);
    // One below the largest height that fits with room to spare.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    WString text = W(u"ABCDEF");
    o->m_logfont.lfHeight = h + 1;
    CRect need = o->MeasureTextBlock(text, &dc);
    EXPECT_TRUE(need.Width() < 240 && need.Height() < 60);
    o->m_logfont.lfHeight = h + 2;
    need = o->MeasureTextBlock(text, &dc);
    EXPECT_FALSE(need.Width() < 240 && need.Height() < 60);
    dc.SelectStockObject(SYSTEM_FONT);

    dc.DeleteDC();
    // Starting from a height that is far too big ends at the same place.
    o->m_logfont.lfHeight = 400;
    o->RecalcLayout();
    EXPECT_EQ(o->m_logfont.lfHeight, h);
    // A rectangle too small for anything ends at 1.
    o->m_position = CRect(0, 0, 1, 1);
    o->RecalcLayout();
    EXPECT_EQ(o->m_logfont.lfHeight, 1);
}

// The automatic size settles where a search measuring the whole block at
// every height it tries settles, in installed faces, a face the machine
// lacks, bold and italic, one line or several with spacing, boxes limited by
// their height or their width, from a height too small or too big.
TEST_F(TextLayout, AutomaticSizeIsTheHeightAFullMeasureAtEachTrialFinds)
{
    struct Style {
        const char* face;
        int weight;
        BOOL italic;
    } styles[] = {{"ＭＳ ゴシック", FW_NORMAL, FALSE}, {"ＭＳ Ｐ明朝", FW_BOLD, FALSE},
                  {"IPAPGothic", FW_NORMAL, TRUE}, {"NoSuchFace", FW_NORMAL, FALSE}};
    struct Text {
        const char16_t* text;
        int lines;
        int spacing;
    } texts[] = {{u"ﾌﾘｶﾞﾅ やまだ たろう", 1, 0}, {u"ABCDEF", 1, 0}, {u"一行目\r\n二行目の方が長い\r\n三", 3, 7}};
    const CRect boxes[] = {CRect(0, 0, 400, 30), CRect(0, 0, 90, 300), CRect(0, 0, 333, 127), CRect(0, 0, 6, 5)};
    // The search as it was: every trial height measured with its own font.
    const auto fullSearch = [](CDrawRect& o, const WString& text, const CRect& rc, int start) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        const auto fits = [&](int h) {
            o.m_logfont.lfHeight = h;
            const CRect need = o.MeasureTextBlock(text, &dc);
            return need.Width() < rc.Width() && need.Height() < rc.Height();
        };
        int lo = 1, hi = start;
        if (fits(start)) {
            lo = start;
            hi = 999;
        }
        while (hi - lo >= 2) {
            const int mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        dc.SelectStockObject(SYSTEM_FONT);
        return lo > 1 ? lo - 1 : 1;
    };
    for (const Style& st : styles)
        for (const Text& t : texts)
            for (const CRect& box : boxes)
                for (int start : {20, 400}) {
                    SCOPED_TRACE(testing::Message() << st.face << " " << QString::fromUtf16(t.text).toStdString() << " "
                                                    << box.Width() << "x" << box.Height() << " from " << start);
                    auto o = make(box, t.text, start);
                    SetFaceName(o->m_logfont, QString::fromUtf8(st.face));
                    o->m_logfont.lfWeight = st.weight;
                    o->m_logfont.lfItalic = st.italic;
                    o->m_nLine = t.lines;
                    o->m_nLineDis = t.spacing;
                    o->m_bAutoSize = TRUE;
                    o->RecalcLayout();
                    const int fitted = o->m_logfont.lfHeight;
                    EXPECT_EQ(fitted, fullSearch(*o, WString(t.text), o->GetLayoutRect(o->GetNormalizedRect()), start));
                }
}

TEST_F(TextLayout, JustifySpreadsButNeverGoesNegative)
{
    const int cw = charWidth();
    auto o = make(CRect(0, 0, cw * 10, 40), u"あいう");
    o->m_nLine = 1;
    o->m_bSame = TRUE;
    o->RecalcLayout();
    EXPECT_EQ(o->m_nCharDis, (cw * 10 - cw * 3) / 2);
    o->m_position = CRect(0, 0, cw, 40);
    o->m_nCharDis = 7;
    o->RecalcLayout();
    EXPECT_EQ(o->m_nCharDis, 0);
}

TEST_F(TextLayout, NumberAndDateDisplay)
{
    auto o = make(CRect(0, 0, 400, 40), u"1234.5");
    o->m_nLine = 1;
    o->m_nDecimals = 2;
    o->m_bThousands = TRUE;
    o->m_bCurrency = TRUE;
    o->m_nCurrency = ckYen;
    o->RecalcLayout();
    EXPECT_EQ(linesOf(*o), QStringList{QString::fromUtf16(u"\u00A51,234.50")});
    EXPECT_EQ(o->m_text, W(u"1234.5"));  // a plain object keeps its text

    o->m_bAutoDateView = TRUE;
    o->m_strDateFormat = "yyyy";
    o->RecalcLayout();
    EXPECT_EQ(linesOf(*o), QStringList{QString::number(QDate::currentDate().year())});
    o->m_bNoDateView = TRUE;  // a table cell never shows the date
    o->RecalcLayout();
    EXPECT_EQ(linesOf(*o), QStringList{"1234.5"});
}

TEST_F(TextLayout, ResizingDuringADragLaysOutAgain)
{
    const int cw = charWidth();
    auto o = make(CRect(0, 0, cw * 2, 200), u"あいうえ");
    ASSERT_EQ(o->m_lines.GetSize(), 2);
    o->MoveTo(CRect(50, 0, 50 + cw * 2, 200), &view, CPoint(), FALSE);  // a move alone
    o->m_bDragging = TRUE;
    o->m_position = CRect(0, 0, cw * 2, 200);
    o->m_text = W(u"あいうえおか");  // changed behind its back: only a relayout shows it
    o->MoveTo(CRect(10, 0, 10 + cw * 2, 200), &view, CPoint(), FALSE);
    EXPECT_EQ(o->m_lines.GetSize(), 2);
    o->MoveTo(CRect(10, 0, 10 + cw * 4, 200), &view, CPoint(), FALSE);
    EXPECT_EQ(linesOf(*o), (QStringList{"あいうえ", "おか"}));
}

// --- drawing ---

TEST_F(TextLayout, DrawnOnTheScreenAtKnownPixels)
{
    const int cw = charWidth();
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    auto o = make(CRect(20, 30, 20 + cw * 5 / 2, 130), u"あい。");
    {
        CImageDC dc(&img);
        o->Draw(&dc, FALSE);
    }
    // Black frame, green fill (the text fits), the two lines one step apart.
    EXPECT_EQ(img.pixelColor(20, 30), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(20 + cw * 5 / 2 - 1, 129), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(22, 120), QColor(192, 255, 192));
    EXPECT_GT(ink(img, QRect(21, 31, cw, 19)), 20);               // あ
    EXPECT_EQ(ink(img, QRect(21 + cw, 31, cw / 2 - 2, 19)), 0);  // nothing after it
    EXPECT_GT(ink(img, QRect(21, 51, cw, 19)), 20);               // い
    EXPECT_GT(ink(img, QRect(21 + cw, 51, cw / 2 - 1, 19)), 0);   // 。 (its left part)
    EXPECT_EQ(ink(img, QRect(21, 71, cw * 2, 50)), 0);
}

TEST_F(TextLayout, FillFrameAndStates)
{
    QImage img(200, 100, QImage::Format_RGB32);
    const auto draw = [&](CDrawRect& o, BOOL bOutput) {
        img.fill(Qt::white);
        CImageDC dc(&img);
        o.Draw(&dc, bOutput);
    };
    auto o = make(CRect(10, 10, 110, 60), u"A");
    o->m_bFix = TRUE;
    draw(*o, FALSE);
    EXPECT_EQ(img.pixelColor(10, 30), QColor(255, 0, 0));  // a fixed object is framed in red
    o->m_bFix = FALSE;
    o->m_bTrans = TRUE;
    draw(*o, FALSE);
    EXPECT_EQ(img.pixelColor(10, 30), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 50), QColor(255, 255, 255));  // no fill
    o->m_bTrans = FALSE;
    view.selection.push_back(o.get());
    draw(*o, FALSE);
    EXPECT_EQ(img.pixelColor(100, 50), QColor(192, 192, 255));
    view.editing = o.get();
    draw(*o, FALSE);  // edited in place: the editor shows it
    EXPECT_EQ(ink(img, QRect(0, 0, 200, 100)), 0);
    draw(*o, TRUE);  // printed: only the text
    EXPECT_GT(ink(img, QRect(11, 11, 98, 48)), 10);
    EXPECT_EQ(img.pixelColor(10, 30), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(100, 50), QColor(255, 255, 255));
    view.editing = nullptr;
    view.selection.clear();
    o->m_logfont.lfHeight = 60;
    o->RecalcLayout();
    draw(*o, FALSE);
    EXPECT_EQ(img.pixelColor(100, 50), QColor(255, 192, 192));  // overflow
}

TEST_F(TextLayout, FieldLabels)
{
    QImage img(300, 200, QImage::Format_RGB32);
    const auto blue = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
            {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > 200 && c.red() < 120 && c.green() < 120;
            }
        return n;
    };
    doc.showFieldInfo = TRUE;
    auto o = make(CRect(10, 10, 290, 190), u"");
    o->m_nColumn = 3;
    o->m_nFieldNo = 12;
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        o->Draw(&dc, FALSE);
    }
    EXPECT_GT(blue(QRect(10, 10, 60, 40)), 5);   // " C " at the top-left
    EXPECT_GT(blue(QRect(230, 10, 60, 40)), 5);  // " n12 " at the top-right
    EXPECT_EQ(blue(QRect(80, 10, 140, 40)), 0);
    // A label whose box would reach beyond the object is left out.
    auto small = make(CRect(10, 10, 16, 16), u"");
    small->m_nColumn = 3;
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        small->Draw(&dc, FALSE);
    }
    EXPECT_EQ(blue(QRect(0, 0, 100, 100)), 0);
}

TEST_F(TextLayout, VerticalWritingRunsTopToBottomRightToLeft)
{
    const int cw = charWidth();
    auto o = make(CRect(20, 20, 120, 20 + cw * 2), u"");
    SetFaceName(o->m_logfont, "@" + kGothic);
    o->m_bHoriz = TRUE;
    o->m_nHor = 2;  // the lines start at the right edge
    o->m_nLine = 2;
    o->SetText(W(u"あい\r\nう"), FALSE);
    ASSERT_EQ(linesOf(*o), (QStringList{"あい", "う"}));
    EXPECT_EQ(o->GetLayoutRect(o->GetNormalizedRect()).Width(), cw * 2);  // a line is as long as the object is high
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        o->m_bTrans = TRUE;
        o->Draw(&dc, TRUE);
    }
    // The first line in the rightmost column, its characters one below the other.
    EXPECT_GT(ink(img, QRect(100, 20, 20, cw)), 10);        // あ
    EXPECT_GT(ink(img, QRect(100, 20 + cw, 20, cw)), 10);   // い
    // The second line in the column to its left, one character only.
    EXPECT_GT(ink(img, QRect(80, 20, 20, cw)), 10);         // う
    EXPECT_EQ(ink(img, QRect(80, 20 + cw + 2, 20, cw - 4)), 0);
    EXPECT_EQ(ink(img, QRect(20, 20, 55, cw * 2)), 0);
}

// A vertical line fitted to its box by the automatic size keeps its ink
// inside the box, in proportional faces too (whose kana are narrower lying
// down than standing), on the screen and through a printer mapping; and it
// does fill the box from its top.
TEST_F(TextLayout, VerticalAutoSizeTextStaysInsideItsBox)
{
    struct Case {
        const char* face;
        int height;
    } cases[] = {{"@ＭＳ Ｐ明朝", 800}, {"@ＭＳ Ｐ明朝", 400}, {"@ＭＳ Ｐゴシック", 800},
                 {"@ＭＳ 明朝", 800},   {"@ＭＳ ゴシック", 300}};
    for (const Case& c : cases) {
        for (BOOL output : {FALSE, TRUE}) {
            SCOPED_TRACE(testing::Message() << c.face << " " << c.height << (output ? " printed" : " on screen"));
            const CRect box(20, 40, 170, 40 + c.height);
            auto o = make(box, u"");
            SetFaceName(o->m_logfont, QString::fromUtf8(c.face));
            o->m_bHoriz = TRUE;
            o->m_nLine = 1;
            o->m_bAutoSize = TRUE;
            o->m_bTrans = TRUE;
            o->SetText(W(u"ご不在時は宅配ボックスへ"), FALSE);
            QImage img(box.right + 40, box.bottom + 40, QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                CImageDC dc(&img);
                o->Draw(&dc, output);
            }
            // The frame drawn on the screen is the box itself.
            const QRect inside(box.left, box.top, box.Width(), box.Height());
            EXPECT_EQ(ink(img, QRect(0, 0, img.width(), box.top)), 0) << "above the box";
            EXPECT_EQ(ink(img, QRect(0, box.bottom, img.width(), 40)), 0) << "below the box";
            EXPECT_GT(ink(img, inside.adjusted(1, 1, -1, -(inside.height() - 40))), 20) << "the first character";
        }
    }
}

// A text fitted by the automatic size stays whole on the screen at any zoom,
// in every face and style the font bar gives it: the characters stand where
// the layout measured them, though a font made for the zoom has other widths
// (a bold one most of all). A line cut by the box leaves its strokes on the
// box's inner edge; a whole one leaves room there.
TEST_F(TextLayout, AutomaticSizeTextStaysWholeOnTheScreenAtEveryZoom)
{
    struct Style {
        const char* face;
        bool bold, italic;
    } const styles[] = {{"ＭＳ Ｐゴシック", true, false}, {"ＭＳ Ｐゴシック", false, true},
                        {"ＭＳ Ｐ明朝", true, false},     {"ＭＳ ゴシック", true, true},
                        {"ＭＳ 明朝", false, false}};
    const char16_t* const texts[] = {u"1-2-2-3", u"東京都港区1-2-2-3", u"abc-2-2-1234"};
    // (Below these the characters are a few pixels high and may touch the
    // frame whole.)
    const int zooms[][2] = {{2, 5}, {1, 2}, {61, 100}, {3, 4}, {9, 10}, {3, 2}};
    for (const Style& st : styles)
        for (const char16_t* text : texts)
            for (const auto& z : zooms) {
                SCOPED_TRACE(testing::Message() << st.face << (st.bold ? " bold" : "") << (st.italic ? " italic" : "")
                                                << " " << QString::fromStdU16String(text).toStdString() << " at "
                                                << z[0] << "/" << z[1]);
                const CRect box(40, 40, 190, 90);
                auto o = make(box, u"");
                SetFaceName(o->m_logfont, QString::fromUtf8(st.face));
                o->m_logfont.lfWeight = st.bold ? FW_BOLD : FW_NORMAL;
                o->m_logfont.lfItalic = st.italic;
                o->m_nHor = 1;
                o->m_nLine = 1;
                o->m_bAutoSize = TRUE;
                o->SetText(W(text), FALSE);
                ASSERT_TRUE(o->m_bFits);
                QImage img(box.right * 2, box.bottom * 2, QImage::Format_RGB32);
                img.fill(Qt::white);
                {
                    CImageDC dc(&img);
                    dc.SetMapMode(MM_ANISOTROPIC);
                    dc.SetWindowExt(z[1], z[1]);
                    dc.SetViewportExt(z[0], z[0]);
                    o->Draw(&dc, FALSE);
                }
                // The frame's columns on the device, and the one inside each.
                const int left = box.left * z[0] / z[1], right = (box.right * z[0] + z[1] - 1) / z[1] - 1;
                const int top = box.top * z[0] / z[1] + 2, bottom = box.bottom * z[0] / z[1] - 2;
                int frameLeft = left, frameRight = right;
                while (frameLeft < right && ink(img, QRect(frameLeft, top, 1, bottom - top)) < bottom - top)
                    ++frameLeft;
                while (frameRight > left && ink(img, QRect(frameRight, top, 1, bottom - top)) < bottom - top)
                    --frameRight;
                ASSERT_LT(frameLeft, frameRight) << "no frame";
                const QRect text(frameLeft + 2, top, frameRight - frameLeft - 3, bottom - top);
                EXPECT_GT(ink(img, text), 10) << "no text";
                EXPECT_EQ(ink(img, QRect(frameLeft + 1, top, 1, bottom - top)), 0) << "cut on the left";
                EXPECT_EQ(ink(img, QRect(frameRight - 1, top, 1, bottom - top)), 0) << "cut on the right";
            }
}

TEST_F(TextLayout, PrinterMappingKeepsTheLineBreaks)
{
    const int cw = charWidth();
    auto o = make(CRect(10, 10, 10 + cw * 5 / 2, 110), u"あい。");
    const QStringList screen = linesOf(*o);
    ASSERT_EQ(screen, (QStringList{"あ", "い。"}));

    // 600 dpi paper for a 96 dpi image: logical image pixels, device 6.25 times as many.
    QImage img(1000, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(96, 96);
        dc.SetViewportExt(600, 600);
        o->Draw(&dc, TRUE);
    }
    EXPECT_EQ(linesOf(*o), screen);
    const double s = 600.0 / 96;
    const int left = int(10 * s), top = int(10 * s), c = int(cw * s), step = int(20 * s);
    EXPECT_GT(ink(img, QRect(left, top, c, step)), 200);              // あ
    EXPECT_EQ(ink(img, QRect(left + c + 4, top, c / 2 - 8, step)), 0);
    EXPECT_GT(ink(img, QRect(left, top + step, c, step)), 200);       // い
    EXPECT_GT(ink(img, QRect(left + c, top + step, c / 2, step)), 0); // 。
    EXPECT_EQ(ink(img, QRect(left, top + 2 * step + 4, 2 * c, step)), 0);
}

TEST_F(TextLayout, NarrowHorizontalScaleHalvesTheCharactersNotTheStep)
{
    auto o = make(CRect(0, 0, 200, 100), u"A\r\nA", 40);
    o->m_nLine = 2;
    o->RecalcLayout();
    QImage img(400, 200, QImage::Format_RGB32);
    const auto rows = [&] {
        std::vector<int> r;
        for (int y = 0; y < img.height(); ++y)
            if (ink(img, QRect(0, y, img.width(), 1)) > 0)
                r.push_back(y);
        return r;
    };
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        o->Draw(&dc, TRUE);
    }
    const std::vector<int> full = rows();
    img.fill(Qt::white);
    {
        CImageDC dc(&img);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(100, 100);
        dc.SetViewportExt(50, 100);  // x halved, y kept
        o->Draw(&dc, TRUE);
    }
    const std::vector<int> half = rows();
    ASSERT_FALSE(full.empty());
    ASSERT_FALSE(half.empty());
    // Two lines 40 pixels apart either way; each glyph about half as tall.
    const auto glyphHeight = [](const std::vector<int>& r) {
        int n = 1;
        while (n < int(r.size()) && r[size_t(n)] == r[size_t(n - 1)] + 1)
            ++n;
        return n;
    };
    EXPECT_NEAR(glyphHeight(half) * 2, glyphHeight(full), 4);
    const auto secondStart = [](const std::vector<int>& r) {
        for (size_t i = 1; i < r.size(); ++i)
            if (r[i] > r[i - 1] + 1)
                return r[i];
        return -1;
    };
    EXPECT_EQ(secondStart(full) - full.front() + 0, 40);
    EXPECT_NEAR(secondStart(half) - 40, 0, 20);  // the second line still starts one step down
}
