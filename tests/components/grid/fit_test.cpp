// Fitting cells to their texts remembers the measures of repeated texts;
// the sizes must be those of measuring every cell afresh.
#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <algorithm>
#include "components/grid/gridfonts.h"
#include "components/grid/spreadsheet.h"

namespace {

// Every cell measured with fonts of its own, as fitting did before it kept
// its measures.
double plainColWidth(const SpreadSheet& s, int col)
{
    double widest = 2.0;
    for (int r = 0; r <= s.GetMaxRows(); ++r) {
        const QString t = s.CellText(col, r);
        if (t.isEmpty())
            continue;
        GridFontCache fonts;
        QFontMetricsF fm(fonts.font(s.FormatAt(col, r), 1.0));
        double w = 0;
        for (QStringView line : QStringView(t).split(u'\n'))
            w = std::max(w, fm.horizontalAdvance(line.toString()));
        widest = std::max(widest, (w + 6) / kPixelsPerWidthUnit);
    }
    return widest;
}

double plainRowHeight(const SpreadSheet& s, int row)
{
    double tallest = kDefaultRowHeight;
    for (int c = 0; c <= s.GetMaxCols(); ++c) {
        const QString t = s.CellText(c, row);
        if (t.isEmpty())
            continue;
        const CellFormat& f = s.FormatAt(c, row);
        GridFontCache fonts;
        QFontMetricsF fm(fonts.font(f, 1.0));
        double w = std::max(1.0, s.GetColWidth(c) * kPixelsPerWidthUnit - 4);
        double h = f.multiLine ? fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, t).height()
                               : fm.height() * (t.count(u'\n') + 1);
        tallest = std::max(tallest, (h + 4) / kPixelsPerHeightUnit);
    }
    return tallest;
}

void format(SpreadSheet& s, int col, bool multiLine, bool bold)
{
    s.SetCol(col);
    s.SetRow(-1);
    s.SetBlockMode(FALSE);
    s.SetMultiLine(multiLine);
    s.SetFontBold(bold);
}

}  // namespace

TEST(SpreadSheetFit, KeptMeasuresGiveTheSizesOfMeasuringEveryCell)
{
    // Repeated texts, then a run of texts that never repeat (long enough for
    // the measures to stop being kept), then the repeated ones again; wrapped
    // and single-line columns, a bold one, line breaks, empty cells.
    constexpr int rows = 3000;
    SpreadSheet s;
    s.SetMaxCols(4);
    s.SetMaxRows(rows);
    format(s, 1, true, false);
    format(s, 2, true, true);
    format(s, 3, false, false);
    format(s, 4, true, false);
    const QString repeated[] = {QStringLiteral(u"東京都千代田区丸の内一丁目"), QStringLiteral("12345678"),
                                QStringLiteral(u"山田 太郎\n代表取締役"), QString(),
                                QStringLiteral("a rather long line of words that wraps")};
    for (int r = 1; r <= rows; ++r) {
        const bool unique = r > 800 && r <= 2200;
        for (int c = 1; c <= 4; ++c) {
            QString t = unique ? QStringLiteral(u"山田 %1 番地の%2").arg(r * 7 + c).arg(QString(r % 13, u'ア'))
                               : repeated[(r + c) % 5];
            s.SetCellText(c, r, t);
        }
    }
    for (int c = 1; c <= 4; ++c)
        EXPECT_DOUBLE_EQ(s.GetMaxTextColWidth(c), plainColWidth(s, c)) << "column " << c;
    // Wrapped heights depend on the width: narrow, then wide columns, over
    // the repeated texts.
    for (double width : {6.0, 30.0}) {
        s.SetColWidth(-1, width);
        for (int r = 0; r <= 800; ++r)
            ASSERT_DOUBLE_EQ(s.GetMaxTextRowHeight(r), plainRowHeight(s, r)) << "row " << r << " width " << width;
    }
    // Through the texts that never repeat and back, until the measures are
    // kept again.
    s.SetColWidth(-1, 12.0);
    for (int pass = 0; pass < 3; ++pass)
        for (int r = 0; r <= rows; ++r)
            ASSERT_DOUBLE_EQ(s.GetMaxTextRowHeight(r), plainRowHeight(s, r)) << "row " << r << " pass " << pass;
}

TEST(SpreadSheetFit, LineWidthsAreThoseOfLayingOutEachLine)
{
    // Pairs a font kerns or ties (AV, To, ffi), marks, voiced kana made of two
    // characters, characters from other fonts, scripts that are shaped, a
    // tab, mixed scripts and digits between them (each line as wide, and as
    // high in a wrapped cell, as laid out), in the grid's default face,
    // a Latin face that kerns and a proportional Japanese one, bold too; each
    // text a second time, when its characters and pairs are known.
    const QString texts[] = {
        QStringLiteral(u"東京都千代田区丸の内1-2-3"), QStringLiteral(u"山田 12345"),
        QStringLiteral("AVAYAWA To Ty Vo We."), QStringLiteral("office affine ffl"), QStringLiteral("AVAWAYToTyVoWe"), QStringLiteral("officeaffineffl"),
        QStringLiteral("12345678"),
        QStringLiteral(u"ｶﾞｷﾞ ﾊﾟ"), QStringLiteral(u"か\u3099き\u3099"), QStringLiteral(u"é e\u0301 Å"),
        QStringLiteral(u"😀 𠮷野家"), QStringLiteral(u"مرحبا بالعالم"), QStringLiteral(u"שלום 123"),
        QStringLiteral(u"สวัสดี"), QStringLiteral(u"한국어 ㄱㅏ"), QStringLiteral("a\tb"),
        QStringLiteral(u"ABC山田1A（株）「注」"), QStringLiteral(u"Ωμέγα Привет"), QStringLiteral(u"①②③ ㈱ ℡"),
        QStringLiteral(u"\u200Dx\u200Cy"), QStringLiteral(" lead and trail  "), QString()};
    // Heights of wrapped cells that hold these on one line, or not.
    SpreadSheet s;
    s.SetMaxCols(2);
    s.SetMaxRows(int(std::size(texts)));
    format(s, 1, true, false);
    format(s, 2, true, true);
    for (int r = 1; r <= s.GetMaxRows(); ++r)
        for (int c = 1; c <= 2; ++c)
            s.SetCellText(c, r, texts[r - 1]);
    for (double width : {4.0, 40.0}) {
        s.SetColWidth(-1, width);
        for (int r = 0; r <= s.GetMaxRows(); ++r)
            ASSERT_DOUBLE_EQ(s.GetMaxTextRowHeight(r), plainRowHeight(s, r)) << "row " << r << " width " << width;
    }
    GridFontCache fonts;
    for (const char* face : {"", "DejaVu Sans", "IPAPGothic"}) {
        for (bool bold : {false, true}) {
            CellFormat f;
            if (*face)
                f.fontName = FontNames::intern(QString::fromLatin1(face));
            f.bold = bold;
            for (float size : {9.0f, 11.0f}) {
                f.fontSize = size;
                const QFont& font = fonts.font(f, 1.0);
                LineWidths widths(font);
                const QFontMetricsF fm(font);
                for (int pass = 0; pass < 2; ++pass)
                    for (const QString& t : texts)
                        ASSERT_EQ(widths.width(t), fm.horizontalAdvance(t))
                            << t.toStdString() << " in " << face << (bold ? " bold " : " ") << size;
            }
        }
    }
}
