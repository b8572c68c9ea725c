/*
 * Lets the user set the grid's spacing, colour and position, place a new guide, and choose the
 * unit of measure. The grid and guide dialogs move values between members and controls through
 * UpdateData, which runs DoDataExchange with FALSE to fill the controls and with TRUE to read and
 * check them. The unit dialog works on its list directly. Grid spacings come in as pixels, are
 * edited in the unit and are turned back into pixels on OK.
 */
#include "view/griddlgs.h"
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include "objects/units.h"
#include "platform/colorstatic.h"
#include "platform/ctrlid.h"
#include "platform/msgbox.h"
#include "resources/resource.h"

namespace {

// accept and reject are virtual, so connecting the base class functions still runs a dialog's own
// accept with its checks.
QDialogButtonBox* okCancel(QDialog* dlg)
{
    auto* box = new QDialogButtonBox(dlg);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

// Shown with "%.5f" and read back, so the value holds at most five decimals.
double fiveDecimals(double v)
{
    return QString::asprintf("%.5f", v).toDouble();
}

}  // namespace

// The code is the index into the table, and a code outside 0 to 4 gives an empty string. CUnitDlg
// lists the names in this order and takes the row as the code, so a new unit must extend the
// table, this bound and the limits there.
QString UnitName(int nUnit)
{
    static const char16_t* names[] = {u"ﾐﾘﾒｰﾄﾙ", u"ｲﾝﾁ", u"ﾎﾟｲﾝﾄ", u"ｾﾝﾁﾒｰﾄﾙ", u"ﾋﾟｸｾﾙ"};
    return nUnit >= 0 && nUnit < 5 ? QString::fromUtf16(names[nUnit]) : QString();
}

// ---------------------------------------------------------------- grid

CGridDlg::CGridDlg(int nUnit, double dPitchX, double dPitchY, COLORREF crGrid, QWidget* pParent, int nDpiX, int nDpiY)
    : QDialog(pParent), m_dPitchX(dPitchX), m_dPitchY(dPitchY), m_crGrid(crGrid), m_nUnit(nUnit),
      m_nDpiX(nDpiX > 0 ? nDpiX : 96), m_nDpiY(nDpiY > 0 ? nDpiY : 96)
{
    setObjectName(QStringLiteral("245"));
    setWindowTitle(QStringLiteral("ｸﾞﾘｯﾄﾞ設定"));
    // Held exactly as the field will show it: 10 pixels at 96 dpi become 2.64583 mm, not
    // 2.6458333.
    m_dUnitPitchX = fiveDecimals(PixelsToUnit(nUnit, m_nDpiX, dPitchX));
    m_dUnitPitchY = fiveDecimals(PixelsToUnit(nUnit, m_nDpiY, dPitchY));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("X-方向間隔 : "), this), 0, 0);
    m_editX = WithCtrlId(new CPlainNumEdit(this), 1008);
    grid->addWidget(m_editX, 0, 1);
    grid->addWidget(WithCtrlId(new QLabel(UnitName(nUnit), this), 1246), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y-方向間隔 : "), this), 1, 0);
    m_editY = WithCtrlId(new CPlainNumEdit(this), 1009);
    grid->addWidget(m_editY, 1, 1);
    grid->addWidget(WithCtrlId(new QLabel(UnitName(nUnit), this), 1108), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ｸﾞﾘｯﾄﾞの色 : "), this), 2, 0);
    m_swatch = WithCtrlId(new CColorStatic(this), 1262);
    // The swatch keeps its own copy of the colour, so both copies have to change together.
    m_swatch->m_color = m_crGrid;
    m_swatch->m_onClicked = [this] {
        QColor c = QColorDialog::getColor(QColor(GetRValue(m_crGrid), GetGValue(m_crGrid), GetBValue(m_crGrid)), this);
        if (c.isValid()) {
            m_crGrid = RGB(c.red(), c.green(), c.blue());
            m_swatch->m_color = m_crGrid;
            m_swatch->update();
        }
    };
    grid->addWidget(m_swatch, 2, 1);
    auto* pos = new QGroupBox(QStringLiteral("ｸﾞﾘｯﾄﾞの表示位置"), this);
    auto* pl = new QVBoxLayout(pos);
    // The order of the buttons is the meaning of m_nGridPosition: the first is 0, in front, the
    // second 1, behind.
    m_position = {WithCtrlId(new QRadioButton(QStringLiteral("最前面"), pos), 1045),
                  WithCtrlId(new QRadioButton(QStringLiteral("最背面"), pos), 1050)};
    for (QAbstractButton* b : m_position)
        pl->addWidget(b);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(pos);
    box->addWidget(okCancel(this));
    // Comes last because the exchange touches the fields and buttons created above.
    UpdateData(this, FALSE);
}

void CGridDlg::DoDataExchange(CDataExchange* pDX)
{
    // Each range check directly follows the transfer of its own field, as MFC expects, so that a
    // failure refers to that field. The limits apply to the number in the unit, not to pixels.
    DDX_Text(pDX, m_editY, m_dUnitPitchY);
    DDV_MinMaxDouble(pDX, m_dUnitPitchY, 0, 9999);
    DDX_Text(pDX, m_editX, m_dUnitPitchX);
    DDV_MinMaxDouble(pDX, m_dUnitPitchX, 0, 9999);
    DDX_Radio(pDX, m_position, m_nGridPosition);
}

void CGridDlg::accept()
{
    if (!UpdateData(this, TRUE))
        return;
    // A number can pass the range check and still be too small, such as 0.00001 mm, so the spacing
    // is tested again in pixels and the field is selected for correction.
    const double x = UnitToPixels(m_nUnit, m_nDpiX, m_dUnitPitchX);
    if (x < 1.0) {
        AfxMessageBox(IDS_BAD_RANGE, MB_OK);
        m_editX->setFocus();
        m_editX->selectAll();
        return;
    }
    const double y = UnitToPixels(m_nUnit, m_nDpiY, m_dUnitPitchY);
    if (y < 1.0) {
        AfxMessageBox(IDS_BAD_RANGE, MB_OK);
        m_editY->setFocus();
        m_editY->selectAll();
        return;
    }
    // Stored only after both directions have passed, so a refused Y leaves the earlier X result in
    // place too.
    m_dPitchX = x;
    m_dPitchY = y;
    QDialog::accept();
}

// ---------------------------------------------------------------- new guide

CNewGuideDlg::CNewGuideDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("1074"));
    setWindowTitle(QStringLiteral("新規ｶﾞｲﾄﾞの作成"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("位置 : "), this), 0, 0);
    m_edit = WithCtrlId(new CPlainNumEdit(this), 1425);
    grid->addWidget(m_edit, 0, 1);
    m_unitLabel = WithCtrlId(new QLabel(this), 1246);
    grid->addWidget(m_unitLabel, 0, 2);
    auto* group = new QGroupBox(QStringLiteral("ｶﾞｲﾄﾞの向き"), this);
    auto* gl = new QVBoxLayout(group);
    m_orientation = {WithCtrlId(new QRadioButton(QStringLiteral("水平"), group), 1411),
                     WithCtrlId(new QRadioButton(QStringLiteral("垂直"), group), 1412)};
    for (QAbstractButton* b : m_orientation)
        gl->addWidget(b);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(group);
    box->addWidget(okCancel(this));
}

void CNewGuideDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_edit, m_dPosition);
    DDV_MinMaxDouble(pDX, m_dPosition, 0, 9999);
    DDX_Radio(pDX, m_orientation, m_nOrientation);
    if (!pDX->m_bSaveAndValidate)
        m_unitLabel->setText(m_strUnit);
}

// The caller sets the members before this call. Auto-exclusion is switched off while the buttons
// are cleared because Qt keeps the checked button of an exclusive group checked; with
// m_nOrientation at -1 both then stay clear.
int CNewGuideDlg::DoModal()
{
    m_strUnit = UnitName(m_nUnit);
    // The radio group starts with no button set until the caller sets one.
    for (QAbstractButton* b : m_orientation)
        b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
    UpdateData(this, FALSE);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CNewGuideDlg::accept()
{
    if (UpdateData(this, TRUE))
        QDialog::accept();
}

// ---------------------------------------------------------------- unit

CUnitDlg::CUnitDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("264"));
    setWindowTitle(QStringLiteral("単位設定"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("使用可能な単位"), this));
    m_list = WithCtrlId(new QListWidget(this), 1343);
    box->addWidget(m_list);
    box->addWidget(okCancel(this));
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

int CUnitDlg::DoModal()
{
    m_list->clear();
    for (int u = 0; u < 5; ++u)
        m_list->addItem(UnitName(u));
    // The initial -1 or an unknown code selects the first row.
    if (m_nUnit < 0 || m_nUnit > 4)
        m_nUnit = 0;
    m_list->setCurrentRow(m_nUnit);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CUnitDlg::accept()
{
    // The rows were added in code order, so the row number is the unit code.
    m_nUnit = m_list->currentRow();
    QDialog::accept();
}
