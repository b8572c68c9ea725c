// The toolbar pictures: the desktop's icons for the standard commands, and
// pictures drawn here for the others (and for the standard ones where the
// desktop has no icon theme), in the colour of the button's toolbar.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>
#include <cmath>
#include "resources/menus.h"
#include "resources/resource.h"

namespace {

// Written as 0xAARRGGBB. The leading ff matters because QColor::fromRgba keeps the alpha byte, so
// a value without it would draw fully transparent. One colour stands for one group of commands.
constexpr QRgb kFile = 0xff1f4e9c, kEdit = 0xff6a3d9a, kImage = 0xff2e7d32, kData = 0xffb35806,
               kObject = 0xff00838f, kView = 0xff455a64;

// The size is in pixels, not points, so a glyph fills the same part of the 16 x 16 grid whatever
// the screen's resolution.
QFont GlyphFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Small figures the pictures are made of, on a 16 x 16 grid.
struct Pen {
    // A borrowed painter, which must outlive the Pen. Several Pens share one painter, and the
    // figures leave their pen, brush and font set on it, so code that draws directly afterwards
    // sets its own or relies on what was left.
    QPainter& p;
    QColor c;
    void Line(qreal x1, qreal y1, qreal x2, qreal y2, qreal w = 1)
    {
        // The square cap adds half the width at both ends: a line of width 1 from 2.5 to 13.5
        // covers 2 to 14.
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    // The outline is centred on the edge of r, so half coordinates give sharp one-pixel lines: an
    // edge at 0.5 covers exactly pixel 0. The fill is opaque white unless told otherwise and hides
    // what was drawn below.
    void Frame(const QRectF& r, const QColor& fill = QColor(255, 255, 255), Qt::PenStyle style = Qt::SolidLine)
    {
        p.setPen(QPen(c, 1, style));
        p.setBrush(fill);
        p.drawRect(r);
    }
    // Has no outline, so whole coordinates fill whole pixels here, unlike Frame's half ones. The
    // painter's pen and brush stay as they were.
    void Fill(const QRectF& r, const QColor& fill)
    {
        p.fillRect(r, fill);
    }
    // A sheet with a folded corner.
    void Page(qreal x, qreal y, qreal w, qreal h)
    {
        // The top right corner is cut by 3 both ways, so w and h must be larger than that.
        // Page(3.5, 1.5, 10, 13) cuts from (10.5, 1.5) to (13.5, 4.5).
        QPolygonF poly({QPointF(x, y), QPointF(x + w - 3, y), QPointF(x + w, y + 3), QPointF(x + w, y + h), QPointF(x, y + h)});
        p.setPen(QPen(c, 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(poly);
    }
    // A picture: frame, sun and hill.
    void Picture(const QRectF& r)
    {
        Frame(r, QColor(220, 236, 255));
        // Frame has left its outline pen set; without this the sun and the hill would be outlined
        // too.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 180, 0));
        p.drawEllipse(QPointF(r.right() - 3, r.top() + 3), 1.5, 1.5);
        p.setBrush(QColor(46, 125, 50));
        // The hill's peak lies at 40% of the width and 35% of the height. For the rectangle (0.5,
        // 2.5, 15, 11) that is (6.5, 6.35), with the foot running from 1.5 to 15.5 at y 13.5.
        p.drawPolygon(QPolygonF({QPointF(r.left() + 1, r.bottom()), QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.35),
                                 QPointF(r.right(), r.bottom())}));
    }
    // A table of rows x cols cells.
    void Table(const QRectF& r, int rows, int cols, const QColor& head = QColor(255, 224, 178))
    {
        // The order counts: the frame's white fill comes first, then the head row, then the inner
        // lines, which would otherwise be covered.
        Frame(r);
        // Starts half a pixel inside the top and left outline and ends at the first row's lower
        // edge. With r at y 3.5, height 11 and 3 rows it runs from 4 to about 7.17, where the
        // first inner line is drawn.
        Fill(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, r.height() / rows - 0.5), head);
        // Draws inner lines only, as Frame has drawn the outer ones; a single row gets none. The
        // division is in qreal, so rows may have fractional heights.
        for (int i = 1; i < rows; ++i)
            Line(r.left(), r.top() + r.height() * i / rows, r.right(), r.top() + r.height() * i / rows);
        for (int j = 1; j < cols; ++j)
            Line(r.left() + r.width() * j / cols, r.top(), r.left() + r.width() * j / cols, r.bottom());
    }
    // An arrow from one point to another, with its head.
    void Arrow(QPointF from, QPointF to, const QColor& colour)
    {
        p.setPen(QPen(colour, 1.5));
        p.drawLine(from, to);
        // The unit vector along the arrow. The two points must differ, because their distance is
        // the divisor.
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF n(-d.y(), d.x());
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The head reaches 1 past the end point and 3 back from it, 2.5 to either side. From (14,
        // 0.5) to (14, 8) the tip is (14, 9) and the base runs from (11.5, 5) to (16.5, 5); what
        // lies beyond 16 is clipped.
        p.drawPolygon(QPolygonF({to + d, to - 3 * d + 2.5 * n, to - 3 * d - 2.5 * n}));
    }
    void Text(const QRectF& r, const QString& t, int size, bool bold = true)
    {
        p.setPen(c);
        p.setFont(GlyphFont(size, bold));
        p.drawText(r, Qt::AlignCenter, t);
    }
    // A magnifying glass whose lens is the square r.
    void Magnifier(const QRectF& r, const QColor& glass = QColor(255, 255, 255))
    {
        p.setPen(QPen(c, 1.5));
        p.setBrush(glass);
        p.drawEllipse(r);
        // 0.354 is about half of 0.707, the sine of 45 degrees, so this is the circle's lower
        // right point. For the square (1.5, 1.5, 10, 10) it is (10.04, 10.04), and the handle's
        // end, 15.04, is held to 15 to stay in the picture.
        const QPointF rim = r.center() + QPointF(r.width(), r.height()) * 0.354;
        p.drawLine(rim, QPointF(std::min(15.0, rim.x() + 5), std::min(15.0, rim.y() + 5)));
    }
    // Loading (an arrow in) or saving (an arrow out) at the right edge.
    void InOut(bool in)
    {
        // Uses the strip right of x 11.5, the reach of the arrow's head, so callers end their own
        // figure there. Down stands for loading, up for saving.
        if (in)
            Arrow(QPointF(14, 0.5), QPointF(14, 8), QColor(46, 125, 50));
        else
            Arrow(QPointF(14, 8), QPointF(14, 0.5), QColor(198, 40, 40));
    }
    // A window with its title bar.
    void Window()
    {
        // The title bar ends at y 4; the callers put their contents from 5.5 on.
        Frame(QRectF(0.5, 1.5, 15, 13));
        Fill(QRectF(1, 2, 14, 2), c);
    }
};

// The same green and red as InOut writes out itself; change them together to keep the arrows
// alike.
const QColor kIn(46, 125, 50), kOut(198, 40, 40);

// The picture of a command, false for one without a picture of its own.
bool DrawPicture(QPainter& p, UINT id)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Six colours over the one painter p. Choosing a Pen picks the outline colour, not a separate
    // drawing state.
    Pen file{p, QColor::fromRgba(kFile)}, edit{p, QColor::fromRgba(kEdit)}, image{p, QColor::fromRgba(kImage)},
        data{p, QColor::fromRgba(kData)}, obj{p, QColor::fromRgba(kObject)}, view{p, QColor::fromRgba(kView)};
    switch (id) {
    case ID_FILE_NEW: file.Page(3.5, 1.5, 10, 13); break;
    case ID_FILE_OPEN:
        file.Frame(QRectF(1.5, 4.5, 13, 9), QColor(255, 213, 79));
        // The tab covers y 3 to 5 and so wipes out the body's top outline from x 2 to 7, which
        // joins the two into one folder.
        file.Fill(QRectF(2, 3, 5, 2), QColor(255, 213, 79));
        break;
    case ID_FILE_SAVE:
        file.Frame(QRectF(1.5, 1.5, 13, 13), QColor::fromRgba(kFile));
        file.Fill(QRectF(4, 2, 8, 5), QColor(255, 255, 255));
        file.Fill(QRectF(5, 10, 6, 4), QColor(200, 200, 200));
        break;
    case ID_FILE_PRINT:
    case ID_PRINT_BACKGROUND:
        file.Page(4.5, 0.5, 7, 6);
        file.Frame(QRectF(1.5, 6.5, 13, 6), QColor(200, 200, 200));
        file.Fill(QRectF(4, 11, 8, 4), QColor(255, 255, 255));
        // The small picture goes on last, over the printer's lower right corner, and is what tells
        // the two commands apart.
        if (id == ID_PRINT_BACKGROUND)
            image.Picture(QRectF(8.5, 8.5, 7, 7));
        break;
    case ID_PRINT_PREVIEW:
        file.Page(1.5, 1.5, 10, 13);
        file.Line(3.5, 5, 9, 5);
        file.Line(3.5, 8, 7, 8);
        // The glass is partly transparent (alpha 200 of 255), so the page shows through the lens.
        file.Magnifier(QRectF(7.5, 7.5, 6, 6), QColor(255, 255, 255, 200));
        break;
    case ID_PRINT_POSITION: // cross hairs over a mark
        p.setPen(QPen(QColor(198, 40, 40), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        file.Line(8, 0.5, 8, 15.5);
        file.Line(0.5, 8, 15.5, 8);
        break;
    case ID_TOGGLE_RULERS:
        view.Frame(QRectF(0.5, 4.5, 15, 7), QColor(255, 236, 179));
        // Ticks stand at 2.5, 4.5 and so on to 14.5. Those from x 4, 8 and 12 reach down to y 9,
        // the others to 7.
        for (int x = 2; x < 15; x += 2)
            view.Line(x + 0.5, 4.5, x + 0.5, x % 4 == 0 ? 9 : 7);
        break;
    case ID_SHOW_GRID:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kView));
        // Centres at 2, 6, 10 and 14 both ways, 16 dots in all.
        for (int y = 2; y < 16; y += 4)
            for (int x = 2; x < 16; x += 4)
                p.drawEllipse(QPointF(x, y), 1, 1);
        break;
    case ID_LAYOUT_WINDOW:
        view.Window();
        image.Picture(QRectF(2.5, 5.5, 11, 8));
        break;
    case ID_TABLE_WINDOW:
        view.Window();
        data.Table(QRectF(2.5, 5.5, 11, 8), 3, 3);
        break;
    case ID_BOTH_WINDOWS:
        view.Window();
        image.Picture(QRectF(1.5, 5.5, 6, 8));
        data.Table(QRectF(8.5, 5.5, 6, 8), 3, 2);
        break;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: {
        // Redo is undo mirrored about the middle: each pair of x values adds up to 16, as 13 and 3
        // or 6 and 10. Keep that when changing one of them.
        const bool undo = id == ID_EDIT_UNDO;
        QPainterPath arc;
        arc.moveTo(undo ? 13 : 3, 13);
        arc.cubicTo(undo ? 14 : 2, 4, undo ? 6 : 10, 3, undo ? 4 : 12, 6);
        p.setPen(QPen(QColor::fromRgba(kEdit), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        edit.Arrow(QPointF(undo ? 6 : 10, 4.5), QPointF(undo ? 3 : 13, 7), QColor::fromRgba(kEdit));
        break;
    }
    case ID_EDIT_CUT:
        p.setPen(QPen(QColor::fromRgba(kEdit), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(10, 10, 4, 4));
        edit.Line(5, 10, 11, 1.5);
        edit.Line(11, 10, 5, 1.5);
        break;
    case ID_EDIT_COPY:
        edit.Page(1.5, 1.5, 8, 10);
        edit.Page(6.5, 4.5, 8, 10);
        break;
    case ID_EDIT_PASTE:
        edit.Frame(QRectF(2.5, 2.5, 10, 12), QColor(188, 170, 164));
        edit.Fill(QRectF(5, 1, 5, 3), QColor::fromRgba(kEdit));
        edit.Page(7.5, 6.5, 7, 9);
        break;
    case ID_EDIT_CLEAR:
        edit.Line(3, 3, 13, 13, 2.5);
        edit.Line(13, 3, 3, 13, 2.5);
        break;
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
        edit.Magnifier(QRectF(1.5, 1.5, 8, 8));
        if (id == ID_EDIT_REPLACE)
            edit.Arrow(QPointF(9, 14.5), QPointF(15, 9), kIn);
        break;
    case ID_SCAN_IMAGE:
        image.Frame(QRectF(0.5, 7.5, 15, 6), QColor(224, 224, 224));
        image.Frame(QRectF(1.5, 3.5, 13, 4), QColor(200, 200, 200));
        image.Line(2.5, 10.5, 13.5, 10.5, 1.5);
        // Thinner than the line of width 1.5 just drawn below it, so a dark rim remains around the
        // light.
        p.setPen(QPen(QColor(0, 200, 255), 1));
        p.drawLine(QPointF(2.5, 10.5), QPointF(13.5, 10.5));
        break;
    case ID_LOAD_BACKGROUND:
    case ID_SAVE_BACKGROUND:
        image.Picture(QRectF(0.5, 4.5, 11, 10));
        image.InOut(id == ID_LOAD_BACKGROUND);
        break;
    case ID_ZOOM_ACTUAL:
    case ID_ZOOM_FIT:
        image.Magnifier(QRectF(1.5, 1.5, 10, 10));
        if (id == ID_ZOOM_ACTUAL) {
            image.Text(QRectF(1.5, 1.5, 10, 10), QStringLiteral("1"), 8);
        } else {
            image.Frame(QRectF(4.5, 4.5, 4, 4), QColor(220, 236, 255));
        }
        break;
    case ID_DESKEW:
        // Turns the picture 12 degrees counterclockwise about the centre (8, 8). Without the
        // restore the arrow below would be shifted and tilted as well.
        p.save();
        p.translate(8, 8);
        p.rotate(-12);
        image.Picture(QRectF(-6, -5, 12, 10));
        p.restore();
        image.Arrow(QPointF(1, 15), QPointF(7, 15), kIn);
        break;
    case ID_NEW_TABLE_DATA:
        data.Table(QRectF(0.5, 3.5, 12, 11), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 193, 7));
        p.drawEllipse(QPointF(13, 3), 2.5, 2.5);
        break;
    case ID_LOAD_TABLE_DATA:
    case ID_SAVE_TABLE_DATA:
        data.Table(QRectF(0.5, 4.5, 11, 10), 3, 3);
        data.InOut(id == ID_LOAD_TABLE_DATA);
        break;
    case ID_AUTOFIT_CELLS:
    case ID_CELL_SIZE:
        data.Table(QRectF(0.5, 0.5, 15, 9), 2, 2);
        // Two arrows from the middle outwards. Only their colour differs between the two commands.
        data.Arrow(QPointF(8, 13), QPointF(15, 13), id == ID_AUTOFIT_CELLS ? kIn : QColor::fromRgba(kData));
        data.Arrow(QPointF(8, 13), QPointF(1, 13), id == ID_AUTOFIT_CELLS ? kIn : QColor::fromRgba(kData));
        break;
    case ID_AUTO_RECOGNIZE:
    case ID_TOOL_TABLE_RANGE:
        obj.Frame(QRectF(1.5, 3.5, 12, 10), QColor(224, 247, 250), Qt::DashLine);
        if (id == ID_TOOL_TABLE_RANGE) {
            obj.Line(1.5, 8.5, 13.5, 8.5);
            obj.Line(7.5, 3.5, 7.5, 13.5);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 193, 7));
            p.drawPolygon(QPolygonF({QPointF(13, 0), QPointF(14, 3), QPointF(16, 3.5), QPointF(14, 4.5), QPointF(13, 7),
                                     QPointF(12, 4.5), QPointF(10, 3.5), QPointF(12, 3)}));
        }
        break;
    case ID_TOOL_SELECT:
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(3.5, 13), QPointF(6.5, 10), QPointF(9, 15), QPointF(11, 14),
                                 QPointF(8.5, 9), QPointF(12.5, 9)}));
        break;
    case ID_TOOL_GUIDE:
        p.setPen(QPen(QColor(0, 160, 255), 1, Qt::DashLine));
        p.drawLine(QPointF(5.5, 0), QPointF(5.5, 16));
        p.drawLine(QPointF(0, 10.5), QPointF(16, 10.5));
        break;
    case ID_TOOL_TEXT:
        obj.Frame(QRectF(0.5, 2.5, 15, 11));
        obj.Text(QRectF(0.5, 2.5, 15, 11), QStringLiteral("A"), 10);
        break;
    case ID_TOOL_BULK_TEXT:
        obj.Table(QRectF(0.5, 1.5, 15, 13), 3, 2, QColor(255, 255, 255));
        // The columns are 7.5 apart and the rows 4.3, close to the table's own 13 / 3, so the
        // strokes sit inside the cells: x 2 to 6 and 9.5 to 13.5, at y 4, 8.3 and 12.6.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                obj.Line(2 + c * 7.5, 4 + r * 4.3, 6 + c * 7.5, 4 + r * 4.3);
        break;
    case ID_SHOW_FIELD_INFO:
        obj.Frame(QRectF(0.5, 2.5, 15, 11));
        obj.Text(QRectF(0.5, 2.5, 15, 11), QStringLiteral("#1"), 8);
        break;
    case ID_TOOL_SHAPE:
        obj.Frame(QRectF(0.5, 0.5, 10, 8), QColor(178, 235, 242));
        p.setPen(QPen(QColor::fromRgba(kObject), 1));
        p.setBrush(QColor(255, 224, 178));
        p.drawEllipse(QRectF(5.5, 5.5, 10, 10));
        break;
    case ID_TOOL_IMAGE: obj.Picture(QRectF(0.5, 2.5, 15, 11)); break;
    case ID_CREATE_TABLE_OBJECT: obj.Table(QRectF(0.5, 1.5, 15, 13), 4, 3, QColor(178, 235, 242)); break;
    case ID_OBJECT_PROPERTIES:
        obj.Page(2.5, 0.5, 11, 15);
        for (int y = 4; y <= 12; y += 4) {
            obj.Frame(QRectF(4.5, y - 1.5, 2, 2));
            obj.Line(8, y, 11.5, y);
        }
        break;
    case ID_TRANSPARENT_ALL:
    case ID_TRANSPARENT_SELECTED:
        // A chequerboard of 4 x 4 squares, grey where x + y is even. The frame drawn over it needs
        // its transparent fill, since the default white would hide the squares; its colour tells
        // all objects from the selected ones.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.fillRect(QRectF(x * 4, y * 4, 4, 4), (x + y) % 2 ? QColor(255, 255, 255) : QColor(200, 200, 200));
        (id == ID_TRANSPARENT_ALL ? obj : edit).Frame(QRectF(0.5, 0.5, 15, 15), Qt::transparent);
        break;
    case ID_FIX_ALL:
    case ID_FIX_SELECTED: {
        Pen& pen = id == ID_FIX_ALL ? obj : edit;
        p.setPen(QPen(pen.c, 1.5));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, hence 180 * 16 for the upper half of the
        // shackle. It ends at y 5.5, the two lines lead it down to 7, and the body drawn last
        // covers their lower ends.
        p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        pen.Line(4.5, 5.5, 4.5, 7);
        pen.Line(11.5, 5.5, 11.5, 7);
        pen.Frame(QRectF(2.5, 7.5, 11, 8), QColor(255, 213, 79));
        break;
    }
    case ID_BRING_TO_FRONT:
    case ID_SEND_TO_BACK: {
        const bool front = id == ID_BRING_TO_FRONT;
        const QRectF back(0.5, 0.5, 9, 9), fore(6.5, 6.5, 9, 9);
        obj.Frame(front ? back : fore, QColor(200, 200, 200));
        obj.Frame(front ? fore : back, QColor(128, 222, 234));
        break;
    }
    case ID_FONT_SIZE_UP:
    case ID_FONT_SIZE_DOWN:
    case ID_FONT_SIZE_AUTO:
        edit.Text(QRectF(0, 2, 11, 14), QStringLiteral("A"), id == ID_FONT_SIZE_UP ? 13 : 9);
        if (id == ID_FONT_SIZE_AUTO) {
            edit.Arrow(QPointF(13, 8), QPointF(13, 1), kIn);
            edit.Arrow(QPointF(13, 8), QPointF(13, 15), kIn);
        } else {
            // Up runs from y 11 to 2 in green, down from 3 to 12 in red. The letter keeps to x 0
            // to 11, clear of most of the arrow.
            edit.Arrow(QPointF(13, id == ID_FONT_SIZE_UP ? 11 : 3), QPointF(13, id == ID_FONT_SIZE_UP ? 2 : 12),
                       id == ID_FONT_SIZE_UP ? kIn : kOut);
        }
        break;
    default:
        // Tells DrawnIcon to return a null icon instead of an empty picture.
        return false;
    }
    return true;
}

