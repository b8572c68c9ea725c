/*
 * Edits a table's print settings, previews its pages and prints them. The property pages work on
 * copies of the settings or in their own controls and write back to the CTable in StoreToTable.
 * Print and preview take the same path: fillSheet copies cells and sizes to a separate
 * SpreadSheet, ApplyTablePrintSettings adds options and breaks, SelectPrinter sets paper and
 * orientation, a QPrinter is made from those defaults, and applyLayoutSettings adds margins and
 * page order. The sheet knows its printer just as an address in printerDc, so that number has to
 * be cleared or replaced before the QPrinter goes.
 */
#include "table/tableprint.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include "platform/numberedit.h"
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include "components/grid/spreadpreview.h"
#include "components/grid/spreadsheet.h"
#include "platform/ctrlid.h"
#include "platform/fullwidth.h"
#include "platform/msgbox.h"
#include "platform/printutil.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/table.h"

namespace {

// Holds the one hook shared by all CTablePrinting objects. It is empty until SetDialogHook fills
// it; once set, TablePrint calls it in place of showing the print dialog and takes its return
// value as the dialog's result.
CTablePrinting::DialogHook& dialogHook()
{
    static CTablePrinting::DialogHook hook;
    return hook;
}

// The pictures of the orientations and page orders, drawn in code.
QPixmap pagePicture(int kind)
{
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    auto sheet = [&](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        // Text lines every 4 pixels, clear of the edges. The portrait sheet runs from 4 to 38 and
        // gets seven lines, at 9 to 33; a small page from 4 to 20 gets two, at 9 and 13.
        for (double y = r.top() + 5; y < r.bottom() - 3; y += 4)
            p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
        // Black again for the next outline; without this the second to fourth of the four small
        // pages would get grey borders.
        p.setPen(QPen(Qt::black, 1));
    };
    switch (kind) {
    case 252: sheet(QRectF(10, 4, 24, 34)); break;  // portrait
    case 253: sheet(QRectF(4, 10, 34, 24)); break;  // landscape
    default: {
        // Four pages numbered in the order shown by the arrow.
        QRectF cells[4] = {{4, 4, 16, 16}, {24, 4, 16, 16}, {4, 24, 16, 16}, {24, 24, 16, 16}};
        for (const QRectF& r : cells)
            sheet(r);
        p.setPen(QPen(QColor(200, 0, 0), 2));
        if (kind == 276)  // across, then down
            p.drawPolyline(QPolygonF({{12, 12}, {32, 12}, {12, 32}, {32, 32}}));
        else  // down, then across (also the automatic order)
            p.drawPolyline(QPolygonF({{12, 12}, {12, 32}, {32, 12}, {32, 32}}));
    }
    }
    return pm;
}

QLabel* picture(QWidget* parent, int id, int bitmap)
{
    auto* l = WithCtrlId(new QLabel(parent), id);
    l->setPixmap(pagePicture(bitmap));
    // Hidden at first, because the pictures of a group share one grid cell; ShowPictures reveals
    // the one that belongs to the chosen button.
    l->hide();
    return l;
}

// The number at the start of a text; 0 when there is none.
int leadingNumber(const QString& t)
{
    // "12abc" gives 12, " -3" gives -3, and "abc" or a lone sign gives 0. The caller, addBreak,
    // refuses 0 as out of range, so no separate error value is needed.
    QString s = t.trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    int start = i;
    // isDigit also accepts digits of other scripts and full-width ones; the bound of 128 ends the
    // number at the first of these.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i == start)
        return 0;
    bool ok = false;
    // A run of digits too long for 64 bits fails here and counts as no number.
    long long v = s.left(i).toLongLong(&ok);
    if (!ok)
        return 0;
    // Brought into range before the narrowing to int, so that 20000000000 becomes 1000000 and does
    // not wrap round to a number that might look valid.
    return int(std::clamp<long long>(v, -1000000, 1000000));
}

QString format1(UINT id, int n)
{
    // The resource text is itself the format string, so it has to contain exactly one integer
    // placeholder.
    return QString::asprintf(LoadResString(id).toUtf8().constData(), n);
}

QString format2(UINT id, int a, int b)
{
    // Here the resource text needs two integer placeholders, filled in the order a, b.
    return QString::asprintf(LoadResString(id).toUtf8().constData(), a, b);
}

}  // namespace

// Millimetres to twips, with the fraction of a millimetre dropped first and the fraction of a twip
// after: 25.4 becomes 25, and 25 * 56.692913 = 1417.3 gives 1417, not the 1440 of a full inch. NaN
// and infinity give 0, as they have no int value.
int TableMarginTwips(double mm)
{
    const float factor = 56.692913f;  // 1440 / 25.4 in single precision
    double whole = std::trunc(mm);
    if (!std::isfinite(whole))
        return 0;
    // With this limit the product stays near 5.67 million at most, well inside an int.
    whole = std::clamp(whole, -100000.0, 100000.0);
    return int(std::trunc(whole * double(factor)));
}

