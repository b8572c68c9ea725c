/*
 * Edits how picture objects are shown: their clip shape, star points, transparent colour, aspect
 * lock and the picture itself, with a live preview. Loading merges the objects' values into page
 * state, where -1 or a separate colour flag stands for values that differ. User actions update
 * that state, set a changed mark and refresh the preview; the objects stay as they are until the
 * page is applied, and then receive only what was marked. A newly chosen picture is held by the
 * preview control until then.
 */
#include "sheets/propimagepage.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "image/imagefitstatic.h"
#include "image/imgdialogs.h"
#include "objects/inputfile.h"
#include "objects/kdrawimg.h"
#include "objects/numtext.h"
#include "platform/colorstatic.h"
#include "platform/msgbox.h"
#include "sheets/imageobjfiledlg.h"
#include "sheets/numedits.h"
#include "sheets/transcolordlg.h"
#include "view/layboardview.h"

namespace {
CKDrawImg* imageAt(CDrawObjPtrList* pList, int i)
{
    // Gives null for an object of another kind, so callers must test the result before using it.
    return dynamic_cast<CKDrawImg*>(pList->at(i));
}

// A just-created object's shape shows as none.
int shownShape(const CKDrawImg* obj)
{
    return obj->m_nClipShape == clipNoPicture ? clipNone : obj->m_nClipShape;
}
} // namespace

CPropImagePage::CPropImagePage() : CDrawPropPage(1063, QStringLiteral("画像")) {}

void CPropImagePage::BuildControls()
{
    auto* box = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    left->addWidget(m_shape.Build(this, 1315, 1316, QStringLiteral("角数 :")));
    // The list index is used directly as the clip shape value, both when loading and when the user
    // chooses, so the names must stay in the order of those values.
    m_shape.pShape->addItems(ImageClipShapeNames());

    auto* transGroup = new QGroupBox(QStringLiteral("透過色設定"), this);
    m_pTrans = named(new CThreeStateCheck(QStringLiteral("透過"), transGroup), 1291);
    m_pSwatch = named(new CColorStatic(transGroup), 1318);
    m_pSwatch->setFixedSize(40, 20);
    m_pPick = named(new QPushButton(QStringLiteral("画像から選択..."), transGroup), 1329);
    auto* tg = new QGridLayout(transGroup);
    tg->addWidget(m_pTrans, 0, 0, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("透過色 : "), transGroup), 1, 0);
    tg->addWidget(m_pSwatch, 1, 1);
    tg->addWidget(m_pPick, 2, 0, 1, 2);
    left->addWidget(transGroup);

    m_pAspect = named(new CThreeStateCheck(QStringLiteral("縦横比保護"), this), 1317);
    left->addWidget(m_pAspect);
    left->addStretch();
    box->addLayout(left);

    auto* right = new QVBoxLayout;
    m_pPreview = named(new CImageFitStatic(this), 1238);
    m_pPreview->setMinimumSize(180, 160);
    auto* change = named(new QPushButton(QStringLiteral("画像変更..."), this), 1237);
    right->addWidget(m_pPreview, 1);
    right->addWidget(change, 0, Qt::AlignRight);
    box->addLayout(right, 1);

    // activated fires only when the user chooses, so setting the index during a load does not mark
    // the shape as changed. textChanged has no such limit, which is why the load blocks the edit's
    // signals.
    connect(m_shape.pShape, &QComboBox::activated, this, [this] { OnShapeChanged(); });
    connect(m_shape.pPoints, &QLineEdit::textChanged, this, [this] { OnPointsChanged(); });
    connect(m_pTrans, &QCheckBox::clicked, this, [this] { Toggle(m_pTrans, &m_nTrans, &m_changes.trans); });
    connect(m_pAspect, &QCheckBox::clicked, this, [this] { Toggle(m_pAspect, &m_nAspectLock, &m_changes.aspect); });
    m_pSwatch->m_onClicked = [this] { OnColorClicked(); };
    connect(m_pPick, &QPushButton::clicked, this, [this] { OnPickFromPicture(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChangePicture(); });
}

BOOL CPropImagePage::OnInitDialog()
{
    BuildControls();
    if (!m_bLoaded) {
        LoadFromObjects(SheetObjects());
        m_bLoaded = TRUE;
    }
    return TRUE;
}

