/*
 * Runs a file dialog with a picture preview and the clip, transparency and aspect settings beside
 * it. The settings are references into the preview control, so a handler writes one value and
 * calls update() to have it painted. exec() fills the controls from those settings just before the
 * dialog opens, so a caller sets them after construction and before running it. A newly selected
 * file goes through OnSelChange into the preview, and accept() has the points edit checked before
 * the dialog may close.
 */
#include "sheets/imageobjfiledlg.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include "image/imgdialogs.h"
#include "objects/kdrawimg.h"
#include "objects/numtext.h"
#include "platform/colorstatic.h"
#include "platform/ctrlid.h"
#include "platform/msgbox.h"
#include "platform/propsheet.h"
#include "sheets/numedits.h"
#include "sheets/transcolordlg.h"

// A name's position is its shape number: the combo's index is stored in m_nShape unchanged, and
// OnInitDialog selects by the same number. Reordering the names would change which shape a choice
// sets.
QStringList ImageClipShapeNames()
{
    return {QStringLiteral("なし"), QStringLiteral("ひし形"), QStringLiteral("ハート形"), QStringLiteral("楕円形"),
            QStringLiteral("星形")};
}

BOOL RunColorDialog(COLORREF* pColor, QWidget* parent)
{
    const QColor c =
        QColorDialog::getColor(QColor(GetRValue(*pColor), GetGValue(*pColor), GetBValue(*pColor)), parent);
    // An invalid colour is how QColorDialog reports a cancel; *pColor then keeps its starting
    // value.
    if (!c.isValid())
        return FALSE;
    *pColor = RGB(c.red(), c.green(), c.blue());
    return TRUE;
}

QGroupBox* CImageShapeControls::Build(QWidget* parent, int nShapeId, int nPointsId, const QString& pointsLabel)
{
    auto* group = new QGroupBox(QStringLiteral("形状"), parent);
    pShape = WithCtrlId(new QComboBox(group), nShapeId);
    pPointsLabel = WithCtrlId(new QLabel(pointsLabel, group), 1127);
    pPoints = WithCtrlId(new CDigitEdit(group), nPointsId);
    // WithSpin moves the edit into a box together with its spin, so it is the box that goes into
    // the grid and that EnableForShape switches.
    pPointsBox = WithSpin(pPoints, 1089, kMinDialogStarPoints, kMaxDialogStarPoints, group);
    auto* grid = new QGridLayout(group);
    grid->addWidget(pShape, 0, 0, 1, 2);
    grid->addWidget(pPointsLabel, 1, 0);
    grid->addWidget(pPointsBox, 1, 1);
    return group;
}

void CImageShapeControls::EnableForShape(int nShape)
{
    pPointsBox->setEnabled(nShape == clipStar);
    pPointsLabel->setEnabled(nShape == clipStar);
}

// The reference members bind to fields of the preview, so m_pPreview has to stay declared before
// them in the class: members are initialised in declaration order, whatever order this list has.
CImageObjFileDialog::CImageObjFileDialog(BOOL bOpenFileDialog, int, const QString& defExt, const QString& fileName,
                                         DWORD dwFlags, const QString& filter, QWidget* parent)
    : QFileDialog(parent),
      m_pPreview(WithCtrlId(new CImageFitStatic, 1085)),
      m_nShape(m_pPreview->m_nShape),
      m_nPoints(m_pPreview->m_nPoints),
      m_bTrans(m_pPreview->m_bTrans),
      m_crTrans(m_pPreview->m_crTrans),
      m_bKeepAspect(m_pPreview->m_bKeepAspect),
      m_dwFlags(dwFlags | OFN_FILEMUSTEXIST)
{
    setObjectName(QStringLiteral("1058"));
    SetUpFileDialog(*this, bOpenFileDialog, defExt, fileName, filter);

    auto* panel = new QWidget(this);
    // The preview was created without a parent because the panel did not exist yet; from here the
    // panel owns it.
    m_pPreview->setParent(panel);
    m_pPreview->setMinimumSize(160, 160);

    QGroupBox* shapeGroup = m_shape.Build(panel, 1087, 1088, QStringLiteral("角数"));

    auto* transGroup = new QGroupBox(QStringLiteral("透過"), panel);
    m_pTrans = WithCtrlId(new QCheckBox(QStringLiteral("透過"), transGroup), 1154);
    m_pColorLabel = WithCtrlId(new QLabel(QStringLiteral("色"), transGroup), 1156);
    m_pSwatch = WithCtrlId(new CColorStatic(transGroup), 1155);
    m_pSwatch->setFixedSize(40, 20);
    m_pPick = WithCtrlId(new QPushButton(QStringLiteral("画像から選択..."), transGroup), 1445);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it instead of accepting the file.
    m_pPick->setAutoDefault(false);
    auto* tg = new QGridLayout(transGroup);
    tg->addWidget(m_pTrans, 0, 0, 1, 2);
    tg->addWidget(m_pColorLabel, 1, 0);
    tg->addWidget(m_pSwatch, 1, 1);
    tg->addWidget(m_pPick, 2, 0, 1, 2);

    m_pKeepAspect = WithCtrlId(new QCheckBox(QStringLiteral("縦横比保護"), panel), 1153);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pPreview, 1);
    column->addWidget(shapeGroup);
    column->addWidget(transGroup);
    column->addWidget(m_pKeepAspect);
    AddFileDialogPanel(*this, panel, Qt::RightEdge);

    FollowFileChoice(*this, [this](const QString& path) { OnSelChange(path); });
    // activated and clicked come from the user only, so the values OnInitDialog puts into the
    // combo and the check boxes do not run these handlers.
    connect(m_shape.pShape, &QComboBox::activated, this, [this](int i) {
        m_nShape = i;
        UpdateControls();
        m_pPreview->update();
    });
    connect(m_shape.pPoints, &QLineEdit::textChanged, this, [this] { OnPointsChanged(); });
    connect(m_pTrans, &QCheckBox::clicked, this, [this] {
        m_bTrans = m_pTrans->isChecked();
        UpdateControls();
        m_pSwatch->update();
        m_pPreview->update();
    });
    connect(m_pKeepAspect, &QCheckBox::clicked, this, [this] {
        m_bKeepAspect = m_pKeepAspect->isChecked();
        m_pPreview->update();
    });
    m_pSwatch->m_onClicked = [this] { OnColorClicked(); };
    connect(m_pPick, &QPushButton::clicked, this, [this] { OnPickFromPicture(); });
}