// ---------------------------------------------------------------- page setup

CLBPageSetupPage::CLBPageSetupPage() : CPropertyPage(273, QStringLiteral("ﾍﾟｰｼﾞ設定")) {}

BOOL CLBPageSetupPage::OnInitDialog()
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("ﾍﾟｰｼﾞ様式を指定ししてください "), this));
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀ :"), this), 0, 0);
    m_printerLabel = WithCtrlId(new QLabel(this), 1435);
    top->addWidget(m_printerLabel, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("用紙 :"), this), 1, 0);
    m_paperCombo = WithCtrlId(new QComboBox(this), 1034);
    top->addWidget(m_paperCombo, 1, 1);
    box->addLayout(top);

    auto* row = new QHBoxLayout;
    auto* orient = new QGroupBox(QStringLiteral(" 用紙方向 "), this);
    auto* og = new QGridLayout(orient);
    m_orientation = {WithCtrlId(new QRadioButton(QStringLiteral("縦"), orient), 1360),
                     WithCtrlId(new QRadioButton(QStringLiteral("横"), orient), 1046)};
    og->addWidget(m_orientation[0], 0, 0);
    og->addWidget(m_orientation[1], 1, 0);
    m_orientPics[0] = picture(orient, 1364, 252);
    m_orientPics[1] = picture(orient, 1366, 253);
    og->addWidget(m_orientPics[0], 0, 1, 2, 1);
    og->addWidget(m_orientPics[1], 0, 1, 2, 1);
    row->addWidget(orient);

    auto* margins = new QGroupBox(QStringLiteral(" 余白 (単位：mm）"), this);
    auto* mg = new QGridLayout(margins);
    const char16_t* labels[4] = {u"上 : ", u"下 : ", u"左 : ", u"右 : "};
    // The order top, bottom, left, right is also that of the margins in DoDataExchange and has to
    // change with it. Two fields go in a row: the right margin, i = 3, has its label in row 1,
    // column 2 and its field in column 3.
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = WithCtrlId(new CPlainNumEdit(margins), 1106 + i);
        mg->addWidget(new QLabel(QString::fromUtf16(labels[i]), margins), i / 2, (i % 2) * 2);
        mg->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    row->addWidget(margins);
    box->addLayout(row);

    auto* order = new QGroupBox(QStringLiteral(" ﾍﾟｰｼﾞ方向 "), this);
    auto* pg = new QGridLayout(order);
    // A button's place in this list is the value exchanged with m_nPageOrder: 0 automatic, 1 down,
    // 2 across. The first button is hidden but has to stay, or the other two would each move down
    // by one.
    m_order = {WithCtrlId(new QRadioButton(QStringLiteral("自動"), order), 1361),
               WithCtrlId(new QRadioButton(QStringLiteral("下方向"), order), 1362),
               WithCtrlId(new QRadioButton(QStringLiteral("横方向"), order), 1363)};
    // The automatic order is not offered.
    m_order[0]->hide();
    m_order[0]->setEnabled(false);
    for (int i = 0; i < 3; ++i)
        pg->addWidget(m_order[size_t(i)], i, 0);
    m_orderPics[0] = picture(order, 1365, 274);
    m_orderPics[1] = picture(order, 1367, 275);
    m_orderPics[2] = picture(order, 1368, 276);
    for (QLabel* l : m_orderPics)
        pg->addWidget(l, 0, 1, 3, 1);
    box->addWidget(order);
    box->addStretch();

    for (QAbstractButton* b : m_orientation)
        connect(b, &QAbstractButton::clicked, this, [this] {
            // ShowPictures reads the members, not the buttons, so the page is read in first. If a
            // field is refused, the pictures stay as they are.
            if (UpdateData(TRUE))
                ShowPictures();
        });
    for (QAbstractButton* b : m_order)
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (UpdateData(TRUE))
                ShowPictures();
        });

    // The controls are built anew on each run, but the members outlive them. The table is read on
    // the first run alone, so values set on the page are still there when the sheet is shown
    // again.
    if (!m_bInitDone) {
        m_bInitDone = true;
        LoadFromTable();
    } else {
        // Shown again in a later run: the lists as they were.
        m_paperCombo->addItems(m_paperNames);
    }
    // The paper is chosen by its index, so the combo box must have its entries before the members
    // go out to the controls.
    UpdateData(FALSE);
    ShowPictures();
    return TRUE;
}

void CLBPageSetupPage::DoDataExchange(CDataExchange* pDX)
{
    // The printer's name goes out to the label and is not read back, as nothing on the page can
    // change it.
    if (!pDX->m_bSaveAndValidate)
        m_printerLabel->setText(m_strPrinter.isEmpty() ? LoadResString(IDS_PDF_OUTPUT_PRINTER) : m_strPrinter);
    DDX_CBIndex(pDX, m_paperCombo, m_nPaper);
    DDX_Radio(pDX, m_orientation, m_nOrientation);
    DDX_Text(pDX, m_margins[0], m_dMarginTop);
    DDX_Text(pDX, m_margins[1], m_dMarginBottom);
    DDX_Text(pDX, m_margins[2], m_dMarginLeft);
    DDX_Text(pDX, m_margins[3], m_dMarginRight);
    DDX_Radio(pDX, m_order, m_nPageOrder);
}

