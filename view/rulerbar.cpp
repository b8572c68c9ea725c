#include "view/rulerbar.h"
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include "objects/numtext.h"
#include "objects/units.h"
#include "resources/resource.h"

namespace {

// Step 4 of the scale: one labelled tick per step, the last one at or
// before the image's end. A step shorter than an image pixel gives one tick.
int labelledTicks(int nLength, double imagePixels)
{
    const int step = int(imagePixels);
    if (step <= 0)
        return 1;
    return nLength / step + 1;
}

// What both scales need: the step, the number of labelled ticks and the
// scale's length on the screen. FALSE without an image or with no zoom.
struct ScaleSetup {
    double zoom = 0;
    RulerStep step;
    int ticks = 0;
    int length = 0;
};

QFont rulerFont(int pixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setWeight(QFont::Normal);
    return f;
}

// The step after this one in the ruler's 1, 2, 5 sequence.
int largerStep(int step)
{
    int decade = 1;
    while (step >= decade * 10)
        decade *= 10;
    const int lead = step / decade;
    return lead < 2 ? 2 * decade : lead < 5 ? 5 * decade : 10 * decade;
}

// The step of the unit for the zoom, made larger until the widest label
// (the last one's) leaves room before the next tick: the numbers never run
// into each other, whatever the zoom.
bool setUpScale(int dpi, int screenDpi, int nLength, int nZoomNum, int nZoomDen, int nUnit, const QFont& font,
                ScaleSetup* s)
{
    if (dpi <= 0 || nLength <= 0 || nZoomDen == 0)
        return false;
    s->zoom = double(nZoomNum) / nZoomDen;
    GetRulerStep(nUnit, screenDpi, s->zoom, dpi, &s->step);
    s->ticks = labelledTicks(nLength, s->step.dImagePixels);
    const QFontMetrics fm(font);
    constexpr int kRoom = 6;  // the label's offset from its tick and a gap
    while (s->step.nStep < 1000000000 && s->step.dScreenPixels > 0) {
        const int widest = fm.horizontalAdvance(QString::number((s->ticks - 1) * qint64(s->step.nStep)));
        if (s->step.dScreenPixels >= widest + kRoom)
            break;
        s->step.nStep = largerStep(s->step.nStep);
        s->step.dImagePixels = UnitToPixels(nUnit, dpi, s->step.nStep);
        s->step.dScreenPixels = s->zoom * s->step.dImagePixels;
        s->ticks = labelledTicks(nLength, s->step.dImagePixels);
    }
    s->length = std::max(1, RoundToInt(nLength * s->zoom));
    return true;
}

}  // namespace

CRulerBar::CRulerBar(bool vertical, QWidget* parent) : QWidget(parent), m_vertical(vertical)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (vertical)
        setFixedWidth(kThickness);
    else
        setFixedHeight(kThickness);
}

int CRulerBar::screenDpi() const
{
    return m_vertical ? logicalDpiY() : logicalDpiX();
}

void CRulerBar::SetCursorPos(int n)
{
    if (n == m_nCursorPos)
        return;
    m_nCursorPos = n;
    update();
}

void CRulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int span = m_nEnd - m_nStart;
    if (!m_bitmap.isNull() && span > 0) {
        if (m_vertical)
            p.drawImage(QRect(0, m_nMargin, width(), span), m_bitmap, QRect(0, m_nStart, m_bitmap.width(), span));
        else
            p.drawImage(QRect(m_nMargin, 0, span, height()), m_bitmap, QRect(m_nStart, 0, span, m_bitmap.height()));
    }
    if (m_nStart + m_nCursorPos < m_nEnd) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        const int at = m_nCursorPos + m_nMargin;
        if (m_vertical)
            p.drawLine(12, at, 2, at);
        else
            p.drawLine(at, 12, at, 2);
    }
    const int across = m_vertical ? width() : height();
    if (m_bDragging && m_nDragPos > 0 && m_nDragPos < across - 2) {
        p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
        if (m_vertical)
            p.drawLine(m_nDragPos, m_nMargin, m_nDragPos, m_nMargin + span);
        else
            p.drawLine(m_nMargin, m_nDragPos, m_nMargin + span, m_nDragPos);
    }
}

