/*
 * Shows the attributes of the selected shapes, tries them out in a small preview and writes the
 * changed ones back. LoadFromObjects fills the page's fields, with -1 for a number the shapes do
 * not share; the controls' handlers then change a field and set its mark in m_marks. Leaving the
 * page tests a new kind or rotation on trial copies, and OK writes the marked values through
 * ApplyToObjects. The five number boxes share one index that picks the edit, field, mark and
 * range. BuildControls has to run before loading, as loading fills the controls.
 */
#include "sheets/propshapepage.h"
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>
#include "app/layboarddoc.h"
#include "objects/kdrawrect.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "platform/propsheet.h"
#include "sheets/colorctrls.h"
#include "view/layboardview.h"

namespace {
// These indices are also positions in kEditIds, kMin and kMax and in the field and mark tables of
// SetEdit and OnNumberChanged, so a new box or another order has to be carried into each of them.
constexpr int kStar = 0, kRotation = 1, kPenWidth = 2, kDashLength = 3, kDashGap = 4;
const UINT kEditIds[5] = {1106, 1107, 1008, 1009, 1010};
const int kMin[5] = {5, 0, 1, 1, 1};
const int kMax[5] = {10, 359, 20, 50, 50};

// Radians to whole degrees 0..359, rounded half away from zero.
int wholeDegrees(double dRadians)
{
    // Rounding comes before the modulo, so 359.6 degrees becomes 360 and then 0. The remainder
    // keeps its sign in C++: -90 stays -90, and the addition below makes it 270.
    int d = int(std::lround(dRadians * 180.0 / std::numbers::pi));
    d %= 360;
    if (d < 0)
        d += 360;
    return d;
}

CKDrawRect* shapeAt(CDrawObjPtrList* pList, int i)
{
    return dynamic_cast<CKDrawRect*>(pList->at(i));
}

// The hatch combo's index of a brush: hatch + 1 unless solid.
int hatchIndex(const LOGBRUSH& b)
{
    // A hollow brush goes by the hatch it kept: lbHatch 2 gives entry 3, and -1, which
    // ApplyToObjects stores for a solid brush, gives entry 0.
    return b.lbStyle == BS_SOLID ? 0 : int(b.lbHatch) + 1;
}

}  // namespace

CShapePreviewStatic::CShapePreviewStatic(QWidget* parent) : QWidget(parent) {}

void CShapePreviewStatic::paintEvent(QPaintEvent*)
{
    const QRect client = rect();
    // The right and bottom of a QRect are the last pixels inside, hence the + 1 for the outer
    // edge. A control 120 wide has right 119, so r runs from 10 to 110 and is 100 wide.
    const CRect r(client.left() + 10, client.top() + 10, client.right() + 1 - 10, client.bottom() + 1 - 10);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // A shape of its own, unrotated, in the drawing rectangle; a line runs
    // across its middle.
    const int y = r.top + r.Height() / 2;
    const CRect at = m_nShape == shapeLine ? CRect(r.left, y, r.right, y) : r;
    CKDrawRect shape(at, nullptr);
    shape.SetShape(m_nShape);
    shape.ResetGeometry(at);
    shape.m_nStarNum = m_nStarNum;
    shape.m_bShowOutline = m_bShowOutline;
    shape.m_bDash = m_bDash;
    shape.m_nDashLength = m_nDashLength;
    shape.m_nDashGap = m_nDashGap;
    shape.m_logpen = m_logpen;
    shape.m_logbrush = m_logbrush;
    shape.m_sizeCorner = CSize(r.Width() / 10, r.Height() / 10);
    QPainter painter(this);
    painter.setClipRect(client);
    CDC dc(&painter);
    shape.Draw(&dc, FALSE);
}

CPropShapePage::CPropShapePage() : CDrawPropPage(1061, QStringLiteral("図形")) {}

