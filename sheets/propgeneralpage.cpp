/*
 * Shows and edits the position, size, lock flag and keep-aspect flag of the selected objects,
 * converting between pixels and the document's unit at the resolution of the background image.
 * Loading fills the boxes from the objects and leaves empty those on which they differ. Each edit
 * then turns its text back into pixels and sets a changed mark, and the write to the objects takes
 * only marked values, so untouched properties keep their exact pixels. Before the page is left,
 * negative sizes and bounds that an object cannot take are refused. The controls must be built
 * before anything is loaded, because loading writes straight into them.
 */
#include "sheets/propgeneralpage.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include "app/layboarddoc.h"
#include "objects/drawbook.h"
#include "objects/drawlimits.h"
#include "objects/image.h"
#include "objects/numtext.h"
#include "objects/units.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "sheets/propsheets.h"

namespace {
// These index the edits, unit labels and the value arrays alike. Left and width convert with the
// horizontal resolution, top and height with the vertical one. The order also matters in
// CheckBoundsLimits(), which judges each box using those before it.
constexpr int kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3;
const UINT kEditIds[4] = {1008, 1009, 1010, 1011};
const UINT kUnitIds[4] = {1106, 1107, 1246, 1108};

// The decimal value of a box's text; FALSE for a text that is no number.
bool textValue(const QString& text, double* pValue)
{
    bool ok = false;
    *pValue = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*pValue);
}

}  // namespace

CPropGeneralPage::CPropGeneralPage() : CDrawPropPage(243, QStringLiteral("全般")) {}

// The background image's resolution; 96 dpi without one, so the page still
// converts (the commands that open it are meant for documents with an image).
void CPropGeneralPage::GetResolution(int* pDpiX, int* pDpiY) const
{
    *pDpiX = *pDpiY = 96;
    CLayboardDoc* doc = Document();
    if (doc && doc->GetImage())
        doc->GetImage()->GetResolution(pDpiX, pDpiY);
    if (*pDpiX <= 0)
        *pDpiX = 96;
    if (*pDpiY <= 0)
        *pDpiY = 96;
}

QString CPropGeneralPage::UnitText(double dPixels, int nDpi) const
{
    // Two decimals can lose pixels: at 300 dpi, 100 pixels show as 0.33 inches, which reads back
    // as 99. This is why a box's text counts only once its changed mark is set.
    return QString::asprintf("%.2f", PixelsToUnit(m_nUnit, nDpi, dPixels));
}

void CPropGeneralPage::BuildControls()
{
    auto* box = new QVBoxLayout(this);
    m_pLockBox = named(new CThreeStateCheck(QStringLiteral("位置と大きさを固定"), this), 1183);
    box->addWidget(m_pLockBox);

    const QString labels[4] = {QStringLiteral("X-座標 : "), QStringLiteral("Y-座標 : "), QStringLiteral("幅 : "),
                               QStringLiteral("高さ : ")};
    auto* position = new QGroupBox(QStringLiteral("ｵﾌﾞｼﾞｪｸﾄの位置"), this);
    auto* size = new QGroupBox(QStringLiteral("ｵﾌﾞｼﾞｪｸﾄの大きさ"), this);
    auto* posGrid = new QGridLayout(position);
    auto* sizeGrid = new QGridLayout(size);
    m_pKeepBox = named(new CThreeStateCheck(QStringLiteral("縦横比を固定"), size), 1424);
    sizeGrid->addWidget(m_pKeepBox, 0, 0, 1, 3);
    for (int i = 0; i < 4; ++i) {
        QGroupBox* group = i < 2 ? position : size;
        QGridLayout* grid = i < 2 ? posGrid : sizeGrid;
        // Row 0 of the size group holds the keep-aspect box, so width (i = 2) goes to row 1 and
        // height (i = 3) to row 2, while left and top use rows 0 and 1.
        const int row = i < 2 ? i : i - 1;
        m_pEdit[i] = named(new CSignedNumEdit(group), kEditIds[i]);
        m_pUnit[i] = named(new QLabel(group), kUnitIds[i]);
        m_pUnit[i]->setMinimumWidth(m_pUnit[i]->fontMetrics().horizontalAdvance(QStringLiteral("ｾﾝﾁﾒｰﾄﾙ")));
        grid->addWidget(new QLabel(labels[i], group), row, 0);
        grid->addWidget(m_pEdit[i], row, 1);
        grid->addWidget(m_pUnit[i], row, 2);
    }
    box->addWidget(position);
    box->addWidget(size);
    box->addStretch();

    // textChanged also fires for setText(), so loading and the keep-aspect rule run these handlers
    // too; m_bLoaded and m_bCoupling tell those cases from typing. clicked fires only for the
    // user, so ShowCheck() does not come back through the check box handlers.
    connect(m_pEdit[kLeft], &QLineEdit::textChanged, this, [this] { OnPositionChanged(false); });
    connect(m_pEdit[kTop], &QLineEdit::textChanged, this, [this] { OnPositionChanged(true); });
    connect(m_pEdit[kWidth], &QLineEdit::textChanged, this, [this] { OnSizeChanged(false); });
    connect(m_pEdit[kHeight], &QLineEdit::textChanged, this, [this] { OnSizeChanged(true); });
    connect(m_pLockBox, &QCheckBox::clicked, this, [this] { OnLockClicked(); });
    connect(m_pKeepBox, &QCheckBox::clicked, this, [this] { OnKeepAspectClicked(); });
}

