// The document's guide lines and the settings of the grid and the guides.
#include <cmath>
#include "app/layboarddoc.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"

// The document owns the guide from here on: DeleteAllGuides deletes whatever m_guides holds, so
// the returned pointer is for use only and is dead after that call.
CGuideLine* CLayboardDoc::AddGuide(double dPosition, BOOL bVertical)
{
    auto* guide = new CGuideLine(bVertical, dPosition, this);
    m_guides.append(guide);
    return guide;
}

CGuideLine* CLayboardDoc::GuideAt(CPoint point)
{
    // One pixel of tolerance on each side: a click at x = 100 tests 99 to 101. Where guides cross
    // or lie together, the first in list order wins.
    const CRect around(point.x - 1, point.y - 1, point.x + 1, point.y + 1);
    for (CGuideLine* guide : m_guides)
        if (guide->Intersects(around))
            return guide;
    return nullptr;
}

namespace {
// The nearest guide of one orientation within the capture distance (the
// stored grid spacing of that axis); the earlier one of equally near lines.
CGuideLine* nearestGuide(const CGuideList& guides, BOOL bVertical, std::initializer_list<int> coords, double dLimit)
{
    CGuideLine* best = nullptr;
    // Also a ceiling: a guide 100000 or more away is not returned, however large dLimit is.
    double bestDistance = 100000;
    for (CGuideLine* guide : guides) {
        if (guide->IsVertical() != bVertical)
            continue;
        for (int c : coords) {
            // The fraction is dropped before both comparisons. With a limit of 5 and an edge at
            // 100, a guide at 105.9 counts as 5 away and is caught, one at 106 is not.
            const double d = std::trunc(std::fabs(c - guide->GetPosition()));
            if (d <= dLimit && d < bestDistance) {
                best = guide;
                bestDistance = d;
            }
        }
    }
    return best;
}
} // namespace

// Either vertical edge may match, and the result does not tell which. With a spacing of 10, edges
// at 100 and 200 and guides at 107 and 196, the distances are 7 and 4, so the guide at 196 is
// returned.
CGuideLine* CLayboardDoc::FindGuideNearRectX(const CRect& rect)
{
    if (!m_bSnapToGuide || m_guides.isEmpty())
        return nullptr;
    return nearestGuide(m_guides, TRUE, {int(rect.left), int(rect.right)}, m_dGridX);
}

CGuideLine* CLayboardDoc::FindGuideNearRectY(const CRect& rect)
{
    if (!m_bSnapToGuide || m_guides.isEmpty())
        return nullptr;
    return nearestGuide(m_guides, FALSE, {int(rect.top), int(rect.bottom)}, m_dGridY);
}

CGuideLine* CLayboardDoc::FindGuideNearX(CPoint point)
{
    if (!m_bSnapToGuide || m_guides.isEmpty())
        return nullptr;
    return nearestGuide(m_guides, TRUE, {int(point.x)}, m_dGridX);
}

CGuideLine* CLayboardDoc::FindGuideNearY(CPoint point)
{
    if (!m_bSnapToGuide || m_guides.isEmpty())
        return nullptr;
    return nearestGuide(m_guides, FALSE, {int(point.y)}, m_dGridY);
}

void CLayboardDoc::DeleteAllGuides()
{
    // The edit is ended and the view's selection dropped while the guides still exist, so that the
    // view is not left with a deleted one selected.
    EndDirectEdit();
    if (m_pObjectView)
        m_pObjectView->SelectGuide(nullptr, FALSE);
    qDeleteAll(m_guides);
    m_guides.clear();
    // The guides are stored with the document: their loss is a change to save.
    SetModifiedFlag();
    if (m_pObjectView)
        m_pObjectView->InvalidateAll();
}

void CLayboardDoc::RegisterGuideCommands()
{
    // The flag is passed by address so that the check mark shows its value at each update, not the
    // one at registration. The pointer must be to a member of this document, since the inner
    // lambda outlives this call.
    const auto withImage = [this](BOOL* flag) {
        return [this, flag](CCmdUI* ui) {
            ui->Enable(m_pImage != nullptr);
            ui->SetCheck(*flag);
        };
    };
    const auto repaint = [this] {
        if (m_pObjectView)
            m_pObjectView->InvalidateAll();
    };
    AddCommand(ID_SHOW_GUIDES, [this, repaint] {
        m_bGuidesShown = !m_bGuidesShown;
        repaint();
    }, withImage(&m_bGuidesShown));
    AddCommand(ID_LOCK_GUIDES, [this] { m_bGuideLocked = !m_bGuideLocked; }, withImage(&m_bGuideLocked));
    AddCommand(ID_SNAP_TO_GUIDE, [this] { m_bSnapToGuide = !m_bSnapToGuide; }, withImage(&m_bSnapToGuide));
    AddCommand(ID_DELETE_ALL_GUIDES, [this] { DeleteAllGuides(); },
               [this](CCmdUI* ui) { ui->Enable(!m_guides.isEmpty()); });
    AddCommand(ID_SHOW_GRID, [this, repaint] {
        EndDirectEdit();
        m_bGridShown = !m_bGridShown;
        repaint();
    }, [this](CCmdUI* ui) {
        ui->Enable(m_pImage != nullptr);
        ui->SetCheck(m_pImage != nullptr && m_bGridShown);
    });
    AddCommand(ID_SNAP_TO_GRID, [this] {
        EndDirectEdit();
        m_bSnapToGrid = !m_bSnapToGrid;
    }, withImage(&m_bSnapToGrid));
    // The corner is the offset from ID_SNAP_CORNER_TL (that id gives 0, the next 1), so the ids of
    // the range must stay consecutive and in order.
    AddCommandRange(ID_SNAP_CORNER_TL, ID_SNAP_CORNER_BR, [this](UINT id) {
        EndDirectEdit();
        m_nSnapCorner = int(id - ID_SNAP_CORNER_TL);
    }, [this](CCmdUI* ui) {
        ui->Enable(m_pImage != nullptr);
        ui->SetCheck(m_nSnapCorner == int(ui->m_nID - ID_SNAP_CORNER_TL));
    });
}