void CPropShapePage::BuildControls()
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_pKind = named(new QComboBox(this), 1274);
    // The entries follow the shape numbers 0 to 6, because the index is handed to SetShape
    // unchanged and LoadFromObjects selects by GetShape.
    for (const char16_t* t : {u"直線", u"四角形", u"楕円", u"丸い四角形", u"星形", u"ひし形", u"ﾊｰﾄ形"})
        m_pKind->addItem(QString::fromUtf16(t));
    m_pEdit[kStar] = new CDigitEdit(this);
    m_pEdit[kRotation] = new CSignedNumEdit(this);
    m_pStarLabel = named(new QLabel(QStringLiteral("角数 : "), this), 1127);
    top->addWidget(new QLabel(QStringLiteral("図形形状 : "), this), 0, 0);
    top->addWidget(m_pKind, 0, 1);
    top->addWidget(m_pStarLabel, 1, 0);
    top->addWidget(WithSpin(m_pEdit[kStar], 1313, 5, 10, this), 1, 1);
    top->addWidget(named(new QLabel(QStringLiteral("回転角度 : "), this), 1128), 2, 0);
    top->addWidget(WithSpin(m_pEdit[kRotation], 1315, 0, 359, this), 2, 1);
    m_pPreview = named(new CShapePreviewStatic(this), 1231);
    m_pPreview->setMinimumSize(120, 90);
    top->addWidget(m_pPreview, 0, 2, 3, 1);
    box->addLayout(top);

    auto* pen = new QGroupBox(QStringLiteral("ﾍﾟﾝ設定"), this);
    auto* pg = new QGridLayout(pen);
    m_pOutline = named(new CThreeStateCheck(QStringLiteral("外線 :"), pen), 1420);
    m_pPenColorLabel = named(new QLabel(QStringLiteral("色 : "), pen), 1423);
    m_pPenColor = named(new CColorButton(pen), 1232);
    m_pPenWidthLabel = named(new QLabel(QStringLiteral("太さ : "), pen), 1375);
    m_pEdit[kPenWidth] = new CDigitEdit(pen);
    m_pDashBox = named(new CThreeStateCheck(QStringLiteral("破線 :"), pen), 1421);
    m_pDashLengthLabel = named(new QLabel(QStringLiteral("長さ : "), pen), 1380);
    m_pEdit[kDashLength] = new CDigitEdit(pen);
    m_pDashGapLabel = named(new QLabel(QStringLiteral("間隔 : "), pen), 1381);
    m_pEdit[kDashGap] = new CDigitEdit(pen);
    pg->addWidget(m_pOutline, 0, 0);
    pg->addWidget(m_pPenColorLabel, 0, 1);
    pg->addWidget(m_pPenColor, 0, 2);
    pg->addWidget(m_pPenWidthLabel, 0, 3);
    pg->addWidget(WithSpin(m_pEdit[kPenWidth], 1233, 1, 20, pen), 0, 4);
    pg->addWidget(m_pDashBox, 1, 0);
    pg->addWidget(m_pDashLengthLabel, 1, 1);
    pg->addWidget(WithSpin(m_pEdit[kDashLength], 1235, 1, 50, pen), 1, 2);
    pg->addWidget(m_pDashGapLabel, 1, 3);
    pg->addWidget(WithSpin(m_pEdit[kDashGap], 1236, 1, 50, pen), 1, 4);
    box->addWidget(pen);

    m_pBrushGroup = named(new QGroupBox(QStringLiteral("ﾌﾞﾗｼ 設定"), this), 1377);
    auto* bg = new QGridLayout(m_pBrushGroup);
    m_pBrushBox = named(new CThreeStateCheck(QStringLiteral("表示 :"), m_pBrushGroup), 1314);
    m_pBrushColorLabel = named(new QLabel(QStringLiteral("色 : "), m_pBrushGroup), 1378);
    m_pBrushColor = named(new CColorButton(m_pBrushGroup), 1234);
    m_pHatchLabel = named(new QLabel(QStringLiteral("ﾊｯﾁｽﾀｲﾙ : "), m_pBrushGroup), 1379);
    m_pHatch = named(new QComboBox(m_pBrushGroup), 1277);
    for (const char16_t* t : {u"純色", u"水平のﾊｯﾁ ", u"垂直のﾊｯﾁ", u"左上から右下への45度のﾊｯﾁ", u"左下から右上への45度のﾊｯﾁ ",
                              u"水平、垂直の格子状のﾊｯﾁ ", u"45 度の格子状のﾊｯﾁ"})
        m_pHatch->addItem(QString::fromUtf16(t));
    bg->addWidget(m_pBrushBox, 0, 0);
    bg->addWidget(m_pBrushColorLabel, 0, 1);
    bg->addWidget(m_pBrushColor, 0, 2);
    bg->addWidget(m_pHatchLabel, 1, 0);
    bg->addWidget(m_pHatch, 1, 1, 1, 2);
    box->addWidget(m_pBrushGroup);
    box->addStretch();
    for (CColorButton* b : {m_pPenColor, m_pBrushColor})
        b->setFixedSize(40, 20);

    // textChanged also fires when the program sets a text, so filling a box runs OnNumberChanged
    // and sets a mark. The activated and clicked signals below do not fire for setCurrentIndex or
    // setCheckState, so showing a value there marks nothing.
    for (int i = 0; i < 5; ++i) {
        named(m_pEdit[i], kEditIds[i]);
        connect(m_pEdit[i], &QLineEdit::textChanged, this, [this, i] { OnNumberChanged(i); });
    }
    connect(m_pKind, &QComboBox::activated, this, [this] { OnKindChanged(); });
    connect(m_pHatch, &QComboBox::activated, this, [this] {
        m_nHatch = m_pHatch->currentIndex();
        m_marks.brush = TRUE;
        UpdatePreview();
        UpdateControlStates();
    });
    connect(m_pOutline, &QCheckBox::clicked, this, [this] { OnCheckClicked(m_pOutline, &m_nShowOutline, &m_marks.outline); });
    connect(m_pDashBox, &QCheckBox::clicked, this, [this] { OnCheckClicked(m_pDashBox, &m_nDash, &m_marks.dash); });
    connect(m_pBrushBox, &QCheckBox::clicked, this, [this] { OnCheckClicked(m_pBrushBox, &m_nShowBrush, &m_marks.brush); });
    connect(m_pPenColor, &QPushButton::clicked, this, [this] { OnPenColor(); });
    connect(m_pBrushColor, &QPushButton::clicked, this, [this] { OnBrushColor(); });
}