void CLBPageSetupPage::LoadFromTable()
{
    // The printer and its port come first, since FillPaperList asks for the papers of exactly that
    // pair.
    PrinterDeviceDefaults dm;
    if (GetPrinterDeviceDefaults(&dm)) {
        m_strPrinter = dm.strDeviceName;
        QStringList names, ports;
        GetPrinterList(names, ports);
        for (int i = 0; i < names.size(); ++i)
            if (names[i] == m_strPrinter) {
                m_strPort = ports.value(i);
                break;
            }
    }
    FillPaperList();
    // -1, nothing selected, remains when there are no papers. With papers but no match for the
    // table's code the first one is selected, and StoreToTable then gives the table that paper's
    // code.
    m_nPaper = -1;
    if (!m_paperCodes.isEmpty()) {
        m_nPaper = 0;
        // Both codes are cut to short, so one above 32767 matches whether it is held signed or
        // unsigned: 40000 and -25536 compare equal.
        for (int i = 0; i < m_paperCodes.size(); ++i)
            if (short(m_paperCodes[i]) == short(m_pTable->m_nPaperSize)) {
                m_nPaper = i;
                break;
            }
    }
    m_dMarginTop = m_pTable->m_dMarginTop;
    m_dMarginBottom = m_pTable->m_dMarginBottom;
    m_dMarginLeft = m_pTable->m_dMarginLeft;
    m_dMarginRight = m_pTable->m_dMarginRight;
    m_nPageOrder = m_pTable->m_nPageOrder;
    // The table counts orientations from 1 (portrait 1, landscape 2), the radio buttons from 0;
    // StoreToTable adds the 1 again.
    m_nOrientation = m_pTable->m_nOrientation - 1;
}

void CLBPageSetupPage::FillPaperList()
{
    // Names and codes run in parallel: the index chosen in the combo box is also the index into
    // m_paperCodes. Both are emptied together, so without papers no old code can be picked.
    m_paperNames.clear();
    m_paperCodes.clear();
    // The lists can be filled before the page has its controls; OnInitDialog adds the names to a
    // combo box built later.
    if (m_paperCombo)
        m_paperCombo->clear();
    // The printer with no name is the PDF file output (no queue installed).
    const int n = m_strPrinter.isEmpty() ? GetPdfPaperList(&m_paperNames, &m_paperCodes)
                                         : GetPaperList(m_strPrinter, m_strPort, &m_paperNames, &m_paperCodes);
    if (n <= 0)
        return;
    if (m_paperCombo)
        m_paperCombo->addItems(m_paperNames);
}

void CLBPageSetupPage::ShowPictures()
{
    // Exactly one picture of a group shows for a valid index; a value outside the buttons' range
    // shows none.
    for (int i = 0; i < 2; ++i)
        m_orientPics[i]->setVisible(i == m_nOrientation);
    for (int i = 0; i < 3; ++i)
        m_orderPics[i]->setVisible(i == m_nPageOrder);
}

void CLBPageSetupPage::StoreToTable()
{
    // With no paper at all nothing is selected and no paper code is given.
    if (m_nPaper >= 0 && m_nPaper < m_paperCodes.size())
        m_pTable->m_nPaperSize = m_paperCodes[m_nPaper];
    double w = 0, h = 0;
    // Without a printer the margins cannot be checked against a paper.
    if (GetPaperSizeInches(&w, &h)) {
        // The paper size comes in inches while margins are in millimetres. On a sheet 210 mm wide,
        // 120 left and 100 right make 220 and are refused; a sum equal to the width still passes.
        w *= 25.4;
        h *= 25.4;
        if (m_dMarginLeft + m_dMarginRight > w || m_dMarginTop + m_dMarginBottom > h) {
            AfxMessageBox(IDS_MARGINS_TOO_LARGE);
            return;
        }
    }
    m_pTable->m_dMarginTop = m_dMarginTop;
    m_pTable->m_dMarginBottom = m_dMarginBottom;
    m_pTable->m_dMarginLeft = m_dMarginLeft;
    m_pTable->m_dMarginRight = m_dMarginRight;
    m_pTable->m_nPageOrder = m_nPageOrder;
    m_pTable->m_nOrientation = m_nOrientation + 1;
}

// ---------------------------------------------------------------- breaks

CLBBreakPage::CLBBreakPage() : CPropertyPage(267, QStringLiteral("改ﾍﾟｰｼﾞの設定")) {}