void CPropImagePage::LoadFromObjects(CDrawObjPtrList* pList)
{
    // Only the first object has to be a picture. A later one of another kind makes every
    // comparison below fail, so the properties show as mixed.
    if (!pList || pList->isEmpty() || !imageAt(pList, 0))
        return;
    m_pObjects = pList;
    m_crTrans = kImageMixedColor;
    // Hidden until UpdatePreview() finds a picture and settled values for everything it draws.
    m_pPreview->hide();
    CKDrawImg* first = imageAt(pList, 0);
    auto same = [&](auto get) {
        for (int i = 1; i < pList->size(); ++i) {
            CKDrawImg* o = imageAt(pList, i);
            if (!o || get(o) != get(first))
                return false;
        }
        return true;
    };
    m_nShape = same(shownShape) ? shownShape(first) : -1;
    // One object shows its points; several agree on them only as stars.
    const bool points = pList->size() == 1 || (m_nShape == clipStar && same([](CKDrawImg* o) { return o->m_nStarPoints; }));
    // The number is brought into the range the dialog allows for display only; the object keeps
    // its own unless the points are edited.
    m_nPoints = points ? qBound(kMinDialogStarPoints, first->m_nStarPoints, kMaxDialogStarPoints) : -1;
    m_nTrans = same([](CKDrawImg* o) { return bool(o->m_bTrans); }) ? (first->m_bTrans ? 1 : 0) : -1;
    m_bColorMixed = !same([](CKDrawImg* o) { return o->m_crTransparent; });
    m_crTrans = m_bColorMixed ? kImageMixedColor : first->m_crTransparent;
    m_nAspectLock = same([](CKDrawImg* o) { return bool(o->m_bKeepPictureAspect); }) ? (first->m_bKeepPictureAspect ? 1 : 0)
                                                                                       : -1;
    // One object shows its own picture.
    if (pList->size() == 1) {
        m_pPreview->m_image.SetDib(first->m_image.GetDib());
        m_pPreview->m_image.SetType(first->m_image.GetType());
    }
    m_shape.pShape->setCurrentIndex(m_nShape);
    {
        // After the first load m_bLoaded no longer holds OnPointsChanged() back, so without the
        // blocker a further load would be taken for typing.
        const QSignalBlocker quiet(m_shape.pPoints);
        m_shape.pPoints->setText(m_nPoints < 0 ? QString() : QString::number(m_nPoints));
    }
    if (m_nPoints >= 0)
        SetSpinPosition(m_shape.pPoints, m_nPoints);
    ShowCheck(m_pTrans, m_nTrans);
    ShowCheck(m_pAspect, m_nAspectLock);
    m_pSwatch->m_color = m_crTrans;
    UpdateControlStates();
    m_changes = Changes{};
    UpdatePreview();
}

void CPropImagePage::UpdateControlStates()
{
    m_shape.EnableForShape(m_nShape);
    // The colour can be chosen only when transparency is definitely on; a mixed state (-1)
    // disables both ways of choosing it.
    m_pSwatch->setEnabled(m_nTrans == 1);
    m_pPick->setEnabled(m_nTrans == 1);
}

void CPropImagePage::UpdatePreview()
{
    // Nothing is drawn from mixed values, but only those that matter count: the points just for a
    // star, the colour just when transparency is on. On an early return the preview stays as it
    // was, hidden or showing its last state.
    if (!m_pPreview || !m_pPreview->GetImage() || m_nShape < 0 || (m_nShape == clipStar && m_nPoints < 0) ||
        m_nTrans < 0 || (m_nTrans == 1 && m_bColorMixed))
        return;
    CImageFitStatic& p = *m_pPreview;
    p.m_bTrans = m_nTrans == 1;
    p.m_bKeepAspect = m_nAspectLock == 1;
    p.m_nShape = m_nShape;
    if (m_nShape == clipStar)
        p.m_nPoints = m_nPoints;
    p.m_crTrans = m_crTrans;
    p.show();
    p.update();
}

void CPropImagePage::OnShapeChanged()
{
    m_nShape = m_shape.pShape->currentIndex();
    m_changes.shape = TRUE;
    UpdateControlStates();
    UpdatePreview();
}

void CPropImagePage::OnPointsChanged()
{
    const QString text = m_shape.pPoints->text();
    if (!m_bLoaded || !IsNumericText(text))
        return;
    m_changes.points = TRUE;
    // If the bounded number differs from the text, the setText() below runs this method again.
    // That second pass finds text and number equal, so it ends there.
    m_nPoints = qBound(kMinDialogStarPoints, LeadingInt(text), kMaxDialogStarPoints);
    SetSpinPosition(m_shape.pPoints, m_nPoints);
    // The edit shows the value within its range, as its spin would.
    if (QString::number(m_nPoints) != text)
        m_shape.pPoints->setText(QString::number(m_nPoints));
    UpdatePreview();
}

void CPropImagePage::Toggle(QCheckBox* box, int* pValue, BOOL* pChanged)
{
    *pValue = *pValue == 1 ? 0 : 1;
    // From a mixed state the first click gives 1. The box is set from the value, because a
    // three-state box could otherwise show a different state after the click.
    ShowCheck(box, *pValue);
    *pChanged = TRUE;
    UpdateControlStates();
    UpdatePreview();
}

