/*
 * Builds small fixed-size table dialogs from dialog-unit coordinates: two that ask for a pair of
 * integers and two that show progress. The shared base measures the font once in its constructor,
 * and every later placement scales by that result. The input dialogs copy their members into the
 * edits when shown and copy them back in accept, once both numbers pass. The progress dialogs are
 * driven by the working code, which calls SetRange and then SetPos repeatedly; SetPos shows the
 * window and pumps events, and a cancel request just sets a flag.
 */
#include "table/tabledlgs.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QProgressBar>
#include <QPushButton>
#include "platform/msgbox.h"
#include "platform/propsheet.h"
#include "platform/stringtable.h"

namespace {


// One timer serves all progress dialogs, so the pause between event passes carries over from one
// dialog to the next. It is invalid until SetPos first starts it.
QElapsedTimer& sinceEvents()
{
    static QElapsedTimer t;
    return t;
}

}  // namespace

CTableDialog::CTableDialog(QWidget* parent, UINT id, const QString& caption, int cx, int cy) : QDialog(parent)
{
    setObjectName(QString::number(id));
    setWindowTitle(caption);
    // Dialog units: a quarter of the font's average character width, an
    // eighth of its height.
    const QFontMetrics fm(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it. An advance of 365 gives 14, then 15 / 2 = 7.
    m_baseX = std::max(1, (fm.horizontalAdvance(letters) / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
    setFixedSize(MapDialogRect(0, 0, cx, cy).size());
}

QRect CTableDialog::MapDialogRect(int x, int y, int cx, int cy) const
{
    // Multiply before dividing, as the division truncates: with m_baseX 7, x = 15 becomes 105 / 4
    // = 26 pixels.
    return QRect(x * m_baseX / 4, y * m_baseY / 8, cx * m_baseX / 4, cy * m_baseY / 8);
}

QLineEdit* CTableDialog::AddEdit(UINT id, int x, int y, int cx, int cy)
{
    auto* edit = new CPlainNumEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(MapDialogRect(x, y, cx, cy));
    return edit;
}

void CTableDialog::AddLabel(const QString& text, int x, int y, int cx, int cy)
{
    auto* label = new QLabel(text, this);
    label->setGeometry(MapDialogRect(x, y, cx, cy));
}

void CTableDialog::AddButtons(int okX, int cancelX, int y, int cx, int cy)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(MapDialogRect(okX, y, cx, cy));
    ok->setDefault(true);
    // accept is virtual, so the click reaches the derived dialog's range checks first.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(MapDialogRect(cancelX, y, cx, cy));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

BOOL CTableDialog::ExchangeInt(QLineEdit* edit, int lo, int hi, int* value)
{
    return ExchangeIntField(this, edit, lo, hi, value);
}

// ---------------------------------------------------------------- new table data

CNewDataDlg::CNewDataDlg(QWidget* parent) : CTableDialog(parent, 135, QStringLiteral("新規ﾃﾞｰﾀ"), 146, 66)
{
    AddLabel(QStringLiteral("行数 "), 15, 16, 18, 8);
    m_editRows = AddEdit(1010, 36, 14, 27, 12);
    AddLabel(QStringLiteral("列数 "), 79, 16, 18, 8);
    m_editCols = AddEdit(1009, 100, 14, 27, 12);
    AddButtons(21, 85, 39, 42, 12);
    setTabOrder(m_editRows, m_editCols);
}

void CNewDataDlg::showEvent(QShowEvent* event)
{
    // Each show reloads the members, so text left from a cancelled entry is dropped.
    m_editCols->setText(QString::number(m_nCols));
    m_editRows->setText(QString::number(m_nRows));
    CTableDialog::showEvent(event);
    m_editRows->setFocus();
    m_editRows->selectAll();
}

void CNewDataDlg::accept()
{
    // Below the table's own limits (259 x 65535): a new table fits a
    // workbook's 256 columns.
    int cols = 0, rows = 0;
    // Columns are checked first, and a failure skips the rows. Reading into locals keeps both
    // members unchanged unless both values pass; returning early leaves the dialog open.
    if (!ExchangeInt(m_editCols, 1, 256, &cols) || !ExchangeInt(m_editRows, 1, 65000, &rows))
        return;
    m_nCols = cols;
    m_nRows = rows;
    CTableDialog::accept();
}

// ---------------------------------------------------------------- cell size

CCellSizeDlg::CCellSizeDlg(QWidget* parent) : CTableDialog(parent, 136, QStringLiteral("ｾﾙｻｲｽﾞの手動調整"), 170, 68)
{
    AddLabel(QStringLiteral("幅"), 12, 16, 12, 8);
    m_editWidth = AddEdit(1012, 26, 14, 30, 12);
    AddLabel(QStringLiteral("ﾋﾟｸｾﾙ"), 58, 16, 22, 8);
    AddLabel(QStringLiteral("高さ "), 88, 16, 18, 8);
    m_editHeight = AddEdit(1011, 108, 14, 30, 12);
    AddLabel(QStringLiteral("ﾋﾟｸｾﾙ"), 140, 16, 22, 8);
    AddButtons(30, 98, 42, 42, 14);
    setTabOrder(m_editWidth, m_editHeight);
}

void CCellSizeDlg::showEvent(QShowEvent* event)
{
    m_editHeight->setText(QString::number(m_nHeight));
    m_editWidth->setText(QString::number(m_nWidth));
    CTableDialog::showEvent(event);
}

void CCellSizeDlg::accept()
{
    int height = 0, width = 0;
    // Same pattern as CNewDataDlg::accept, with height checked before width and both limited to 1
    // to 100.
    if (!ExchangeInt(m_editHeight, 1, 100, &height) || !ExchangeInt(m_editWidth, 1, 100, &width))
        return;
    m_nHeight = height;
    m_nWidth = width;
    CTableDialog::accept();
}

// ---------------------------------------------------------------- progress

CTableProgressDlg::CTableProgressDlg(QWidget* parent, UINT id, const QString& caption, int cx, int cy, UINT barId,
                                     QRect bar)
    : CTableDialog(parent, id, caption, cx, cy)
{
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(barId));
    m_progress->setTextVisible(false);
    m_progress->setGeometry(MapDialogRect(bar.x(), bar.y(), bar.width(), bar.height()));
    // The rest of the window takes no input while the work runs between the
    // events that SetPos lets through.
    setWindowModality(Qt::ApplicationModal);
    m_keyboard.Remember();
}

CTableProgressDlg::~CTableProgressDlg()
{
    // Hide first, so the window is already gone when the keyboard state remembered in the
    // constructor is restored.
    hide();
    m_keyboard.Restore();
}

void CTableProgressDlg::SetRange(int lo, int hi)
{
    m_progress->setRange(lo, hi);
}

void CTableProgressDlg::SetPos(int pos)
{
    m_progress->setValue(pos);
    // A few times a second at most: the work goes on between them.
    QElapsedTimer& t = sinceEvents();
    // isValid must come first, because elapsed means nothing on an unstarted timer. A hidden
    // dialog is shown at once, whatever the timer says. Once visible, with passes taking no time,
    // calls at 0, 10, 20 and 35 ms pump events at 0 and 35.
    if (!t.isValid() || t.elapsed() >= 30 || !isVisible()) {
        if (!isVisible())
            show();
        QCoreApplication::processEvents();
        // Restarted after the events, so time spent handling them doesn't count towards the 30 ms.
        t.start();
    }
}

void CTableProgressDlg::reject()
{
    // The base reject is not called, so the window stays up. This runs inside SetPos's event pass,
    // so the flag can change during that call.
    m_bCancelled = TRUE;
}

void CTableProgressDlg::closeEvent(QCloseEvent* event)
{
    // The owner destroys the window when the work has stopped.
    m_bCancelled = TRUE;
    event->ignore();
}

CTableLoadProgressDlg::CTableLoadProgressDlg(QWidget* parent)
    : CTableProgressDlg(parent, 216, QStringLiteral("表ﾃﾞｰﾀを読み込み中。。。"), 193, 56, 1103, QRect(7, 10, 179, 16))
{
    // No system menu: the button (and Escape) stop the load.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(MapDialogRect(75, 34, 42, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Has no button of its own; Escape or closing the window still sets the cancel flag through the
// base class.
CCellFitProgressDlg::CCellFitProgressDlg(QWidget* parent)
    : CTableProgressDlg(parent, 239, QStringLiteral("ｾﾙのｻｲｽﾞを自動調整しています。"), 187, 39, 1160,
                        QRect(7, 12, 173, 16))
{
}
