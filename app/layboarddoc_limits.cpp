// What a saved document can hold: a change that would leave an object its
// reader refuses is refused and named to the user, and a save checks every
// object's record against its reader before the file is replaced.
#include <QByteArray>
#include <cmath>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawkinds.h"
#include "objects/drawlimits.h"
#include "objects/drawobj.h"
#include "objects/image.h"
#include "objects/kdrawrect.h"
#include "objects/units.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "platform/propsheet.h"
#include "platform/stringtable.h"
#include "resources/resource.h"

namespace {

// Far enough out that no int a record holds lies beyond.
constexpr double kFar = 4e9;

// The resolution the general page converts with: the background image's,
// 96 dpi without one.
int unitResolution(const CLayboardDoc* doc, bool bVertical)
{
    int dpiX = 96, dpiY = 96;
    if (doc->GetImage())
        doc->GetImage()->GetResolution(&dpiX, &dpiY);
    const int dpi = bVertical ? dpiY : dpiX;
    return dpi > 0 ? dpi : 96;
}

void reportPixelRange(const CLayboardDoc* doc, int k, double lo, double hi)
{
    const int dpi = unitResolution(doc, k == 1 || k == 3);
    ReportRealRange(InwardHundredths(PixelsToUnit(doc->GetUnit(), dpi, lo), true),
                    InwardHundredths(PixelsToUnit(doc->GetUnit(), dpi, hi), false));
}

const char* kindName(int nKind)
{
    switch (nKind) {
    case kindText: return "文字";
    case kindImage: return "画像";
    case kindShape: return "図形";
    case kindTableRange: return "表範囲";
    case kindBarcode: return "ﾊﾞｰｺｰﾄﾞ";
    case kindTable: return "表";
    default: return "一括文字";
    }
}

const char* const kUnitNames[] = {"ﾐﾘﾒｰﾄﾙ", "ｲﾝﾁ", "ﾎﾟｲﾝﾄ", "ｾﾝﾁﾒｰﾄﾙ", "ﾋﾟｸｾﾙ"};

// Whether the object's record, as a save would write it, is read back by
// its own reader.
bool readsBack(CDrawObj* pObj, CLayboardDoc* doc)
{
    QByteArray bytes;
    try {
        CArchive out(&bytes, CArchive::store);
        out.m_pDocument = static_cast<CObjectDoc*>(doc);
        out.WriteObject(pObj);
        out.Flush();
    } catch (const CArchiveException&) {
        // What cannot be written is the save's own failure.
        return true;
    }
    try {
        CArchive in(&bytes, CArchive::load);
        in.m_pDocument = static_cast<CObjectDoc*>(doc);
        std::unique_ptr<CObject> read(in.ReadObject(RUNTIME_CLASS(CDrawObj)));
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace

void CLayboardDoc::ReportRefusedBounds(CDrawObj* pObj, const double target[4])
{
    // As the general page judges its boxes: in order, each with the values
    // before it taken and the object's own after it.
    const CRect n = pObj->GetNormalizedRect();
    double b[4] = {double(n.left), double(n.top), double(std::abs(pObj->GetWidth())),
                   double(std::abs(pObj->GetHeight()))};
    int k = 0;
    for (; k < 3; ++k) {
        double t[4] = {b[0], b[1], b[2], b[3]};
        t[k] = target[k];
        if (!pObj->CanTakeBounds(t[0], t[1], t[2], t[3]))
            break;
        b[k] = target[k];
    }
    double lo = -kFar, hi = kFar;
    if (pObj->CanTakeBounds(b[0], b[1], b[2], b[3]))
        FittingBoundsSpan(pObj, b, k, &lo, &hi);
    reportPixelRange(this, k, lo, hi);
}

void CLayboardDoc::ReportFittingRange(int nAxis, double from, const std::function<bool(double)>& fits)
{
    double lo = -kFar, hi = kFar;
    if (fits(from)) {
        lo = FarthestFitting(from, -kFar, fits);
        hi = FarthestFitting(from, kFar, fits);
    }
    reportPixelRange(this, nAxis, lo, hi);
}

CDrawObj* CLayboardDoc::FindUnstorableObject()
{
    for (CDrawObj* pObj : m_objects)
        if (const DrawKindInfo* kind = FindDrawKind(pObj->m_nKind); (!kind || kind->bStored) && !readsBack(pObj, this))
            return pObj;
    return nullptr;
}

QString CLayboardDoc::DescribeObject(CDrawObj* pObj) const
{
    const CRect n = pObj->GetNormalizedRect();
    const int unit = m_nUnit >= 0 && m_nUnit <= unitPixel ? m_nUnit : unitPixel;
    const double x = PixelsToUnit(unit, unitResolution(this, false), n.left);
    const double y = PixelsToUnit(unit, unitResolution(this, true), n.top);
    return QString::asprintf("%sｵﾌﾞｼﾞｪｸﾄ (X-座標 : %.2f %s, Y-座標 : %.2f %s)", kindName(pObj->m_nKind), x,
                             kUnitNames[unit], y, kUnitNames[unit]);
}