void CPropImagePage::TakeColor(COLORREF color)
{
    m_crTrans = color;
    // One colour now holds for all the objects, so a preview held back by differing colours can
    // appear.
    m_bColorMixed = false;
    m_changes.color = TRUE;
    m_pSwatch->m_color = color;
    m_pSwatch->update();
    UpdatePreview();
}

void CPropImagePage::OnColorClicked()
{
    COLORREF color = m_crTrans;
    if (RunColorDialog(&color, this))
        TakeColor(color);
}

void CPropImagePage::OnPickFromPicture()
{
    // The colour is picked from the preview's picture, so one chosen on this page but not yet
    // applied is already used.
    CTransColorDlg dlg(&m_pPreview->m_image, this);
    dlg.m_crColor = m_crTrans;
    if (dlg.DoModal() == IDOK)
        TakeColor(dlg.m_crColor);
}

void CPropImagePage::OnChangePicture()
{
    QFileDialog dlg(this, QStringLiteral("画像の選択"));
    SetUpFileDialog(dlg, true, QStringLiteral("bmp"), QString(),
                    QStringLiteral("全ての画像ﾌｧｲﾙ(*.bmp;*.jpg)|*.bmp;*.jpg|BITMAP ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG "
                                   "ﾌｧｲﾙ(*.jpg)|*.jpg||"));
    CLayboardApp* app = GetLayboardApp();
    const QStringList filters = dlg.nameFilters();
    if (app) {
        dlg.setDirectory(app->m_strImageObjOpenPath);
        // The remembered filter number starts at 1: 2 selects the second filter, while 0 or a
        // number past the end falls back to the first.
        dlg.selectNameFilter(filters.value(app->m_nImageObjOpenFilter - 1, filters.value(0)));
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString path = dlg.selectedFiles().first();
    if (app) {
        // Keeps the folder with its closing slash: "/pics/a.bmp" leaves "/pics/". Both settings
        // are remembered once a file is accepted in the dialog, even if it then cannot be read.
        app->m_strImageObjOpenPath = path.left(path.lastIndexOf(u'/') + 1);
        app->m_nImageObjOpenFilter = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    }
    // A file that cannot be read changes nothing; the picture keeps the type
    // of its file.
    CImage loaded;
    // Loading goes into a local image first, so a failed read leaves the previewed picture in
    // place.
    if (!CheckInputFile(path) || !loaded.LoadFile(path) || !m_pPreview->m_image.SetDib(loaded.GetDib()))
        return;
    m_pPreview->m_image.SetType(loaded.GetType());
    m_changes.picture = TRUE;
    // Needed besides UpdatePreview(), which returns without redrawing while some values are still
    // mixed.
    m_pPreview->update();
    UpdatePreview();
}

void CPropImagePage::ApplyToObjects(CDrawObjPtrList* pList)
{
    if (!pList || pList->isEmpty())
        return;
    for (int i = 0; i < pList->size(); ++i) {
        CKDrawImg* o = imageAt(pList, i);
        if (!o)
            continue;
        o->Invalidate();
        if (m_changes.picture && m_pPreview->GetImage() && o->m_image.SetDib(m_pPreview->m_image.GetDib())) {
            o->m_image.SetType(m_pPreview->m_image.GetType());
            // A copy kept from the document no longer describes the picture.
            o->m_image.m_bModified = TRUE;
        }
        // An object whose shape was merely shown as none keeps its stored value, since only a
        // choice by the user sets the mark.
        if (m_changes.shape && m_nShape >= 0)
            o->m_nClipShape = m_nShape;
        // Tests the object's shape after the line above may have changed it, so choosing a star
        // and its points works in one step. Objects of other shapes keep their stored points.
        if (m_changes.points && o->m_nClipShape == clipStar && m_nPoints >= 0)
            o->m_nStarPoints = m_nPoints;
        if (m_changes.trans && m_nTrans >= 0)
            o->m_bTrans = m_nTrans == 1;
        // Likewise relies on the transparency having been written first; an object that is not
        // transparent keeps its old colour.
        if (m_changes.color && !m_bColorMixed && o->m_bTrans)
            o->m_crTransparent = m_crTrans;
        if (m_changes.aspect && m_nAspectLock >= 0)
            o->m_bKeepPictureAspect = m_nAspectLock == 1;
        o->Invalidate();
    }
    // Cleared so that a further apply does not write the same values again over changes made to
    // the objects in the meantime.
    m_changes = Changes{};
    UpdatePreview();
    if (CLayboardDoc* doc = Document())
        doc->SetModifiedFlag(TRUE);
}

void CPropImagePage::OnOK()
{
    // The list is unset when loading found no picture in first place, and then there is nothing to
    // write.
    if (m_pObjects)
        ApplyToObjects(m_pObjects);
}