BOOL CPropShapePage::OnInitDialog()
{
    BuildControls();
    if (!m_bLoaded) {
        LoadFromObjects(SheetObjects());
        m_bLoaded = TRUE;
    }
    return TRUE;
}

void CPropShapePage::SetEdit(int nIndex, int nValue)
{
    int* fields[5] = {&m_nStarNum, &m_nRotation, &m_nPenWidth, &m_nDashLength, &m_nDashGap};
    // A negative value stands for differing objects and empties the box. OnNumberChanged runs on
    // that change too but returns at an empty text, so the field has to be set at the end here to
    // become -1.
    if (nValue < 0)
        m_pEdit[nIndex]->clear();
    else
        m_pEdit[nIndex]->setText(QString::number(nValue));
    if (nValue >= 0)
        SetSpinPosition(m_pEdit[nIndex], nValue);
    *fields[nIndex] = nValue;
}

void CPropShapePage::LoadFromObjects(CDrawObjPtrList* pList)
{
    if (!pList || pList->isEmpty() || !shapeAt(pList, 0))
        return;
    m_pObjects = pList;
    m_pPreview->hide();
    CKDrawRect* first = shapeAt(pList, 0);
    const bool isNew = pList->size() == 1 && first->GetShape() == shapeNew;
    if (isNew) {
        const ShapeProfile p = ReadShapeProfile();
        m_nKind = p.nShape >= 0 && p.nShape <= 6 ? p.nShape : shapeRectangle;
        SetEdit(kStar, qBound(5, p.nStarNum, 10));
        // A line keeps the direction in which it was drawn. For other kinds the round trip through
        // radians brings the stored angle into 0 to 359: 370 becomes 10 and -30 becomes 330.
        SetEdit(kRotation, m_nKind == shapeLine ? wholeDegrees(first->GetDiagonalAngle()) : wholeDegrees(p.nAngle * std::numbers::pi / 180.0));
        m_nShowOutline = p.bShowOutline ? 1 : 0;
        m_crPen = COLORREF(p.nPenColor) & 0xFFFFFF;
        m_bPenMixed = m_bBrushMixed = false;
        SetEdit(kPenWidth, qBound(1, p.nPenWidth, 20));
        m_nDash = p.bDash ? 1 : 0;
        SetEdit(kDashLength, qBound(1, p.nDashLength, 50));
        SetEdit(kDashGap, qBound(1, p.nDashGap, 50));
        m_nShowBrush = p.nBrushStyle != 1 ? 1 : 0;
        m_crBrush = COLORREF(p.nBrushColor) & 0xFFFFFF;
        // A hollow brush keeps the hatch it had (-1: it was solid), so it
        // maps like a hatched one; a missing key is a solid brush.
        const int stored = GetProfileInt(QStringLiteral("Shape"), QStringLiteral("HatchStyle"), -1);
        const int hatch = stored >= 0 && stored <= 5 ? stored + 1 : 0;
        m_nHatch = p.nBrushStyle == 0 ? 0 : hatch;
    } else {
        // The others are compared with the first object, so a single object agrees with itself,
        // and an object that is no shape counts as a difference.
        auto same = [&](auto get) {
            for (int i = 1; i < pList->size(); ++i) {
                CKDrawRect* s = shapeAt(pList, i);
                if (!s || get(s) != get(first))
                    return false;
            }
            return true;
        };
        m_nKind = same([](CKDrawRect* s) { return s->GetShape(); }) ? first->GetShape() : -1;
        // A kind above 6 has no entry in the combo; -1 selects none, and ApplyToObjects leaves the
        // kind alone until the user picks one.
        if (m_nKind > 6)
            m_nKind = -1;
        SetEdit(kStar, same([](CKDrawRect* s) { return s->m_nStarNum; }) ? first->m_nStarNum : -1);
        // Angles are compared as shown, in whole degrees: 44.8 and 45.2 both count as 45.
        auto angle = [](CKDrawRect* s) { return wholeDegrees(s->GetAngle(-1)); };
        SetEdit(kRotation, same(angle) ? angle(first) : -1);
        m_nShowOutline = same([](CKDrawRect* s) { return bool(s->m_bShowOutline); }) ? (first->m_bShowOutline ? 1 : 0) : -1;
        m_bPenMixed = !same([](CKDrawRect* s) { return s->m_logpen.lopnColor; });
        m_crPen = m_bPenMixed ? kMixedColor : first->m_logpen.lopnColor;
        SetEdit(kPenWidth, same([](CKDrawRect* s) { return s->m_logpen.lopnWidth.x; }) ? first->m_logpen.lopnWidth.x : -1);
        m_nDash = same([](CKDrawRect* s) { return bool(s->m_bDash); }) ? (first->m_bDash ? 1 : 0) : -1;
        SetEdit(kDashLength, same([](CKDrawRect* s) { return s->m_nDashLength; }) ? first->m_nDashLength : -1);
        SetEdit(kDashGap, same([](CKDrawRect* s) { return s->m_nDashGap; }) ? first->m_nDashGap : -1);
        auto shown = [](CKDrawRect* s) { return s->m_logbrush.lbStyle != BS_HOLLOW; };
        m_nShowBrush = same(shown) ? (shown(first) ? 1 : 0) : -1;
        m_bBrushMixed = !same([](CKDrawRect* s) { return s->m_logbrush.lbColor; });
        m_crBrush = m_bBrushMixed ? kMixedColor : first->m_logbrush.lbColor;
        auto hatch = [](CKDrawRect* s) { return hatchIndex(s->m_logbrush); };
        m_nHatch = same(hatch) ? hatch(first) : -1;
        if (m_nHatch > 6)
            m_nHatch = -1;
    }
    m_pKind->setCurrentIndex(m_nKind);
    m_pHatch->setCurrentIndex(m_nHatch);
    ShowCheck(m_pOutline, m_nShowOutline);
    ShowCheck(m_pDashBox, m_nDash);
    ShowCheck(m_pBrushBox, m_nShowBrush);
    m_pPenColor->m_color = m_crPen;
    m_pBrushColor->m_color = m_crBrush;
    UpdatePreview();
    UpdateControlStates();
    m_pPenColor->update();
    m_pBrushColor->update();
    const BOOL all = isNew ? TRUE : FALSE;
    // A new figure takes the rotation the page shows too. Applying puts the
    // rotation handle on corner 0's side, and a new figure's corner 0 is
    // still the top-left one of the rectangle drawn: without a turn, which
    // lays the corners out from the handle, the handle would go left and a
    // star would stand on its head. A new line keeps the angle it was drawn at.
    const BOOL turn = isNew && m_nKind != shapeLine ? TRUE : FALSE;
    // This has to come last, because the SetEdit calls above set marks through OnNumberChanged.
    // The values stand in the order of the Marks members, rotation third.
    m_marks = Marks{all, all, turn, all, all, all, all, all, all, all, all};
}