bool CRulerBar::forwardOutside(QMouseEvent* e)
{
    const QPoint global = e->globalPosition().toPoint();
    if (rect().contains(e->position().toPoint()))
        return false;
    QWidget* target = QApplication::widgetAt(global);
    if (!target || target == this)
        return false;
    QMouseEvent copy(e->type(), target->mapFromGlobal(e->globalPosition()), e->scenePosition(), e->globalPosition(),
                     e->button(), e->buttons(), e->modifiers());
    QApplication::sendEvent(target, &copy);
    return true;
}

void CRulerBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_bDragging = TRUE;
    m_nDragPos = m_vertical ? int(e->position().x()) : int(e->position().y());
    if (m_onStartGuide)
        m_onStartGuide(m_vertical ? TRUE : FALSE);
    update();
}

void CRulerBar::mouseMoveEvent(QMouseEvent* e)
{
    if (forwardOutside(e))
        return;
    if (m_bDragging) {
        m_nDragPos = m_vertical ? int(e->position().x()) : int(e->position().y());
        update();
    }
}

void CRulerBar::mouseReleaseEvent(QMouseEvent* e)
{
    // A release over the view ends the pulled guide there; the ruler's own
    // drag state ends only with a release over the ruler.
    if (forwardOutside(e))
        return;
    if (e->button() != Qt::LeftButton)
        return;
    m_bDragging = FALSE;
    m_nDragPos = 0;
    update();
}

void CRulerBar::BuildScale(int nLength, int nZoomNum, int nZoomDen, int nUnit)
{
    const int dpi = m_nImageDpi;
    const QFont font = rulerFont(m_vertical ? 11 : 14);
    ScaleSetup sc;
    if (!setUpScale(dpi, screenDpi(), nLength, nZoomNum, nZoomDen, nUnit, font, &sc))
        return;
    m_step = sc.step;
    const RulerStep& step = sc.step;
    QImage bmp = m_vertical ? QImage(kThickness, sc.length, QImage::Format_RGB32)
                            : QImage(sc.length, kThickness, QImage::Format_RGB32);
    bmp.fill(Qt::white);
    QPainter p(&bmp);
    p.setPen(Qt::black);
    // A line from (along, across) to (along, across), turned for the vertical ruler.
    const auto line = [&](int a1, int c1, int a2, int c2) {
        if (m_vertical)
            p.drawLine(c1, a1, c2, a2);
        else
            p.drawLine(a1, c1, a2, c2);
    };
    line(0, 0, sc.length + m_nMargin, 0);
    p.setFont(font);
    for (int i = 0; i < sc.ticks; ++i) {
        const double pos = UnitToPixels(nUnit, dpi, double(i) * step.nStep * sc.zoom);
        const int tick = RoundToInt(pos);
        line(tick, kThickness, tick, 0);
        const QString label = QString::asprintf("%d", i * step.nStep);
        if (m_vertical) {
            // The label reads upward and ends next to the tick (its own
            // width: six pixels a digit is a little short of this face's).
            p.save();
            p.translate(0, pos + p.fontMetrics().horizontalAdvance(label) + 1);
            p.rotate(-90);
            p.drawText(QPoint(0, p.fontMetrics().ascent()), label);
            p.restore();
        } else {
            p.drawText(QPoint(int(pos + 2), p.fontMetrics().ascent()), label);
        }
        for (int k = 1; k <= 4; ++k) {
            const int minor = RoundToInt(pos + k * step.dScreenPixels / 5);
            line(minor, kThickness, minor, kThickness - 4);
        }
    }
    p.end();
    m_bitmap = bmp;
}

// ---------------------------------------------------------------- horizontal

CHorzRulerBar::CHorzRulerBar(QWidget* parent) : CRulerBar(false, parent)
{
    setObjectName(QString::number(IDW_RULER_HORZ));
    m_nMargin = 2;
}

void CHorzRulerBar::BuildRuler(int nLength, int nZoomNum, int nZoomDen, int nUnit)
{
    BuildScale(nLength, nZoomNum, nZoomDen, nUnit);
}

// ---------------------------------------------------------------- vertical

CVertRulerBar::CVertRulerBar(QWidget* parent) : CRulerBar(true, parent)
{
    setObjectName(QString::number(IDW_RULER_VERT));
    m_nMargin = 20;
}

void CVertRulerBar::BuildRuler(int nLength, int nZoomNum, int nZoomDen, int nUnit)
{
    BuildScale(nLength, nZoomNum, nZoomDen, nUnit);
}