BOOL CLBBreakPage::OnInitDialog()
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("改ﾍﾟｰｼﾞ位置を入力してください"), this));
    auto* row = new QHBoxLayout;
    // Builds one group for either columns or rows and returns its Add button. The field and the
    // list go back through the reference parameters straight into the page's members, which
    // addBreak and FillLists use later.
    auto group = [&](const QString& title, int editId, int addId, int listId, int delId, QLineEdit*& edit,
                     QListWidget*& list) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QGridLayout(g);
        edit = WithCtrlId(new CPlainNumEdit(g), editId);
        auto* add = WithCtrlId(new QPushButton(QStringLiteral("追加"), g), addId);
        list = WithCtrlId(new QListWidget(g), listId);
        list->setSortingEnabled(true);  // as texts: 10 before 9
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* del = WithCtrlId(new QPushButton(QStringLiteral("削除"), g), delId);
        l->addWidget(edit, 0, 0);
        l->addWidget(add, 0, 1);
        l->addWidget(list, 1, 0);
        l->addWidget(del, 1, 1, Qt::AlignTop);
        row->addWidget(g);
        // The list pointer is captured by value, because the handler runs long after this call has
        // ended. takeItem hands the item over to the caller, so it is deleted here; the current
        // item need not be selected, hence the second test.
        connect(del, &QPushButton::clicked, this, [list] {
            if (QListWidgetItem* it = list->currentItem(); it && it->isSelected())
                delete list->takeItem(list->row(it));
        });
        return add;
    };
    QPushButton* addCol = group(QStringLiteral(" 列 "), 1010, 1356, 1369, 1357, m_columnEdit, m_listColumns);
    QPushButton* addRow = group(QStringLiteral(" 行 "), 1011, 1358, 1355, 1359, m_rowEdit, m_listRows);
    connect(addCol, &QPushButton::clicked, this, [this] { OnAddColumn(); });
    connect(addRow, &QPushButton::clicked, this, [this] { OnAddRow(); });
    box->addLayout(row);
    m_bInitDone = true;
    // Unlike the other two pages, this one refills its lists from the table each time it is built,
    // because the edits live in the list controls and in no member.
    FillLists();
    UpdateData(FALSE);
    return TRUE;
}

void CLBBreakPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_columnEdit, m_strColumn);
    DDX_Text(pDX, m_rowEdit, m_strRow);
}

void CLBBreakPage::FillLists()
{
    m_listColumns->clear();
    m_listRows->clear();
    for (int n : m_pTable->m_colBreaks)
        m_listColumns->addItem(QString::asprintf("%d", n));
    for (int n : m_pTable->m_rowBreaks)
        m_listRows->addItem(QString::asprintf("%d", n));
}

void CLBBreakPage::addBreak(bool column)
{
    // Brings the typed text into m_strColumn and m_strRow, from which the number is taken.
    UpdateData(TRUE);
    QLineEdit* edit = column ? m_columnEdit : m_rowEdit;
    QListWidget* list = column ? m_listColumns : m_listRows;
    const int n = leadingNumber(column ? m_strColumn : m_strRow);
    const int count = column ? m_pTable->GetColCount() : m_pTable->GetRowCount();
    auto refuse = [&](const QString& text) {
        AfxMessageBox(text);
        edit->setFocus();
        edit->selectAll();
    };
    // Breaks count from 1 up to the table's columns or rows. In an empty table count is 0, so
    // every number is refused.
    if (n <= 0 || n > count) {
        refuse(format2(column ? IDS_COLUMN_RANGE : IDS_ROW_RANGE, 1, count));
        return;
    }
    // The number is written out afresh before the search, so " 07" becomes "7" and is recognised
    // as the same break.
    const QString text = QString::asprintf("%d", n);
    if (!list->findItems(text, Qt::MatchExactly).isEmpty()) {
        refuse(format1(column ? IDS_COLUMN_TWICE : IDS_ROW_TWICE, n));
        return;
    }
    list->addItem(text);
}

void CLBBreakPage::StoreToTable()
{
    // The lists on the page are the source, so OnInitDialog must have run before. They are sorted
    // as texts, so breaks 9 and 10 are stored as 10, 9; ApplyTablePrintSettings sets each break by
    // itself and does not depend on their order.
    m_pTable->m_colBreaks.clear();
    for (int i = 0; i < m_listColumns->count(); ++i)
        m_pTable->m_colBreaks.append(m_listColumns->item(i)->text().toInt());
    m_pTable->m_rowBreaks.clear();
    for (int i = 0; i < m_listRows->count(); ++i)
        m_pTable->m_rowBreaks.append(m_listRows->item(i)->text().toInt());
}

// ---------------------------------------------------------------- sheet options

CLBSheetPage::CLBSheetPage() : CPropertyPage(1071, QStringLiteral("ｼｰﾄの設定")) {}