BOOL CPropGeneralPage::OnInitDialog()
{
    BuildControls();
    if (!m_bLoaded) {
        LoadFromObjects(SheetObjects());
        // Set only after the load: the handlers that run while the boxes are being filled see it
        // unset and neither report a modification nor couple the two sizes.
        m_bLoaded = TRUE;
    }
    return TRUE;
}

void CPropGeneralPage::SetUnitLabels(int nUnit)
{
    static const char16_t* const names[] = {u"ﾐﾘﾒｰﾄﾙ", u"ｲﾝﾁ", u"ﾎﾟｲﾝﾄ", u"ｾﾝﾁﾒｰﾄﾙ", u"ﾋﾟｸｾﾙ"};
    m_nUnit = nUnit;
    // The unit number is the index into the names; a number outside 0 to 4 gives empty labels
    // instead of reading past the array.
    const QString name = nUnit >= 0 && nUnit <= 4 ? QString::fromUtf16(names[nUnit]) : QString();
    for (QLabel* label : m_pUnit)
        if (label)
            label->setText(name);
}

void CPropGeneralPage::LoadFromObjects(CDrawObjPtrList* pList)
{
    if (!pList || pList->isEmpty())
        return;
    // Only the pointer is kept, so the list must stay alive as long as the page can check or
    // apply.
    m_pObjects = pList;
    CLayboardDoc* doc = Document();
    SetUnitLabels(doc ? doc->GetUnit() : unitPixel);
    int dpiX, dpiY;
    GetResolution(&dpiX, &dpiY);

    CDrawObj* first = pList->first();
    const CRect r = first->GetNormalizedRect();
    int values[4] = {r.left, r.top, first->GetWidth(), first->GetHeight()};
    bool same[4] = {true, true, true, true};
    m_nLock = first->m_bFix ? 1 : 0;
    m_nKeepAspect = first->m_bKeepAspect ? 1 : 0;
    if (pList->size() == 1) {
        m_dAspect = values[kHeight] != 0 ? double(values[kWidth]) / values[kHeight] : 1.7e+308;
    } else {
        for (int i = 1; i < pList->size(); ++i) {
            CDrawObj* obj = pList->at(i);
            const CRect n = obj->GetNormalizedRect();
            const int v[4] = {n.left, n.top, obj->GetWidth(), obj->GetHeight()};
            for (int k = 0; k < 4; ++k)
                same[k] = same[k] && v[k] == values[k];
            if ((obj->m_bFix ? 1 : 0) != m_nLock)
                m_nLock = -1;
            if ((obj->m_bKeepAspect ? 1 : 0) != m_nKeepAspect)
                m_nKeepAspect = -1;
        }
    }
    int* fields[4] = {&m_nLeft, &m_nTop, &m_nWidth, &m_nHeight};
    // Whether a box is empty depends on same[], not on the value -1, which is also a possible
    // coordinate. Each setText() may run the box's handler, which overwrites the field with the
    // pixels read back from the rounded text.
    for (int k = 0; k < 4; ++k) {
        *fields[k] = same[k] ? values[k] : -1;
        m_pEdit[k]->setText(same[k] ? UnitText(values[k], k == kLeft || k == kWidth ? dpiX : dpiY) : QString());
    }
    ShowCheck(m_pLockBox, m_nLock);
    ShowCheck(m_pKeepBox, m_nKeepAspect);
    // Filling the boxes has set changed marks through their handlers, so the marks are cleared
    // after it. Cleared earlier, they would make an untouched page write rounded values to the
    // objects.
    m_bLockChanged = m_bKeepChanged = FALSE;
    m_bLeftChanged = m_bTopChanged = m_bWidthChanged = m_bHeightChanged = FALSE;
    UpdateControlStates();
}

