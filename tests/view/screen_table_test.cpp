// The table beside the layout in the real program on a real X server, with
// the pointer as a person moves it (xdotool): the right button on a column's
// header, clicked or dragged over a text object of the layout, and the
// letters over the columns. The X server sends its events in its own order
// (the context-menu event comes with the press), which synthetic events in
// a test process do not show.
#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"
#include "screengrid.h"
#include "screenlook.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;

// The ink of a rectangle, cut to its bounds, as a picture of true and false.
QImage InkShape(const QImage& img, const QRect& r)
{
    const QRect box = InkBox(img, r);
    if (box.isEmpty())
        return QImage();
    QImage shape(box.size(), QImage::Format_Mono);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            shape.setPixel(x, y, Ink(img.pixel(box.left() + x, box.top() + y)) ? 1 : 0);
    return shape;
}

// How far apart two ink shapes are: the pixels that differ, laid over each
// other at their top-left corners, plus those of the one that is larger.
int ShapeDistance(const QImage& a, const QImage& b)
{
    const int w = std::max(a.width(), b.width()), h = std::max(a.height(), b.height());
    int d = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool pa = x < a.width() && y < a.height() && a.pixelIndex(x, y);
            const bool pb = x < b.width() && y < b.height() && b.pixelIndex(x, y);
            d += pa != pb;
        }
    return d;
}

// The letters a column header holds, told by the nearest of the candidates
// drawn in the headers' font; empty when the header holds no ink.
QString HeaderLetters(const QImage& shot, const QRect& cell, const QStringList& candidates)
{
    const QImage seen = InkShape(shot, cell.adjusted(2, 1, -2, -1));
    if (seen.isNull())
        return QString();
    QFont font(QStringLiteral(u"ＭＳ Ｐゴシック"));
    font.setPixelSize(13);  // 10 points at 96 pixels an inch
    QString best;
    int bestDistance = INT_MAX;
    for (const QString& letters : candidates) {
        QImage drawn(80, 40, QImage::Format_RGB32);
        drawn.fill(qRgb(236, 236, 236));
        {
            QPainter p(&drawn);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(10, 28), letters);
        }
        const int d = ShapeDistance(seen, InkShape(drawn, drawn.rect()));
        if (d < bestDistance) {
            bestDistance = d;
            best = letters;
        }
    }
    return best;
}

} // namespace

TEST(SeenAsAPerson, RightButtonOnAColumnHeaderGivesItsMenuOnReleaseAndItsDragBindsATextObject)
{
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    // A form with one empty text object, ten records of name, city and number.
    const QString path = s.Path(QStringLiteral("bind.ovm"));
    const CRect textBox(100, 100, 500, 180);
    const char* const cities[] = {"東京都", "大阪府", "京都府", "北海道", "福岡県",
                                  "愛知県", "神奈川県", "広島県", "宮城県", "沖縄県"};
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(10, 3));
        for (int r = 0; r < 10; ++r) {
            table->SetCell(r, 0, WStringFromCString(QStringLiteral("氏名%1").arg(r + 1)));
            table->SetCell(r, 1, WStringFromCString(QString::fromUtf8(cities[r])));
            table->SetCell(r, 2, WStringFromCString(QString::number(r + 1)));
        }
        doc.m_pTable = table.release();
        auto* text = new CDrawRect(textBox, &doc);
        text->m_logfont.lfHeight = 40;
        ASSERT_TRUE(doc.AddObject(text));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^bind\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    QImage shot = s.GrabWhen([](const QImage& img) { return PixelsOf(img, kFormCorner).isValid() && FindGrid(img).Ok(); });
    KeepInBuild(shot, "tablebind-start.png");
    const QPoint layout = PixelsOf(shot, kFormCorner).topLeft();
    const SeenGrid grid = FindGrid(shot);
    ASSERT_TRUE(grid.Ok()) << "the table's headers are not on the screen";
    ASSERT_GE(layout.x(), 0);

    // The letters over the columns: none over the check marks, then A, B, C
    // as the lists of the program name the data columns.
    const QStringList candidates{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    const char* const expected[] = {"", "A", "B", "C"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(HeaderLetters(shot, grid.headers[c], candidates).toStdString(), expected[c]) << "grid column " << c + 1;

    // A right click on the city column's header: its menu opens with the
    // release; its "列の追加(&A)" adds a fourth column.
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    const QPoint cityHeader = grid.headers[2].center();
    const QRect below(cityHeader + QPoint(4, 4), QSize(120, 160));
    Move(s, cityHeader);
    s.XDo({QStringLiteral("click"), QStringLiteral("3")});
    const int before = InkIn(shot, below);
    shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, below) > before + 150; }, 15000);
    KeepInBuild(shot, "tablebind-menu.png");
    ASSERT_GT(InkIn(shot, below), before + 150) << "no menu after the right click";
    ASSERT_TRUE(s.Keys({QStringLiteral("a")}));
    shot = s.GrabWhen([&](const QImage& img) {
        return FindGrid(img).headers.size() > grid.headers.size() && InkIn(img, below) < before + 50;
    }, 15000);
    EXPECT_GT(FindGrid(shot).headers.size(), grid.headers.size()) << "no column added";
    ASSERT_LT(InkIn(shot, below), before + 50) << "the menu stays open";

    // The right button down on the city column's header, moved over the
    // text object and let go there: the object shows the city of the
    // current record.
    // Inside the object's frame.
    const QRect object = QRect(layout + QPoint(textBox.left, textBox.top), layout + QPoint(textBox.right - 1, textBox.bottom - 1))
                             .adjusted(4, 4, -4, -4);
    ASSERT_EQ(InkIn(shot, object), 0);
    RightDrag(s, cityHeader, object.center());
    shot = s.GrabWhen([&](const QImage& img) { return InkIn(img, object) > 100; }, 15000);
    KeepInBuild(shot, "tablebind-bound.png");
    EXPECT_GT(InkIn(shot, object), 100) << "the text object shows no text after the drop";

    // Saved with Ctrl+S and read back: the object is bound to the city
    // column, and the table has the added column.
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    ASSERT_EQ(saved.GetObjects().size(), 1);
    EXPECT_EQ(saved.GetObjects().first()->m_nColumn, 2);
    ASSERT_NE(saved.GetTable(), nullptr);
    EXPECT_EQ(saved.GetTable()->GetColCount(), 4);
}