// Alignment figures: two boxes and the line they are aligned to.
void DrawAlign(QPainter& p, UINT id)
{
    // Drawn on whole pixels without antialiasing. With no pen a box covers exactly its size: for
    // ID_ALIGN_BOTTOM both boxes end at 14 (4 + 10 and 8 + 6), so their last row is 13 and the
    // line lies in row 14.
    const QColor box(0, 131, 143), line(200, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(box);
    // Puts the pen back to none afterwards, because a box drawn with a pen would come out one
    // pixel larger each way.
    auto line2 = [&](int x1, int y1, int x2, int y2) {
        p.setPen(QPen(line, 1));
        p.drawLine(x1, y1, x2, y2);
        p.setPen(Qt::NoPen);
    };
    // An id not listed here would leave the picture empty without any notice, so this list and the
    // one in DrawnIcon must agree.
    switch (id) {
    case ID_ALIGN_TOP: p.drawRect(2, 2, 5, 10); p.drawRect(9, 2, 5, 6); line2(0, 1, 15, 1); break;
    case ID_ALIGN_BOTTOM: p.drawRect(2, 4, 5, 10); p.drawRect(9, 8, 5, 6); line2(0, 14, 15, 14); break;
    case ID_ALIGN_LEFT: p.drawRect(2, 2, 10, 5); p.drawRect(2, 9, 6, 5); line2(1, 0, 1, 15); break;
    case ID_ALIGN_RIGHT: p.drawRect(4, 2, 10, 5); p.drawRect(8, 9, 6, 5); line2(14, 0, 14, 15); break;
    case ID_CENTER_VERT: p.drawRect(2, 3, 5, 10); p.drawRect(9, 5, 5, 6); line2(0, 8, 15, 8); break;
    case ID_CENTER_HORZ: p.drawRect(3, 2, 10, 5); p.drawRect(5, 9, 6, 5); line2(8, 0, 8, 15); break;
    // Three equal boxes, 3 thick and 5 apart, leave equal gaps of 2: they start at 1, 6 and 11.
    case ID_DISTRIBUTE_VERT: p.drawRect(4, 1, 8, 3); p.drawRect(4, 6, 8, 3); p.drawRect(4, 11, 8, 3); break;
    case ID_DISTRIBUTE_HORZ: p.drawRect(1, 4, 3, 8); p.drawRect(6, 4, 3, 8); p.drawRect(11, 4, 3, 8); break;
    case ID_SAME_WIDTH: p.drawRect(2, 2, 12, 4); p.drawRect(2, 9, 12, 5); break;
    case ID_SAME_HEIGHT: p.drawRect(2, 2, 4, 12); p.drawRect(9, 2, 5, 12); break;
    case ID_SAME_SIZE: p.drawRect(1, 1, 6, 6); p.drawRect(9, 9, 6, 6); break;
    }
}

// A turning arrow with the angle written in it.
void DrawRotate(QPainter& p, int degrees, const QColor& c)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    // Path angles are whole degrees, counterclockwise from three o'clock, unlike drawArc's
    // sixteenths. The arc starts at the top; a positive turn sweeps clockwise and ends at the left
    // (2, 8), a negative one ends at the right (14, 8). Only the sign of degrees shapes the arc,
    // its amount just picks the label.
    arc.arcMoveTo(QRectF(2, 2, 12, 12), 90);
    arc.arcTo(QRectF(2, 2, 12, 12), 90, degrees > 0 ? -270 : 270);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF tip = arc.currentPosition();
    p.drawEllipse(tip, 2, 2);
    // Text is drawn with the pen, so the one switched off for the dot has to be set again.
    p.setPen(c);
    p.setFont(GlyphFont(7));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, degrees == 180 ? QStringLiteral("180") : QStringLiteral("90"));
}

