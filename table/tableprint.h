#pragma once
// Table printing: the print setup sheet over the table's print settings, the
// table's hidden print sheet filled from the table and printed by the grid,
// the print dialog, and the print preview.
#include <QDialog>
#include <QList>
#include <QPrintDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
#include "platform/propsheet.h"
#include "platform/wintypes.h"

class CTable;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QCheckBox;
class QPrinter;
class QPushButton;
class QRadioButton;
class SpreadPreview;
class SpreadSheet;

// Print-setup pages. Each reads the table the first time it is shown and
// stores into it on OK.
class CLBPageSetupPage : public CPropertyPage {
public:
    CLBPageSetupPage();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override { StoreToTable(); }

    void LoadFromTable();
    void FillPaperList();
    void StoreToTable();
    void ShowPictures();

    CTable* m_pTable = nullptr;
    bool m_bInitDone = false;
    QString m_strPrinter;
    QString m_strPort;
    QStringList m_paperNames;
    QList<WORD> m_paperCodes;
    int m_nPaper = -1;
    int m_nOrientation = 0;  // 0 portrait, 1 landscape
    double m_dMarginTop = 0, m_dMarginBottom = 0, m_dMarginLeft = 0, m_dMarginRight = 0;
    int m_nPageOrder = 0;

private:
    QLabel* m_printerLabel = nullptr;
    QComboBox* m_paperCombo = nullptr;
    std::vector<QAbstractButton*> m_orientation, m_order;
    QLabel* m_orientPics[2] = {};
    QLabel* m_orderPics[3] = {};
    QLineEdit* m_margins[4] = {};  // top, bottom, left, right
};

class CLBBreakPage : public CPropertyPage {
public:
    CLBBreakPage();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override { StoreToTable(); }

    void FillLists();
    void StoreToTable();
    void OnAddColumn() { addBreak(true); }
    void OnAddRow() { addBreak(false); }

    CTable* m_pTable = nullptr;
    bool m_bInitDone = false;
    QString m_strColumn;
    QString m_strRow;
    QListWidget* m_listColumns = nullptr;
    QListWidget* m_listRows = nullptr;

private:
    void addBreak(bool column);
    QLineEdit* m_columnEdit = nullptr;
    QLineEdit* m_rowEdit = nullptr;
};

class CLBSheetPage : public CPropertyPage {
public:
    CLBSheetPage();
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override { StoreToTable(); }

    void LoadFromTable();
    void StoreToTable();

    CTable* m_pTable = nullptr;
    bool m_bInitDone = false;
    int m_bDataOnly = 0, m_bHeaderColor = 0, m_bGrid = 0, m_bBorder = 0;

private:
    QCheckBox* m_checks[4] = {};
};

class CLBSetupSheet : public CPropertySheet {
public:
    CLBSetupSheet(CTable* table, const QString& caption, QWidget* parent = nullptr, UINT selectPage = 0);

    CLBPageSetupPage m_pagePageSetup;
    CLBSheetPage m_pageSheet;
    CLBBreakPage m_pageBreak;
};

// The print dialog of table printing.
class CTablePrintDialog : public QPrintDialog {
public:
    CTablePrintDialog(QPrinter* printer, QWidget* parent = nullptr);
};

// Margins in twips as the grid takes them: the fraction of a millimetre is
// dropped first, then the single-precision factor 1440 / 25.4 truncated.
int TableMarginTwips(double mm);

// A selected block of the table view, in grid coordinates (column 2 is the
// first table column); none when col1 is 0.
struct TableSelection {
    int col1 = 0, col2 = 0, row1 = 0, row2 = 0;
};

// The table view's part of table printing: its hidden print sheet and its
// printer context.
class CTablePrinting {
public:
    CTablePrinting();
    ~CTablePrinting();

    // Refills the print sheet from the table, sets it up for the program's
    // current printer (zoom: the table view's, in percent); the page count.
    int FillPrintSheet(CTable* table, int zoom);
    // The print run: the dialog, then the grid prints. The selection is the
    // table view's current block.
    void TablePrint(CTable* table, int zoom, const TableSelection& selection, QWidget* parent = nullptr);
    // The setup sheet; TRUE on OK (the caller marks the document modified).
    static BOOL TablePrintSetup(CTable* table, QWidget* parent = nullptr);
    // The preview dialog over the table; TRUE when its "印刷" was pressed
    // (the caller then runs the table print command).
    static BOOL TablePrintPreview(CTable* table, int zoom, QWidget* parent = nullptr);

    SpreadSheet* PrintSheet() const { return m_wndPrintSheet.get(); }
    QPrinter* Printer() const { return m_printer.get(); }

    // Tests: instead of running the print dialog, this answers it (the
    // dialog's printer may be changed; the result is QDialog's).
    using DialogHook = std::function<int(CTablePrintDialog& dialog)>;
    static void SetDialogHook(DialogHook hook);

private:
    bool newPrinter();

    std::unique_ptr<SpreadSheet> m_wndPrintSheet;  // 1237
    std::unique_ptr<QPrinter> m_printer;
};

// Shared steps of the print sheet's set-up (the print and the preview).
void ApplyTablePrintSettings(SpreadSheet& sheet, const CTable& table);

class CTablePreviewDialog : public QDialog {
public:
    CTablePreviewDialog(CTable* table, int zoom, QWidget* parent = nullptr);
    ~CTablePreviewDialog() override;

    void SetupPreview();
    void FillCells();
    void ApplyPrintSettings();
    void UpdatePageButtons();
    void OnNextPage();
    void OnPrevPage();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomStateChanged(int state);
    // "印刷" ends the dialog with this result; the caller then runs the print.
    static constexpr int kPrintRequested = 2;

    SpreadPreview* m_wndPreview = nullptr;  // 1348
    std::unique_ptr<SpreadSheet> m_wndSheet;  // 1349
    std::unique_ptr<QPrinter> m_dcPrinter;
    CTable* m_pTable = nullptr;
    QPushButton* m_btnZoomOut = nullptr;  // 1293
    QPushButton* m_btnZoomIn = nullptr;   // 1292
    QPushButton* m_btnPrev = nullptr;     // 1347
    QPushButton* m_btnNext = nullptr;     // 1346

protected:
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_zoom;
};