void CPropShapePage::ApplyToObjects(CDrawObjPtrList* pList)
{
    if (!pList || pList->isEmpty())
        return;
    m_nKind = m_pKind->currentIndex();
    m_nHatch = m_pHatch->currentIndex();
    for (int i = 0; i < pList->size(); ++i) {
        CKDrawRect* s = shapeAt(pList, i);
        if (!s)
            continue;
        // Called here for the area the shape covers now, and again after the changes for the area
        // it covers then.
        s->Invalidate();
        // The figure changes only as far as its reader takes it; the page's
        // own check has named what it refuses before.
        s->ChangeWithinLimits([&] { ApplyFigure(s, m_nRotation); });
        // From here on a value needs both its mark and a definite setting. With pen widths 1 and 3
        // selected and only the colour changed, penWidth is unmarked and each shape keeps its own
        // width.
        if (m_marks.star && m_nStarNum >= 0)
            s->m_nStarNum = m_nStarNum;
        if (m_marks.outline && m_nShowOutline >= 0)
            s->m_bShowOutline = m_nShowOutline == 1;
        if (m_marks.penColor && !m_bPenMixed)
            s->m_logpen.lopnColor = m_crPen;
        if (m_marks.penWidth && m_nPenWidth >= 0)
            s->m_logpen.lopnWidth = POINT(m_nPenWidth, m_nPenWidth);
        if (m_marks.dash && m_nDash >= 0)
            s->m_bDash = m_nDash == 1;
        if (m_marks.dashLength && m_nDashLength >= 0)
            s->m_nDashLength = m_nDashLength;
        if (m_marks.dashGap && m_nDashGap >= 0)
            s->m_nDashGap = m_nDashGap;

        LOGBRUSH& b = s->m_logbrush;
        const bool shown = m_marks.brush && m_nShowBrush >= 0 ? m_nShowBrush == 1 : b.lbStyle != BS_HOLLOW;
        bool hatched = m_nHatch > 0;
        // The hatch needs no mark: an unchanged index describes what the shapes already have, and
        // -1 lets each go by its own brush. A hollow brush with lbHatch 2 counts as hatched, one
        // with -1 as solid.
        if (m_nHatch < 0)
            hatched = b.lbStyle == BS_HOLLOW ? int(b.lbHatch) != -1 : b.lbStyle == BS_HATCHED;
        if (!shown) {
            // lbHatch is left as it is, so the pattern can be found again when the brush is next
            // shown.
            b.lbStyle = BS_HOLLOW;
        } else if (hatched) {
            b.lbStyle = BS_HATCHED;
            if (m_nHatch > 0)
                b.lbHatch = LONG(m_nHatch - 1);
        } else {
            b.lbStyle = BS_SOLID;
            b.lbHatch = -1;
        }
        if (m_marks.brushColor && !m_bBrushMixed)
            b.lbColor = m_crBrush;
        s->UpdateBoundsFromPoints();
        s->Invalidate();
    }
    m_marks = Marks{};
}