void DrawZoom(QPainter& p, bool in)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The temporary Pen is gone after this line, but the green pen of width 1.5 it set stays on
    // the painter and draws the minus and plus strokes, centred on the lens at (6, 6).
    Pen{p, QColor(46, 125, 50)}.Magnifier(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (in)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

void DrawStyleLetter(QPainter& p, const char* letter, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(letter));
}

} // namespace

namespace {

// The standard commands take the desktop's icons by their freedesktop names.
const char* ThemeIconName(UINT id)
{
    // A null result means the command has no desktop icon and is always drawn. A command added
    // here should have a drawn picture too, as that is the fallback.
    switch (id) {
    case ID_FILE_NEW: return "document-new";
    case ID_FILE_OPEN: return "document-open";
    case ID_FILE_SAVE: return "document-save";
    case ID_FILE_PRINT: return "document-print";
    case ID_PRINT_PREVIEW: return "document-print-preview";
    case ID_EDIT_CUT: return "edit-cut";
    case ID_EDIT_COPY: return "edit-copy";
    case ID_EDIT_PASTE: return "edit-paste";
    case ID_EDIT_UNDO: return "edit-undo";
    case ID_EDIT_REDO: return "edit-redo";
    case ID_EDIT_FIND: return "edit-find";
    case ID_EDIT_REPLACE: return "edit-find-replace";
    case ID_ZOOM_IN_TOOL: return "zoom-in";
    case ID_ZOOM_OUT_TOOL: return "zoom-out";
    case ID_EDIT_CLEAR: return "edit-delete";
    default: return nullptr;
    }
}

// Without a desktop (no theme set, or one without these names) the icons
// come from the theme the program's package list installs.
void EnsureIconTheme()
{
    // The static initialiser runs this once per process, at the first request for a themed icon; a
    // later change of theme is not looked at again. One common name, document-open, stands as the
    // test for the whole theme.
    static const bool done = [] {
        if (!QIcon::hasThemeIcon(QStringLiteral("document-open"))) {
            // Some platforms look in the program's resources only.
            QStringList paths = QIcon::themeSearchPaths();
            // The directories found are appended, so the paths already set keep their precedence,
            // and one already listed is not added twice.
            for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                QStringLiteral("icons"), QStandardPaths::LocateDirectory))
                if (!paths.contains(dir))
                    paths.append(dir);
            QIcon::setThemeSearchPaths(paths);
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
            // Asked again after the paths and the fallback were set. Only if the name still cannot
            // be found is the current theme itself replaced.
            if (!QIcon::hasThemeIcon(QStringLiteral("document-open")))
                QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    (void)done;
}

// Declared ahead because GetToolbarIcon, which needs outside linkage, stands between the two
// unnamed namespace blocks. Both blocks are the same namespace within this source, so the
// definition below is the one meant.
QIcon DrawnIcon(UINT id);

} // namespace