BOOL CLBSheetPage::OnInitDialog()
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("印刷時のｼｰﾄの書式を指定してください "), this));
    // The order of these four is fixed by DoDataExchange, which picks the boxes by index: data
    // only, header colour, grid lines, border.
    const std::pair<int, const char16_t*> checks[4] = {{1358, u"ｾﾙに値がある範囲だけ出力"},
                                                       {1361, u"列/行ﾍｯﾀﾞに色を付ける"},
                                                       {1300, u"ｸﾞﾘｯﾄﾞ線を出力"},
                                                       {1360, u"ｼｰﾄ境界線を出力"}};
    for (int i = 0; i < 4; ++i) {
        m_checks[i] = WithCtrlId(new QCheckBox(QString::fromUtf16(checks[i].second), this), checks[i].first);
        box->addWidget(m_checks[i]);
    }
    box->addStretch();
    if (!m_bInitDone) {
        m_bInitDone = true;
        LoadFromTable();
    }
    UpdateData(FALSE);
    return TRUE;
}

void CLBSheetPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, m_checks[0], m_bDataOnly);
    DDX_Check(pDX, m_checks[1], m_bHeaderColor);
    DDX_Check(pDX, m_checks[2], m_bGrid);
    DDX_Check(pDX, m_checks[3], m_bBorder);
}

void CLBSheetPage::LoadFromTable()
{
    // A BOOL may hold any nonzero value, whereas a check box state of 2 means undetermined; the
    // values are therefore brought to 0 or 1.
    m_bDataOnly = m_pTable->m_bPrintDataOnly ? 1 : 0;
    m_bHeaderColor = m_pTable->m_bPrintHeaderColor ? 1 : 0;
    m_bGrid = m_pTable->m_bPrintGrid ? 1 : 0;
    m_bBorder = m_pTable->m_bPrintBorder ? 1 : 0;
}

void CLBSheetPage::StoreToTable()
{
    m_pTable->m_bPrintDataOnly = m_bDataOnly ? TRUE : FALSE;
    m_pTable->m_bPrintHeaderColor = m_bHeaderColor ? TRUE : FALSE;
    m_pTable->m_bPrintGrid = m_bGrid ? TRUE : FALSE;
    m_pTable->m_bPrintBorder = m_bBorder ? TRUE : FALSE;
}

// The pages keep the bare table pointer, so the table has to outlive the sheet. selectPage counts
// the tabs in the order they are added: 0 page setup, 1 breaks, 2 sheet options.
CLBSetupSheet::CLBSetupSheet(CTable* table, const QString& caption, QWidget* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    m_pagePageSetup.m_pTable = table;
    m_pageSheet.m_pTable = table;
    m_pageBreak.m_pTable = table;
    // The tabs' order differs from the members' order.
    AddPage(&m_pagePageSetup);
    AddPage(&m_pageBreak);
    AddPage(&m_pageSheet);
    // Takes away the Apply button.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

// ---------------------------------------------------------------- printing

CTablePrintDialog::CTablePrintDialog(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent)
{
    setWindowTitle(QStringLiteral("表ﾃﾞｰﾀ印刷"));
    // The page boxes typed with the input method on, as in the layout's.
    TakeFullWidthDigits(this);
}

void ApplyTablePrintSettings(SpreadSheet& sheet, const CTable& table)
{
    SpreadPrintSettings& ps = sheet.PrintSettings();
    ps.dataOnly = table.m_bPrintDataOnly;
    ps.gridLines = table.m_bPrintGrid;
    ps.border = table.m_bPrintBorder;
    ps.headerColour = table.m_bPrintHeaderColor;
    ps.extraOption = table.m_bPrintExtra;
    // Column or row -1 addresses all of them. The print sheet is kept from one print to the next,
    // so former breaks are taken off before the table's own are set.
    sheet.SetCol(-1);
    sheet.SetPrintColBreak(FALSE);
    sheet.SetRow(-1);
    sheet.SetPrintRowBreak(FALSE);
    // The numbers are those of the sheet, counted from 1: column break 3 belongs to table column 2
    // counted from 0.
    for (int n : table.m_colBreaks) {
        sheet.SetCol(n);
        sheet.SetPrintColBreak(TRUE);
    }
    // What a row break means depends on the item-name row: sheet row 5 is table row 5, counted
    // from 0, with it on, and table row 4 with it off.
    for (int n : table.m_rowBreaks) {
        sheet.SetRow(n);
        sheet.SetPrintRowBreak(TRUE);
    }
}

namespace {

void applyLayoutSettings(SpreadSheet& sheet, const CTable& table)
{
    SpreadPrintSettings& ps = sheet.PrintSettings();
    ps.prop191 = 2;
    // The sheet takes its margins in twips, the table holds them in millimetres.
    ps.marginLeft = TableMarginTwips(table.m_dMarginLeft);
    ps.marginTop = TableMarginTwips(table.m_dMarginTop);
    ps.marginRight = TableMarginTwips(table.m_dMarginRight);
    ps.marginBottom = TableMarginTwips(table.m_dMarginBottom);
    ps.pageOrder = table.m_nPageOrder;
}

// Takes paper and orientation from the program's current printer settings, so SelectPrinter has to
// run before it. Callers must expect null when no printer can be set up.
std::unique_ptr<QPrinter> printerFromDefaults()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!CreatePrinterFromDefaults(printer.get()))
        return nullptr;
    return printer;
}