CImageObjFileDialog::~CImageObjFileDialog() = default;

int CImageObjFileDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Filling the controls here and not in the constructor lets them show settings that the caller
// wrote in between. DoModal comes through here too.
int CImageObjFileDialog::exec()
{
    OnInitDialog();
    return QFileDialog::exec();
}

void CImageObjFileDialog::OnInitDialog()
{
    // The combo has no entry for clipNoPicture or for a number outside clipNone to clipStar, so
    // such a shape becomes clipNone. As m_nShape is the preview's own field, this changes the
    // preview as well.
    if (m_nShape == clipNoPicture || m_nShape < clipNone || m_nShape > clipStar)
        m_nShape = clipNone;
    m_nPoints = qBound(kMinDialogStarPoints, m_nPoints, kMaxDialogStarPoints);
    m_shape.pShape->clear();
    m_shape.pShape->addItems(ImageClipShapeNames());
    m_shape.pShape->setCurrentIndex(m_nShape);
    {
        // Without the blocker, setText would run OnPointsChanged in the middle of the filling. The
        // spin is therefore positioned by hand below.
        const QSignalBlocker quiet(m_shape.pPoints);
        m_shape.pPoints->setText(QString::number(m_nPoints));
    }
    SetSpinPosition(m_shape.pPoints, m_nPoints);
    m_pTrans->setChecked(m_bTrans);
    m_pKeepAspect->setChecked(m_bKeepAspect);
    m_pSwatch->m_color = m_crTrans;
    UpdateControls();
    m_pPreview->update();
}

void CImageObjFileDialog::UpdateControls()
{
    m_shape.EnableForShape(m_nShape);
    for (QWidget* w : {static_cast<QWidget*>(m_pSwatch), static_cast<QWidget*>(m_pColorLabel),
                       static_cast<QWidget*>(m_pPick)})
        w->setEnabled(m_bTrans);
}

// The setting is kept within 5 to 10 but the typed text is left alone, so a number can be typed
// digit by digit: on the way to 10, the text "1" gives 5 points, and "10" then gives 10. Text that
// is not numeric leaves the last setting in place.
void CImageObjFileDialog::OnPointsChanged()
{
    const QString text = m_shape.pPoints->text();
    if (!IsNumericText(text))
        return;
    m_nPoints = qBound(kMinDialogStarPoints, LeadingInt(text), kMaxDialogStarPoints);
    SetSpinPosition(m_shape.pPoints, m_nPoints);
    if (m_nShape == clipStar)
        m_pPreview->update();
}

void CImageObjFileDialog::OnSelChange(const QString& path)
{
    // A file that cannot be read leaves the preview as it was; the picture
    // keeps the type of its file.
    CImage loaded;
    if (path.isEmpty() || !loaded.LoadFile(path) || !m_pPreview->m_image.SetDib(loaded.GetDib()))
        return;
    m_pPreview->m_image.SetType(loaded.GetType());
    m_pPreview->update();
}

// Both ways of choosing a colour end here. The swatch holds its own copy of the colour and has to
// be set along with m_crTrans, while the preview reads m_crTrans itself.
void CImageObjFileDialog::TakeColor(COLORREF color)
{
    m_crTrans = color;
    m_pSwatch->m_color = color;
    m_pSwatch->update();
    m_pPreview->update();
}

void CImageObjFileDialog::OnColorClicked()
{
    COLORREF color = m_crTrans;
    if (RunColorDialog(&color, this))
        TakeColor(color);
}

void CImageObjFileDialog::OnPickFromPicture()
{
    // Picking needs a picture to pick from, so without one the button does nothing.
    CImage* picture = m_pPreview->GetImage();
    if (!picture)
        return;
    CTransColorDlg dlg(picture, this);
    dlg.m_crColor = m_crTrans;
    if (dlg.DoModal() == IDOK)
        TakeColor(dlg.m_crColor);
}

void CImageObjFileDialog::accept()
{
    // The points edit must hold 5 to 10 whatever the shape.
    int points = m_nPoints;
    // The check works on a copy, so m_nPoints changes only when it succeeds. Returning before
    // QFileDialog::accept() keeps the dialog open.
    if (!ExchangeIntField(this, m_shape.pPoints, kMinDialogStarPoints, kMaxDialogStarPoints, &points))
        return;
    m_nPoints = points;
    QFileDialog::accept();
}

int CImageObjFileDialog::GetFilterIndex() const
{
    // indexOf counts from 0 and gives -1 when the filter is not in the list, so the result is 0 in
    // that case.
    return int(nameFilters().indexOf(selectedNameFilter())) + 1;
}

void CImageObjFileDialog::SetFilterIndex(int nIndex)
{
    // The index counts from 1: with three filters, 3 selects the entry at position 2, while 0 and
    // 4 fall outside the list and select the first one.
    const QStringList filters = nameFilters();
    if (!filters.isEmpty())
        selectNameFilter(filters.value(nIndex - 1, filters.first()));
}

QString CImageObjFileDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