// Both the real write and the trials in OnKillActive go through here, so the test sees the figure
// that OK asks for. The kind is set before the angle because the angle of a figure depends on its
// kind, as the argument of GetAngle shows.
void CPropShapePage::ApplyFigure(CKDrawRect* s, int nDegrees) const
{
    if (m_marks.kind && m_nKind >= 0)
        s->SetShape(m_nKind);
    if (m_marks.rotation && nDegrees >= 0)
        s->SetAngle(nDegrees * std::numbers::pi / 180.0);
    s->UpdateBoundsFromPoints();
}

BOOL CPropShapePage::OnKillActive()
{
    if (!CDrawPropPage::OnKillActive())
        return FALSE;
    if (!m_pObjects || (!m_marks.kind && !m_marks.rotation))
        return TRUE;
    m_nKind = m_pKind ? m_pKind->currentIndex() : m_nKind;
    for (int i = 0; i < m_pObjects->size(); ++i) {
        CKDrawRect* s = shapeAt(m_pObjects, i);
        if (!s || s->m_bFix)
            continue;
        // Each test starts from a fresh copy, so angles do not add up from one trial to the next
        // and the object itself stays unchanged.
        const auto fitsAt = [&](int nDegrees) {
            std::unique_ptr<CKDrawRect> trial = s->MakeTrial();
            ApplyFigure(trial.get(), nDegrees);
            return trial->RecordFits();
        };
        if (fitsAt(m_nRotation))
            continue;
        const int own = wholeDegrees(s->GetAngle(-1));
        // The shape's own angle tells the two causes apart. If the new kind fails there too, or no
        // rotation was changed, the kind is to blame; otherwise the angle is.
        if (!m_marks.rotation || !fitsAt(own)) {
            // The kind itself does not fit the figure: the widths it takes.
            std::unique_ptr<CKDrawRect> trial = s->MakeTrial();
            ApplyFigure(trial.get(), m_nRotation);
            const CRect n = s->GetNormalizedRect();
            const double h = std::abs(s->GetHeight());
            if (auto* doc = dynamic_cast<CLayboardDoc*>(s->m_pDocument))
                doc->ReportFittingRange(2, 0.0, [&](double v) {
                    return trial->CanTakeBounds(n.left, n.top, v, h) != FALSE;
                });
            if (m_pKind)
                m_pKind->setFocus();
            return FALSE;
        }
        // The range grows from the shape's own angle one degree at a time up to the first refusal.
        // An own angle of 30 with fits from 12 to 47 gives 12 to 47; fitting angles beyond a gap,
        // or across the step from 359 to 0, are not counted. m_nRotation was refused, so it lies
        // outside the range.
        int lo = own, hi = own;
        while (lo > kMin[kRotation] && fitsAt(lo - 1))
            --lo;
        while (hi < kMax[kRotation] && fitsAt(hi + 1))
            ++hi;
        int v = 0;
        return ExchangeIntField(this, m_pEdit[kRotation], lo, hi, &v);
    }
    return TRUE;
}