// The print sheet's row of table row 0: with the item-name row on, the item
// names are the sheet's column headings (row 0) on every page and the data
// rows are numbered from 1.
int sheetRowOfFirstTableRow(const CTable& table)
{
    return table.HasHeaderRow() ? 0 : 1;
}

// Fills a print sheet from the table, as the print and its preview both lay
// it out. Sizes are those of the table grid at 100 %: the print does not
// follow the view's zoom.
void fillSheet(SpreadSheet& sheet, const CTable& table, int zoom)
{
    SpreadEventPause pause(&sheet);
    const int rows = table.GetRowCount(), cols = table.GetColCount();
    const int shift = sheetRowOfFirstTableRow(table);
    // Row 0, the headings, is not counted. Five table rows make four sheet rows with the item-name
    // row on and five with it off; the max keeps an empty table with item names from giving -1.
    const int sheetRows = std::max(0, rows - 1 + shift);
    sheet.ClearAll();
    sheet.SetMaxRows(sheetRows);
    sheet.SetMaxCols(cols);
    // The block starts at row 0 and column 0, so the headings get the font too. It needs the final
    // row and column counts, and block mode has to end before single cells are written.
    sheet.SetBlockMode(TRUE);
    sheet.SetCol(0);
    sheet.SetRow(0);
    sheet.SetCol2(cols);
    sheet.SetRow2(sheetRows);
    sheet.SetFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    sheet.SetFontSize(10.0f);
    sheet.SetBlockMode(FALSE);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            WString t = table.GetCell(r, c);
            if (!t.empty())
                sheet.SetCellText(c + 1, r + shift, CStringFromWString(t));
        }
    const SpreadSheet& grid = *table.GetGrid();
    // At a view zoom of 150 the factor is 0.667, so a row 30 high in the grid prints 20 high. A
    // zoom of 0 or less leaves the sizes unscaled and avoids the division.
    const double f = zoom > 0 ? 100.0 / zoom : 1.0;
    // Grid rows are one ahead of table rows. With the item-name row on, table row 0 lands in the
    // heading row, whose height is left alone.
    for (int r = 0; r < rows; ++r)
        if (r + shift >= 1)
            sheet.SetRowHeight(r + shift, grid.GetRowHeight(r + 1) * f);
    // The table's first column is the grid's second, hence c + 2 there against c + 1 on the print
    // sheet.
    for (int c = 0; c < cols; ++c)
        sheet.SetColWidth(c + 1, grid.GetColWidth(c + 2) * f);
}

}  // namespace

CTablePrinting::CTablePrinting() : m_wndPrintSheet(std::make_unique<SpreadSheet>())
{
    m_wndPrintSheet->setObjectName(QStringLiteral("1237"));
}

CTablePrinting::~CTablePrinting() = default;

void CTablePrinting::SetDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

bool CTablePrinting::newPrinter()
{
    // Cleared first, because the assignment below destroys the former printer, whose address the
    // sheet still holds. If no new printer can be made, the 0 stays.
    m_wndPrintSheet->PrintSettings().printerDc = 0;
    m_printer = printerFromDefaults();
    if (!m_printer)
        return false;
    m_wndPrintSheet->PrintSettings().printerDc = reinterpret_cast<std::uintptr_t>(m_printer.get());
    return true;
}

// Prepares the sheet in full and returns its number of pages. The count comes last, since paper,
// orientation, margins and breaks all decide how the rows fall on pages.
int CTablePrinting::FillPrintSheet(CTable* table, int zoom)
{
    SpreadSheet& sheet = *m_wndPrintSheet;
    fillSheet(sheet, *table, zoom);
    ApplyTablePrintSettings(sheet, *table);
    PrinterDeviceDefaults dm;
    QString name;
    if (GetPrinterDeviceDefaults(&dm))
        name = dm.strDeviceName;
    SelectPrinter(name, short(table->m_nPaperSize), short(table->m_nOrientation));
    newPrinter();
    applyLayoutSettings(sheet, *table);
    return sheet.GetPrintPageCount();
}