void CPropGeneralPage::UpdateControlStates()
{
    if (!m_pLockBox)
        return;
    // A mixed lock state (-1) still allows editing, since some of the objects can move;
    // ApplyToObjects() passes over the locked ones.
    const bool movable = m_nLock != 1;
    m_pEdit[kLeft]->setEnabled(movable);
    m_pEdit[kTop]->setEnabled(movable);
    m_pKeepBox->setEnabled(m_pObjects && m_pObjects->size() == 1 && m_nLock == 0);
    // While the objects differ in their keep-aspect flag, neither size can be edited.
    m_pEdit[kWidth]->setEnabled(movable && m_nKeepAspect != -1);
    m_pEdit[kHeight]->setEnabled(movable && m_nKeepAspect != -1);
}

bool CPropGeneralPage::BoxPixels(int k, double* pValue, int* pPixels) const
{
    // On failure *pPixels is left as it was. The callers then clear the box's changed mark, so the
    // stale pixels are not applied.
    if (!textValue(m_pEdit[k]->text(), pValue))
        return false;
    int dpiX, dpiY;
    GetResolution(&dpiX, &dpiY);
    const bool vertical = k == kTop || k == kHeight;
    *pPixels = RoundToInt(UnitToPixels(m_nUnit, vertical ? dpiY : dpiX, *pValue));
    return true;
}

// Only the value a box shows is applied: one emptied, or holding no number
// (a lone sign or point), changes nothing, whatever it held before.
void CPropGeneralPage::OnPositionChanged(bool bTop)
{
    double v = 0.0;
    (bTop ? m_bTopChanged : m_bLeftChanged) = BoxPixels(bTop ? kTop : kLeft, &v, bTop ? &m_nTop : &m_nLeft);
    // Loading fills the boxes too: that is no change for the Apply button.
    if (m_bLoaded)
        SetModified(TRUE);
}

void CPropGeneralPage::OnSizeChanged(bool bHeight)
{
    const int self = bHeight ? kHeight : kWidth, other = bHeight ? kWidth : kHeight;
    double v = 0.0;
    int px = 0;
    const bool number = BoxPixels(self, &v, &px);
    (bHeight ? m_bHeightChanged : m_bWidthChanged) = number;
    if (number) {
        // A size that rounds to no pixels becomes one pixel. A negative one is kept as typed here
        // and refused in OnKillActive().
        if (px == 0)
            px = 1;
        (bHeight ? m_nHeight : m_nWidth) = px;
        // The other side follows only from a size that can be kept: a
        // positive number and a usable ratio.
        if (m_bLoaded && !m_bCoupling && m_nKeepAspect == 1 && m_pObjects && m_pObjects->size() == 1 && v > 0 &&
            m_dAspect > 0 && m_dAspect < DBL_MAX) {
            int dpiX, dpiY;
            GetResolution(&dpiX, &dpiY);
            // The ratio is width to height in pixels, so the result is converted with the other
            // axis's resolution. With a ratio of 2, a typed width of 300 pixels gives a height of
            // 150, and a typed height of 150 gives a width of 300.
            const double otherPx = bHeight ? px * m_dAspect : px / m_dAspect;
            // setText() runs this method again for the other box, which marks that side as changed
            // too. The flag stops that second run from writing back, which would replace the text
            // being typed with a rounded value.
            m_bCoupling = true;
            m_pEdit[other]->setText(UnitText(otherPx, bHeight ? dpiX : dpiY));
            m_bCoupling = false;
        }
    }
    if (m_bLoaded)
        SetModified(TRUE);
}

