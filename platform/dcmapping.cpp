// Mapping of the device context: logical units to device pixels and back.
#include "platform/dc.h"

#include <cmath>

#include "platform/dc_internal.h"

// ---------------------------------------------------------------------------
// Mapping

int CDC::SetMapMode(int mode)
{
    // An unsupported mode returns 0 and changes nothing; otherwise the previous mode is returned.
    const int old = m_mapMode;
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC)
        return 0;
    m_mapMode = mode;
    // Both extents go back to 1, so a later switch to a scaling mode starts at one to one rather
    // than with the extents of an earlier mapping. The origins are kept.
    if (mode == MM_TEXT) {
        m_winExt = CSize(1, 1);
        m_vpExt = CSize(1, 1);
    }
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_winOrg;
    m_winOrg = CPoint(x, y);
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = GetWindowExt();
    // Zero is refused because ToDevice divides by the window extents. Negative extents pass and
    // flip the axis.
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0)
        m_winExt = CSize(cx, cy);
    return old;
}

CSize CDC::GetWindowExt() const
{
    return m_mapMode == MM_TEXT ? CSize(1, 1) : m_winExt;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_vpOrg;
    m_vpOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = m_vpOrg;
    m_vpOrg.Offset(dx, dy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = GetViewportExt();
    // The same rule as for the window: DPtoLP divides by these extents.
    if (m_mapMode != MM_TEXT && cx != 0 && cy != 0)
        m_vpExt = CSize(cx, cy);
    return old;
}

CSize CDC::GetViewportExt() const
{
    return m_mapMode == MM_TEXT ? CSize(1, 1) : m_vpExt;
}

// The sign is kept, so a flipped axis gives a negative scale; code that measures sizes takes the
// absolute value.
double CDC::ScaleX() const
{
    return m_mapMode == MM_TEXT ? 1.0 : double(m_vpExt.cx) / m_winExt.cx;
}

double CDC::ScaleY() const
{
    return m_mapMode == MM_TEXT ? 1.0 : double(m_vpExt.cy) / m_winExt.cy;
}

QPoint CDC::ToDevice(int x, int y) const
{
    if (m_mapMode == MM_TEXT)
        return QPoint(x - m_winOrg.x + m_vpOrg.x, y - m_winOrg.y + m_vpOrg.y);
    // Multiplied as double, so coordinate times extent cannot overflow an int. With window origin
    // 100 and extent 1000, viewport origin 20 and extent 500, x = 300 gives 200 * 500 / 1000 + 20
    // = 120.
    return QPoint(RoundHalfAwayInt(double(x - m_winOrg.x) * m_vpExt.cx / m_winExt.cx) + m_vpOrg.x,
                  RoundHalfAwayInt(double(y - m_winOrg.y) * m_vpExt.cy / m_winExt.cy) + m_vpOrg.y);
}

void CDC::LPtoDP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        const QPoint d = ToDevice(points[i].x, points[i].y);
        points[i] = CPoint(d.x(), d.y());
    }
}

// Converts the corners as two points. They are not reordered, so a flipped axis can leave left
// greater than right.
void CDC::LPtoDP(RECT* rect) const
{
    if (rect)
        LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

// The inverse of ToDevice, in place. Where several logical units share a pixel, a round trip need
// not return the starting value.
void CDC::DPtoLP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        if (m_mapMode == MM_TEXT) {
            points[i] = CPoint(points[i].x - m_vpOrg.x + m_winOrg.x, points[i].y - m_vpOrg.y + m_winOrg.y);
        } else {
            points[i] = CPoint(RoundHalfAwayInt(double(points[i].x - m_vpOrg.x) * m_winExt.cx / m_vpExt.cx) + m_winOrg.x,
                               RoundHalfAwayInt(double(points[i].y - m_vpOrg.y) * m_winExt.cy / m_vpExt.cy) + m_winOrg.y);
        }
    }
}

void CDC::DPtoLP(RECT* rect) const
{
    if (rect)
        DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}