QIcon GetToolbarIcon(UINT id)
{
    const char* themeName = ThemeIconName(id);
    if (!themeName)
        return DrawnIcon(id);
    EnsureIconTheme();
    // The drawn icon is made on each call, as it is an argument, and is returned when the theme
    // lacks the name.
    return QIcon::fromTheme(QString::fromLatin1(themeName), DrawnIcon(id));
}

namespace {

QIcon DrawnIcon(UINT id)
{
    QPixmap pm(16, 16);
    // A new pixmap's contents are undefined; without this, stray pixels would show around the
    // figure.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Figures with parameters of their own are chosen here; the remaining ids go on to
    // DrawPicture.
    switch (id) {
    case ID_ALIGN_TOP: case ID_ALIGN_BOTTOM: case ID_ALIGN_LEFT: case ID_ALIGN_RIGHT:
    case ID_CENTER_VERT: case ID_CENTER_HORZ: case ID_DISTRIBUTE_VERT: case ID_DISTRIBUTE_HORZ:
    case ID_SAME_WIDTH: case ID_SAME_HEIGHT: case ID_SAME_SIZE:
        DrawAlign(p, id);
        break;
    // The background image's turns in its toolbar's colour, a shape's in the objects'.
    case ID_ROTATE_LEFT: DrawRotate(p, -90, QColor::fromRgba(kImage)); break;
    case ID_ROTATE_RIGHT: DrawRotate(p, 90, QColor::fromRgba(kImage)); break;
    case ID_ROTATE_180: DrawRotate(p, 180, QColor::fromRgba(kImage)); break;
    case ID_SHAPE_ROTATE_LEFT: DrawRotate(p, -90, QColor::fromRgba(kObject)); break;
    case ID_SHAPE_ROTATE_RIGHT: DrawRotate(p, 90, QColor::fromRgba(kObject)); break;
    case ID_SHAPE_ROTATE_180: DrawRotate(p, 180, QColor::fromRgba(kObject)); break;
    case ID_ZOOM_IN_TOOL: DrawZoom(p, true); break;
    case ID_ZOOM_OUT_TOOL: DrawZoom(p, false); break;
    case ID_TEXT_BOLD: DrawStyleLetter(p, "B", true, false, false); break;
    case ID_TEXT_ITALIC: DrawStyleLetter(p, "I", false, true, false); break;
    case ID_TEXT_UNDERLINE: DrawStyleLetter(p, "U", false, false, true); break;
    case ID_COLOR_BUTTON:
        DrawStyleLetter(p, "A", true, false, false);
        // The colour bar covers rows 13 to 15 and is painted after the letter, so it stays whole
        // where they meet.
        p.fillRect(QRect(1, 13, 14, 3), QColor(220, 0, 0));
        break;
    default:
        if (!DrawPicture(p, id))
            return QIcon();
    }
    // The painter must let go of the pixmap before the icon takes it, since p itself lives on
    // until the function returns.
    p.end();
    return QIcon(pm);
}

} // namespace