void CPropGeneralPage::OnLockClicked()
{
    // A mixed state turns into locked on the first click. The box is then set from m_nLock,
    // whatever state the click itself gave it.
    m_nLock = m_nLock == 1 ? 0 : 1;
    ShowCheck(m_pLockBox, m_nLock);
    m_bLockChanged = TRUE;
    UpdateControlStates();
    SetModified(TRUE);
}

void CPropGeneralPage::OnKeepAspectClicked()
{
    const int before = m_nKeepAspect;
    const int value = m_nKeepAspect == 1 ? 0 : 1;
    if (value == 1 && m_pObjects && m_pObjects->size() == 1) {
        const CRect r = m_pObjects->first()->GetNormalizedRect();
        // Sizes typed but not yet applied count for the ratio: an object 200 pixels high whose
        // width was just changed to 300 gets 1.5.
        const int w = m_bWidthChanged ? m_nWidth : r.Width();
        const int h = m_bHeightChanged ? m_nHeight : r.Height();
        // No ratio can be formed from an empty side. The flag stays off, the box goes back to its
        // earlier state, and nothing is marked as changed.
        if (w <= 0 || h <= 0) {
            AfxMessageBox(IDS_NO_ASPECT, MB_OK | MB_ICONEXCLAMATION);
            m_nKeepAspect = 0;
            ShowCheck(m_pKeepBox, before);
            return;
        }
        m_dAspect = double(w) / h;
    }
    m_nKeepAspect = value;
    ShowCheck(m_pKeepBox, value);
    m_bKeepChanged = TRUE;
    UpdateControlStates();
    SetModified(TRUE);
}

BOOL CPropGeneralPage::OnKillActive()
{
    // A negative size would turn the object inside out; 0 is one pixel. A
    // box that holds no number is not marked: it changes nothing.
    for (int k : {kWidth, kHeight}) {
        CSignedNumEdit* edit = m_pEdit[k];
        if (!edit || !(k == kWidth ? m_bWidthChanged : m_bHeightChanged))
            continue;
        double v = 0.0;
        // The typed number is tested rather than its pixels: a tiny negative size would round to 0
        // and pass as one pixel. Returning FALSE keeps the page active with the box selected.
        if (textValue(edit->text(), &v) && v < 0) {
            AfxMessageBox(IDS_SIZE_NEGATIVE, MB_OK | MB_ICONEXCLAMATION);
            edit->setFocus();
            edit->selectAll();
            return FALSE;
        }
    }
    return CheckBoundsLimits();
}

