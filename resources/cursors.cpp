#include "resources/cursors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include "resources/resource.h"

namespace {

QHash<UINT, QCursor*>& Cache()
{
    static QHash<UINT, QCursor*> c;
    return c;
}

// Draws a figure black with a white rim, the way cursors stay visible on any
// background.
QCursor* Drawn(int hotX, int hotY, const std::function<void(QPainterPath&)>& build)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    build(path);
    p.strokePath(path, QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.fillPath(path, Qt::white);
    p.strokePath(path, QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.end();
    return new QCursor(pm, hotX, hotY);
}

void Arrow(QPainterPath& p, QPointF tip, QPointF dir)
{
    // A filled arrow head of 4 pixels at tip pointing along dir.
    const QPointF n(-dir.y(), dir.x());
    QPolygonF head;
    head << tip << tip - dir * 4 + n * 3 << tip - dir * 4 - n * 3 << tip;
    p.addPolygon(head);
}

QCursor* Make(UINT id)
{
    switch (id) {
    case IDC_GUIDE:  // arrow with a cross of thin lines
        return Drawn(1, 1, [](QPainterPath& p) {
            QPolygonF a;
            a << QPointF(1, 1) << QPointF(1, 15) << QPointF(5, 11) << QPointF(8, 17) << QPointF(10, 16)
              << QPointF(7, 10) << QPointF(12, 10) << QPointF(1, 1);
            p.addPolygon(a);
            p.moveTo(20, 12); p.lineTo(20, 28);
            p.moveTo(12, 20); p.lineTo(28, 20);
        });
    case IDC_SPLIT_ROW:  // double horizontal line, arrows up and down
        return Drawn(15, 15, [](QPainterPath& p) {
            p.moveTo(4, 14); p.lineTo(26, 14);
            p.moveTo(4, 16); p.lineTo(26, 16);
            p.moveTo(15, 4); p.lineTo(15, 12);
            p.moveTo(15, 18); p.lineTo(15, 26);
            Arrow(p, QPointF(15, 3), QPointF(0, -1));
            Arrow(p, QPointF(15, 27), QPointF(0, 1));
        });
    case IDC_SPLIT_COLUMN:  // double vertical line, arrows left and right
        return Drawn(15, 15, [](QPainterPath& p) {
            p.moveTo(14, 4); p.lineTo(14, 26);
            p.moveTo(16, 4); p.lineTo(16, 26);
            p.moveTo(4, 15); p.lineTo(12, 15);
            p.moveTo(18, 15); p.lineTo(26, 15);
            Arrow(p, QPointF(3, 15), QPointF(-1, 0));
            Arrow(p, QPointF(27, 15), QPointF(1, 0));
        });
    case IDC_ROTATE:  // rotation: a circular arrow
        return Drawn(15, 15, [](QPainterPath& p) {
            p.arcMoveTo(QRectF(6, 6, 18, 18), 90);
            p.arcTo(QRectF(6, 6, 18, 18), 90, 300);
            Arrow(p, QPointF(15, 6), QPointF(-1, 0));
        });
    case IDC_LINE_POINT:  // line end point: a small square on a cross
        return Drawn(15, 15, [](QPainterPath& p) {
            p.moveTo(15, 3); p.lineTo(15, 27);
            p.moveTo(3, 15); p.lineTo(27, 15);
            p.addRect(12, 12, 6, 6);
        });
    case IDC_ROUND_CORNER:  // corner rounding: a quarter round on a cross
        return Drawn(15, 15, [](QPainterPath& p) {
            p.moveTo(15, 5); p.lineTo(15, 25);
            p.moveTo(5, 15); p.lineTo(25, 15);
            p.moveTo(8, 26);
            p.quadTo(8, 8, 26, 8);
        });
    case IDC_COLUMN_DRAG:  // column drag: a column with arrows
        return Drawn(15, 15, [](QPainterPath& p) {
            p.addRect(11, 4, 8, 22);
            Arrow(p, QPointF(4, 15), QPointF(-1, 0));
            Arrow(p, QPointF(26, 15), QPointF(1, 0));
        });
    case IDC_PICK_COLOR:  // pick: cross hair with a ring
        return Drawn(15, 15, [](QPainterPath& p) {
            p.addEllipse(QRectF(9, 9, 12, 12));
            p.moveTo(15, 2); p.lineTo(15, 12);
            p.moveTo(15, 18); p.lineTo(15, 28);
            p.moveTo(2, 15); p.lineTo(12, 15);
            p.moveTo(18, 15); p.lineTo(28, 15);
        });
    case IDC_VERTICAL_IBEAM:  // I-beam lying across, for vertical writing
        return Drawn(15, 15, [](QPainterPath& p) {
            p.moveTo(5, 15); p.lineTo(25, 15);
            p.moveTo(5, 11); p.lineTo(5, 19);
            p.moveTo(25, 11); p.lineTo(25, 19);
        });
    case IDC_ZOOM_OUT:  // zoom out: a magnifier with a minus in its lens
        return Drawn(11, 11, [](QPainterPath& p) {
            p.addEllipse(QRectF(4, 4, 14, 14));
            p.moveTo(16, 16); p.lineTo(26, 26);
            p.moveTo(7, 11); p.lineTo(15, 11);
        });
    case IDC_ZOOM_IN:  // zoom in: a magnifier with a plus in its lens
        return Drawn(11, 11, [](QPainterPath& p) {
            p.addEllipse(QRectF(4, 4, 14, 14));
            p.moveTo(16, 16); p.lineTo(26, 26);
            p.moveTo(7, 11); p.lineTo(15, 11);
            p.moveTo(11, 7); p.lineTo(11, 15);
        });
    case IDC_ZOOM_LIMIT:  // zoom at its limit: a magnifier with a bar across
        return Drawn(11, 11, [](QPainterPath& p) {
            p.addEllipse(QRectF(4, 4, 14, 14));
            p.moveTo(16, 16); p.lineTo(26, 26);
            p.moveTo(4, 18); p.lineTo(18, 4);
        });
    default:
        return nullptr;
    }
}

}  // namespace

HCURSOR LoadCursor(UINT id)
{
    auto& cache = Cache();
    if (auto it = cache.constFind(id); it != cache.constEnd())
        return it.value();
    QCursor* c = Make(id);
    if (c)
        cache.insert(id, c);
    return c;
}