void CTablePrinting::TablePrint(CTable* table, int zoom, const TableSelection& selection, QWidget* parent)
{
    if (!table)
        return;
    if (!GetPrinterDeviceDefaults(nullptr)) {
        AfxMessageBox(IDS_NO_PRINTER);
        return;
    }
    const int pages = FillPrintSheet(table, zoom);
    // FillPrintSheet does not report a printer that could not be made; it shows here as null.
    if (!m_printer)
        return;
    CTablePrintDialog dlg(m_printer.get(), parent);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, true);
    // At least one page, so that a count of 0 does not give the dialog a range from 1 to 0.
    dlg.setMinMax(1, std::max(1, pages));
    dlg.setFromTo(1, std::max(1, pages));
    dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    const int result = dialogHook() ? dialogHook()(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return;
    // The printer chosen becomes the program's current printer with the
    // table's paper and orientation; the dialog's own output (a file, the
    // copies) stays with its printer, which prints.
    SelectPrinter(m_printer->printerName(), short(table->m_nPaperSize), short(table->m_nOrientation));
    // A paper code without a matching Qt size comes back as Custom; the printer then keeps the
    // page size it has.
    const QPageSize::PageSizeId paper = PaperCodeToPageSize(table->m_nPaperSize);
    if (paper != QPageSize::Custom)
        m_printer->setPageSize(QPageSize(paper));
    m_printer->setPageOrientation(table->m_nOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    SpreadSheet& sheet = *m_wndPrintSheet;
    SpreadPrintSettings& ps = sheet.PrintSettings();
    ps.printerDc = reinterpret_cast<std::uintptr_t>(m_printer.get());
    ps.prop285 = 1;
    ps.jobName = QStringLiteral("Orvanta Vista対応版-表データ印刷");
    // The dialog's choice becomes the sheet's print type: 3 for a range of pages, 1 for the
    // selected cells, 0 for everything else.
    switch (dlg.printRange()) {
    case QAbstractPrintDialog::PageRange:
        ps.printType = 3;
        // The dialog gives 0 for a page that was not set; the range then starts at 1 or ends at
        // the last page.
        ps.pageStart = dlg.fromPage() > 0 ? dlg.fromPage() : 1;
        ps.pageEnd = dlg.toPage() > 0 ? dlg.toPage() : pages;
        break;
    case QAbstractPrintDialog::Selection:
        ps.printType = 1;
        // The selection is in grid numbers, where table column 0 is column 2; on the sheet it is
        // column 1, so 1 is taken off.
        sheet.SetCol(selection.col1 - 1);
        sheet.SetCol2(selection.col2 - 1);
        // Grid row r + 1 holds table row r.
        sheet.SetRow(selection.row1 - 1 + sheetRowOfFirstTableRow(*table));
        sheet.SetRow2(selection.row2 - 1 + sheetRowOfFirstTableRow(*table));
        break;
    default:
        ps.printType = 0;
        break;
    }
    // All settings have to be in place by now, as PrintSheet works from them.
    ps.abortMessage = LoadResString(IDS_TABLE_PRINT_ABORT);
    sheet.PrintSheet();
}

BOOL CTablePrinting::TablePrintSetup(CTable* table, QWidget* parent)
{
    if (!table)
        return FALSE;
    if (!GetPrinterDeviceDefaults(nullptr)) {
        AfxMessageBox(IDS_NO_PRINTER);
        return FALSE;
    }
    // Edits the table's settings in place; TRUE tells the caller that the user closed the sheet
    // with OK.
    CLBSetupSheet sheet(table, QStringLiteral("表データ印刷設定"), parent, 0);
    return sheet.DoModal() == IDOK;
}

// ---------------------------------------------------------------- preview

CTablePreviewDialog::CTablePreviewDialog(CTable* table, int zoom, QWidget* parent)
    : QDialog(parent), m_wndSheet(std::make_unique<SpreadSheet>()), m_pTable(table), m_zoom(zoom)
{
    setObjectName(QStringLiteral("1069"));
    setWindowTitle(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    m_wndSheet->setObjectName(QStringLiteral("1349"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, const char16_t* text) {
        auto* b = WithCtrlId(new QPushButton(QString::fromUtf16(text), this), id);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* print = button(1345, u"印刷");
    m_btnNext = button(1346, u"次ﾍﾟｰｼﾞ");
    m_btnPrev = button(1347, u"前ﾍﾟｰｼﾞ");
    m_btnZoomIn = button(1292, u"拡大");
    m_btnZoomOut = button(1293, u"縮小");
    QPushButton* close = button(2, u"閉じる");
    buttons->addStretch();
    box->addLayout(buttons);
    m_wndPreview = WithCtrlId(new SpreadPreview(this), 1348);
    box->addWidget(m_wndPreview, 1);
    // The preview does not print by itself: it ends with its own result code, which
    // TablePrintPreview turns into TRUE so that the caller can start the print.
    connect(print, &QPushButton::clicked, this, [this] { done(kPrintRequested); });
    connect(m_btnNext, &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(m_btnPrev, &QPushButton::clicked, this, [this] { OnPrevPage(); });
    connect(m_btnZoomIn, &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(m_btnZoomOut, &QPushButton::clicked, this, [this] { OnZoomOut(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_wndPreview, &SpreadPreview::ZoomStateChanged, this, [this](int s) { OnZoomStateChanged(s); });
    connect(m_wndPreview, &CPreviewPane::PageChanged, this, [this] { UpdatePageButtons(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    if (m_pTable)
        SetupPreview();
}

CTablePreviewDialog::~CTablePreviewDialog()
{
    // The sheet is a member and is destroyed before the child widgets are, so the preview control
    // must let go of it here or it would keep a dangling pointer.
    m_wndPreview->SetSheet(nullptr);
}

void CTablePreviewDialog::SetupPreview()
{
    // Each override cursor needs its restore at the end; a return added in between would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_wndSheet->ClearAll();
    FillCells();
    ApplyPrintSettings();
    // Starts with the whole page in view and sets the two zoom buttons to match.
    OnZoomOut();
    m_wndSheet->PrintSettings().prop285 = 1;
    m_wndPreview->SetPageNumber(1);
    UpdatePageButtons();
    QApplication::restoreOverrideCursor();
}

void CTablePreviewDialog::FillCells()
{
    fillSheet(*m_wndSheet, *m_pTable, m_zoom);
}

void CTablePreviewDialog::ApplyPrintSettings()
{
    SpreadSheet& sheet = *m_wndSheet;
    ApplyTablePrintSettings(sheet, *m_pTable);
    SelectPrinter(QString(), short(m_pTable->m_nPaperSize), short(m_pTable->m_nOrientation));
    // Cleared before the former printer is replaced, as in CTablePrinting::newPrinter.
    sheet.PrintSettings().printerDc = 0;
    m_dcPrinter = printerFromDefaults();
    if (m_dcPrinter)
        sheet.PrintSettings().printerDc = reinterpret_cast<std::uintptr_t>(m_dcPrinter.get());
    applyLayoutSettings(sheet, *m_pTable);
    // Attached last, so that the control first sees the sheet with its cells, printer and margins
    // complete.
    m_wndPreview->SetSheet(&sheet);
}

void CTablePreviewDialog::UpdatePageButtons()
{
    // On page 1 of 3 only Next is enabled, on page 3 of 3 only Previous; with a single page both
    // are off.
    const int page = m_wndPreview->GetPageNumber(), count = m_wndSheet->GetPrintPageCount();
    m_btnNext->setEnabled(page < count);
    m_btnPrev->setEnabled(page > 1);
}

void CTablePreviewDialog::OnNextPage()
{
    // The limit is tested here again and does not rest on the button's state, which is brought up
    // to date after the move.
    if (m_wndPreview->GetPageNumber() < m_wndSheet->GetPrintPageCount()) {
        m_wndPreview->SetPageNumber(m_wndPreview->GetPageNumber() + 1);
        // repaint draws the new page at once, without waiting for the event loop.
        m_wndPreview->viewport()->repaint();
    }
    UpdatePageButtons();
}

void CTablePreviewDialog::OnPrevPage()
{
    if (m_wndPreview->GetPageNumber() > 1) {
        m_wndPreview->SetPageNumber(m_wndPreview->GetPageNumber() - 1);
        m_wndPreview->viewport()->repaint();
    }
    UpdatePageButtons();
}

void CTablePreviewDialog::OnZoomIn()
{
    m_wndPreview->SetZoomState(SpreadPreview::Zoomed);
    m_btnZoomIn->setEnabled(false);
    m_btnZoomOut->setEnabled(true);
}

void CTablePreviewDialog::OnZoomOut()
{
    m_wndPreview->SetZoomState(SpreadPreview::WholePage);
    m_btnZoomIn->setEnabled(true);
    m_btnZoomOut->setEnabled(false);
}

void CTablePreviewDialog::OnZoomStateChanged(int state)
{
    // The control can report a change of zoom through its signal, so the buttons follow the
    // reported state: at any time one of the two is enabled.
    m_btnZoomIn->setEnabled(state != SpreadPreview::Zoomed);
    m_btnZoomOut->setEnabled(state == SpreadPreview::Zoomed);
}

void CTablePreviewDialog::keyPressEvent(QKeyEvent* e)
{
    // The preview control's page keys, also while a button has the focus.
    if (!m_wndPreview->GoByKey(e->key()))
        QDialog::keyPressEvent(e);
}

void CTablePreviewDialog::closeEvent(QCloseEvent* e)
{
    // The control lets go of the sheet before the printer is released, because the sheet's
    // printerDc holds that printer's address.
    m_wndPreview->SetSheet(nullptr);
    m_dcPrinter.reset();
    QDialog::closeEvent(e);
}

BOOL CTablePrinting::TablePrintPreview(CTable* table, int zoom, QWidget* parent)
{
    if (!table)
        return FALSE;
    if (!GetPrinterDeviceDefaults(nullptr)) {
        AfxMessageBox(IDS_NO_PRINTER);
        return FALSE;
    }
    CTablePreviewDialog dlg(table, zoom, parent);
    // TRUE only when the user pressed the print button; closing the preview gives FALSE.
    return dlg.exec() == CTablePreviewDialog::kPrintRequested;
}