BOOL CPropGeneralPage::CheckBoundsLimits()
{
    if (!m_pObjects)
        return TRUE;
    int dpiX, dpiY;
    GetResolution(&dpiX, &dpiY);
    const BOOL marked[4] = {m_bLeftChanged, m_bTopChanged, m_bWidthChanged, m_bHeightChanged};
    // The boxes are judged in order, each with the values of the boxes before
    // it and the objects' own after it, so that the box named is the first
    // that makes the bounds too large.
    double typed[4] = {};
    for (int k = 0; k < 4; ++k) {
        double v = 0.0;
        if (!marked[k] || !textValue(m_pEdit[k]->text(), &v))
            continue;
        const bool vertical = k == kTop || k == kHeight;
        // Kept as a double, so that a number too large for an int is still judged at its real
        // size. The one-pixel minimum below matches the one in OnSizeChanged().
        typed[k] = std::round(UnitToPixels(m_nUnit, vertical ? dpiY : dpiX, v));
        if (k >= kWidth && typed[k] == 0)
            typed[k] = 1;
    }
    // Far enough out that no int a record holds lies beyond.
    constexpr double kFar = 4e9;
    for (int k = 0; k < 4; ++k) {
        if (!marked[k])
            continue;
        double lo = -kFar, hi = kFar;
        bool refused = false;
        for (CDrawObj* obj : *m_pObjects) {
            // The lock state after applying is what counts, as ApplyToObjects() writes it before
            // it moves anything. An object that will be locked keeps its bounds and needs no
            // check.
            if (m_bLockChanged ? m_nLock == 1 : obj->m_bFix)
                continue;
            const CRect n = obj->GetNormalizedRect();
            // Starts from the object's own bounds, then takes over the typed values of the boxes
            // already judged.
            double b[4] = {double(n.left), double(n.top), double(std::abs(obj->GetWidth())),
                           double(std::abs(obj->GetHeight()))};
            for (int j = 0; j < k; ++j)
                if (marked[j])
                    b[j] = typed[j];
            const auto fits = [&](double v) {
                double t[4] = {b[0], b[1], b[2], b[3]};
                t[k] = v;
                return obj->CanTakeBounds(t[0], t[1], t[2], t[3]) != FALSE;
            };
            if (fits(typed[k]))
                continue;
            refused = true;
            if (!fits(b[k]))
                continue;  // an object beyond the limits already offers no range
            double objLo, objHi;
            FittingBoundsSpan(obj, b, k, &objLo, &objHi);
            // Each refusing object narrows the range: if one allows a width up to 1000 and another
            // up to 800, the upper end becomes 800.
            lo = std::max(lo, objLo);
            hi = std::min(hi, objHi);
        }
        if (!refused)
            continue;
        const int dpi = k == kTop || k == kHeight ? dpiY : dpiX;
        const double loUnit = InwardHundredths(PixelsToUnit(m_nUnit, dpi, lo), true);
        const double hiUnit = InwardHundredths(PixelsToUnit(m_nUnit, dpi, hi), false);
        double v = 0.0;
        if (!ExchangeDoubleField(this, m_pEdit[k], loUnit, hiUnit, &v))
            return FALSE;
        // The later boxes are judged with this value, so it is first brought inside the range just
        // found.
        typed[k] = std::clamp(typed[k], lo, hi);
    }
    return TRUE;
}

void CPropGeneralPage::OnOK()
{
    ApplyToObjects(m_pObjects);
}

void CPropGeneralPage::ApplyToObjects(CDrawObjPtrList* pList)
{
    if (!m_bLoaded || !pList || pList->isEmpty())
        return;
    for (CDrawObj* obj : *pList) {
        obj->Invalidate();
        // Written before the test below, so unlocking and moving work in one step, and an object
        // being locked now is not moved.
        if (m_bLockChanged)
            obj->m_bFix = m_nLock == 1;
        if (!obj->m_bFix) {
            const CRect n = obj->GetNormalizedRect();
            // Unmarked values come from each object itself. If only the top was typed, objects at
            // left 10 and left 50 keep those positions and share the new top.
            const int left = m_bLeftChanged ? m_nLeft : n.left;
            const int top = m_bTopChanged ? m_nTop : n.top;
            const int width = m_bWidthChanged ? m_nWidth : std::abs(obj->GetWidth());
            const int height = m_bHeightChanged ? m_nHeight : std::abs(obj->GetHeight());
            obj->SetBounds(left, top, width, height, FALSE);
            if (auto* book = dynamic_cast<CDrawBook*>(obj); book && book->m_bFitToCells)
                book->LayoutColumns(TRUE);
        }
        // Outside the lock test on purpose of order: a locked object still takes the new
        // keep-aspect flag, though not new bounds.
        if (m_bKeepChanged)
            obj->m_bKeepAspect = m_nKeepAspect == 1;
        obj->Invalidate();
    }
    m_bLeftChanged = m_bTopChanged = m_bWidthChanged = m_bHeightChanged = m_bLockChanged = FALSE;
    if (CLayboardDoc* doc = Document()) {
        doc->SetModifiedFlag(TRUE);
        if (CObjectView* view = doc->GetView())
            view->InvalidateAll();
    }
}