void CPropShapePage::OnOK()
{
    // m_pObjects is null for a page that was never loaded, which then has nothing to write.
    if (m_pObjects)
        ApplyToObjects(m_pObjects);
}

// Settings the picture would not use may stay indefinite. Differing star counts matter for a star
// alone, differing pen widths only with the outline on, and differing dash sizes only with the
// dash on.
BOOL CPropShapePage::CanPreview() const
{
    if (m_nKind < 0 || (m_nKind == shapeStar && m_nStarNum < 0) || m_nShowOutline < 0)
        return FALSE;
    if (m_nShowOutline == 1 && (m_nPenWidth < 0 || m_bPenMixed))
        return FALSE;
    if (m_nDash < 0 || (m_nDash == 1 && (m_nDashLength < 0 || m_nDashGap < 0)))
        return FALSE;
    if (m_nShowBrush < 0 || (m_nShowBrush == 1 && (m_bBrushMixed || m_nHatch < 0)))
        return FALSE;
    return TRUE;
}

void CPropShapePage::UpdatePreview()
{
    if (!m_pPreview)
        return;
    if (!CanPreview()) {
        m_pPreview->hide();
        return;
    }
    m_pPreview->show();
    CShapePreviewStatic& p = *m_pPreview;
    p.m_nShape = m_nKind;
    // CanPreview lets an unused -1 through; the lower bounds here turn it into a usable number,
    // such as 5 points for a rectangle.
    p.m_nStarNum = qMax(5, m_nStarNum);
    p.m_bShowOutline = m_nShowOutline == 1;
    p.m_logpen.lopnStyle = m_nShowOutline == 1 ? PS_SOLID : PS_NULL;
    p.m_logpen.lopnColor = m_crPen;
    p.m_logpen.lopnWidth = POINT(qMax(1, m_nPenWidth), qMax(1, m_nPenWidth));
    p.m_bDash = m_nDash == 1;
    p.m_nDashLength = qMax(1, m_nDashLength);
    p.m_nDashGap = qMax(1, m_nDashGap);
    p.m_logbrush.lbStyle = m_nShowBrush == 1 ? BS_SOLID : BS_HOLLOW;
    p.m_logbrush.lbColor = m_crBrush;
    if (m_nShowBrush == 1 && m_nHatch > 0) {
        p.m_logbrush.lbStyle = BS_HATCHED;
        p.m_logbrush.lbHatch = m_nHatch - 1;
    }
    p.update();
}

