/*
 * Builds the printer setup dialog and turns what is chosen in it into the program's current
 * printer settings. The constructor lays out the controls, selects the current printer and fills
 * the paper list for it; a later change of printer fills the list again. m_codes holds the paper
 * codes in the order of the paper combo's rows, so a row number gives its code. The choices live
 * in the controls until accept hands them to SelectPrinter, and cancelling drops them.
 */
#include "platform/printsetupdlg.h"
#include <QComboBox>
#include <algorithm>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include "platform/ctrlid.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"

CPrintSetupDialog::CPrintSetupDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
    auto* top = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("ﾌﾟﾘﾝﾀ"), this);
    auto* pg = new QGridLayout(printerBox);
    m_printer = WithCtrlId(new QComboBox(printerBox), IDC_PRINTSETUP_PRINTER);
    m_printer->addItems(QPrinterInfo::availablePrinterNames());
    auto* nameLabel = new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀ名(&N):"), printerBox);
    nameLabel->setBuddy(m_printer);
    auto* properties = WithCtrlId(new QPushButton(QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ(&P)..."), printerBox), IDC_PRINTSETUP_PROPERTIES);
    m_status = WithCtrlId(new QLabel(printerBox), IDC_PRINTSETUP_STATUS);
    pg->addWidget(nameLabel, 0, 0);
    pg->addWidget(m_printer, 0, 1);
    pg->addWidget(properties, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("場所:"), printerBox), 1, 0);
    pg->addWidget(m_status, 1, 1, 1, 2);
    top->addWidget(printerBox);

    auto* lower = new QHBoxLayout;
    auto* paperBox = new QGroupBox(QStringLiteral("用紙"), this);
    auto* ag = new QGridLayout(paperBox);
    m_paper = WithCtrlId(new QComboBox(paperBox), IDC_PRINTSETUP_PAPER);
    m_source = WithCtrlId(new QComboBox(paperBox), IDC_PRINTSETUP_SOURCE);
    auto* sizeLabel = new QLabel(QStringLiteral("ｻｲｽﾞ(&Z):"), paperBox);
    sizeLabel->setBuddy(m_paper);
    auto* sourceLabel = new QLabel(QStringLiteral("給紙方法(&S):"), paperBox);
    sourceLabel->setBuddy(m_source);
    ag->addWidget(sizeLabel, 0, 0);
    ag->addWidget(m_paper, 0, 1);
    ag->addWidget(sourceLabel, 1, 0);
    ag->addWidget(m_source, 1, 1);
    lower->addWidget(paperBox, 1);
    auto* orientBox = new QGroupBox(QStringLiteral("印刷の向き"), this);
    auto* og = new QVBoxLayout(orientBox);
    m_portrait = WithCtrlId(new QRadioButton(QStringLiteral("縦(&O)"), orientBox), IDC_PRINTSETUP_PORTRAIT);
    m_landscape = WithCtrlId(new QRadioButton(QStringLiteral("横(&A)"), orientBox), IDC_PRINTSETUP_LANDSCAPE);
    og->addWidget(m_portrait);
    og->addWidget(m_landscape);
    lower->addWidget(orientBox);
    top->addLayout(lower);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    WithCtrlId(buttons->button(QDialogButtonBox::Ok), IDOK)->setText(QStringLiteral("OK"));
    WithCtrlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);

    PrinterDeviceDefaults dm;
    const bool known = GetPrinterDeviceDefaults(&dm);
    QString current;
    GetDefaultPrinterName(current);
    // findText gives -1 when the current printer is not in the list, and the first row is then
    // taken; an empty list leaves the combo without a selection.
    const int at = m_printer->findText(current);
    m_printer->setCurrentIndex(at >= 0 ? at : 0);
    FillPrinter(m_printer->currentText(), known ? dm.nPaperSize : short(DMPAPER_A4));
    (known && dm.nOrientation == DMORIENT_LANDSCAPE ? m_landscape : m_portrait)->setChecked(true);
    // Connected after the first fill, as the index set above could otherwise run FillPrinter with
    // SelectedPaper reading a still empty m_codes. SelectedPaper is evaluated before the lists are
    // replaced, so the chosen paper carries over to the new printer.
    connect(m_printer, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        FillPrinter(name, SelectedPaper());
    });
    connect(properties, &QPushButton::clicked, this, [this] { OnProperties(); });
}

// Finds the paper by its code, since its row can differ between printers: A4, code 9, may be row 4
// on one and row 0 on the next. A paper the printer lacks gives way to the printer's default size,
// and failing that to the first row.
void CPrintSetupDialog::FillPrinter(const QString& printer, short paper)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    m_status->setText(info.isNull() ? QString() : info.location().isEmpty() ? info.description() : info.location());
    QStringList names;
    GetPaperList(printer, QString(), &names, &m_codes);
    m_paper->clear();
    m_paper->addItems(names);
    int index = int(m_codes.indexOf(WORD(paper)));
    if (index < 0)
        index = int(m_codes.indexOf(WORD(PageSizeToPaperCode(info.defaultPageSize()))));
    m_paper->setCurrentIndex(std::max(index, 0));
    // CUPS chooses the tray from the printer's own settings (the properties).
    m_source->clear();
    m_source->addItem(QStringLiteral("自動選択"));
}

QString CPrintSetupDialog::SelectedPrinter() const
{
    return m_printer->currentText();
}

short CPrintSetupDialog::SelectedPaper() const
{
    // An empty paper list leaves the index at -1, which must not reach m_codes; A4 is given
    // instead.
    const int i = m_paper->currentIndex();
    return i >= 0 && i < m_codes.size() ? short(m_codes[i]) : short(DMPAPER_A4);
}

short CPrintSetupDialog::SelectedOrientation() const
{
    return m_landscape->isChecked() ? short(DMORIENT_LANDSCAPE) : short(DMORIENT_PORTRAIT);
}

// Works on a temporary QPrinter and copies an accepted result into the controls, so it becomes
// current only through this dialog's own OK.
void CPrintSetupDialog::OnProperties()
{
    // The printer's own page settings, starting from the choices made here.
    QPrinter printer;
    printer.setPrinterName(SelectedPrinter());
    const QPageSize::PageSizeId id = PaperCodeToPageSize(SelectedPaper());
    if (id != QPageSize::Custom)
        printer.setPageSize(QPageSize(id));
    printer.setPageOrientation(m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPageSetupDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int code = PageSizeToPaperCode(printer.pageLayout().pageSize());
    // A size without a paper code or outside the list leaves the paper choice as it was; the
    // orientation is still taken over.
    const int index = int(m_codes.indexOf(WORD(code)));
    if (index >= 0)
        m_paper->setCurrentIndex(index);
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
}

void CPrintSetupDialog::accept()
{
    // The name is empty when no printer is listed: the settings then stay as they were, and the
    // dialog still closes as accepted.
    if (!SelectedPrinter().isEmpty())
        SelectPrinter(SelectedPrinter(), SelectedPaper(), SelectedOrientation());
    QDialog::accept();
}