void CPropShapePage::UpdateControlStates()
{
    const bool star = m_nKind == shapeStar;
    m_pStarLabel->setEnabled(star);
    // The parent widget is switched, so that what sits beside the edit in it follows. It has to be
    // a holder of the edit's own and not the page, or the whole page would be disabled.
    m_pEdit[kStar]->parentWidget()->setEnabled(star);
    const bool outline = m_nShowOutline == 1;
    for (QWidget* w : {(QWidget*)m_pPenColor, (QWidget*)m_pPenColorLabel, m_pEdit[kPenWidth]->parentWidget(),
                       (QWidget*)m_pPenWidthLabel, (QWidget*)m_pDashBox})
        w->setEnabled(outline);
    const bool dash = outline && m_nDash == 1;
    for (QWidget* w : {m_pEdit[kDashLength]->parentWidget(), (QWidget*)m_pDashLengthLabel, m_pEdit[kDashGap]->parentWidget(),
                       (QWidget*)m_pDashGapLabel})
        w->setEnabled(dash);
    const bool brush = m_nKind > 0;
    m_pBrushGroup->setEnabled(brush);
    m_pBrushBox->setEnabled(brush);
    const bool fill = brush && m_nShowBrush == 1;
    for (QWidget* w : {(QWidget*)m_pBrushColor, (QWidget*)m_pBrushColorLabel, (QWidget*)m_pHatch, (QWidget*)m_pHatchLabel})
        w->setEnabled(fill);
}

void CPropShapePage::OnKindChanged()
{
    const int old = m_nKind;
    m_nKind = m_pKind->currentIndex();
    m_nHatch = m_pHatch->currentIndex();
    m_marks.kind = TRUE;
    m_pBrushColor->update();
    // The objects still have their old kind, so GetAngle is asked for the angle each would show as
    // the new one. If they agree, setText passes the angle to OnNumberChanged, which marks the
    // rotation when the text changes; if they differ, the box stays as it is.
    if (old != m_nKind && m_pObjects && !m_pObjects->isEmpty()) {
        int angle = -1;
        bool same = true;
        for (int i = 0; i < m_pObjects->size() && same; ++i) {
            CKDrawRect* s = shapeAt(m_pObjects, i);
            if (!s)
                continue;
            const int a = wholeDegrees(s->GetAngle(m_nKind));
            if (angle >= 0 && a != angle)
                same = false;
            angle = a;
        }
        if (same && angle >= 0)
            m_pEdit[kRotation]->setText(QString::number(angle));
    }
    UpdatePreview();
    UpdateControlStates();
}

void CPropShapePage::OnNumberChanged(int nIndex)
{
    const QString text = m_pEdit[nIndex]->text();
    // An emptied box keeps the last value and sets no mark, so the user can clear it and type a
    // new number.
    if (text.isEmpty())
        return;
    BOOL* marks[5] = {&m_marks.star, &m_marks.rotation, &m_marks.penWidth, &m_marks.dashLength, &m_marks.dashGap};
    int* fields[5] = {&m_nStarNum, &m_nRotation, &m_nPenWidth, &m_nDashLength, &m_nDashGap};
    *marks[nIndex] = TRUE;
    // Out-of-range input is pulled in at once: 400 in the rotation box gives 359. The setText
    // below calls this method again, and that inner call finds text and value equal, which ends
    // the recursion.
    const int value = qBound(kMin[nIndex], LeadingInt(text), kMax[nIndex]);
    *fields[nIndex] = value;
    SetSpinPosition(m_pEdit[nIndex], value);
    // The edit shows the value within its range.
    if (QString::number(value) != text)
        m_pEdit[nIndex]->setText(QString::number(value));
    UpdatePreview();
    UpdateControlStates();
}

// A click leads from -1 or 0 to 1 and from 1 to 0, so the indeterminate state cannot be reached
// again by clicking. The value rules, and ShowCheck sets the box to it whatever the click did
// there.
void CPropShapePage::OnCheckClicked(QCheckBox* box, int* pValue, BOOL* pMark)
{
    *pValue = *pValue == 1 ? 0 : 1;
    ShowCheck(box, *pValue);
    *pMark = TRUE;
    if (box == m_pBrushBox && *pValue == 1)
        m_pBrushColor->update();
    UpdatePreview();
    UpdateControlStates();
}

void CPropShapePage::OnPenColor()
{
    PickColor(&m_crPen, &m_bPenMixed, m_pPenColor, &m_marks.penColor);
}

void CPropShapePage::OnBrushColor()
{
    if (m_nShowBrush == 1)
        PickColor(&m_crBrush, &m_bBrushMixed, m_pBrushColor, &m_marks.brushColor);
}

void CPropShapePage::PickColor(COLORREF* pColor, bool* pMixed, CColorButton* pButton, BOOL* pMark)
{
    const QColor c = QColorDialog::getColor(QColor(GetRValue(*pColor), GetGValue(*pColor), GetBValue(*pColor)), this);
    // Cancelling the dialog gives an invalid colour; then the value, the mixed flag and the mark
    // stay untouched.
    if (!c.isValid())
        return;
    *pColor = RGB(c.red(), c.green(), c.blue());
    *pMixed = false;
    pButton->m_color = *pColor;
    pButton->update();
    *pMark = TRUE;
    UpdatePreview();
    UpdateControlStates();
}
