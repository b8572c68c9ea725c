#pragma once
// Property sheets and their pages, and the data exchange between a dialog's
// controls and its members, with the platform's rules:
// - a page's controls are built the first time the page is shown
//   (OnInitDialog), so pages never opened keep and store nothing;
// - OnSetActive when a page comes to the front, OnKillActive when it leaves
//   (FALSE keeps it in front);
// - Apply is enabled by SetModified and applies every created page (OnApply,
//   by default OnOK); OK applies them, then closes; Cancel calls OnCancel of
//   the created pages;
// - the data exchange stops at the first field that fails, after telling the
//   user why, with that field focused and its text selected.
#include <QCheckBox>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>
#include "platform/wintypes.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class CPropertySheet;

class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    QWidget* m_pDlgWnd;
    bool m_bSaveAndValidate;
    QWidget* m_pLastControl = nullptr;
};

// Controls to members and back. Reading an edit that does not hold a number
// fails with the framework's message.
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, int& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, double& value);
void DDX_Text(CDataExchange* pDX, QLineEdit* edit, QString& value);
void DDX_Check(CDataExchange* pDX, QCheckBox* check, int& value);
// The index of the checked button of a group, -1 when none is.
void DDX_Radio(CDataExchange* pDX, const std::vector<QAbstractButton*>& group, int& value);
void DDX_CBIndex(CDataExchange* pDX, QComboBox* combo, int& value);
// Range checks of the value just read (nothing when writing to the controls).
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal);

// A check box whose click sets it when it shows the clear or the
// indeterminate state and clears it when set; the program may still show the
// indeterminate state (attributes that differ among the objects).
class CThreeStateCheck : public QCheckBox {
public:
    explicit CThreeStateCheck(const QString& text, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;
};

// One integer (or decimal) edit of a dialog read and checked against lo..hi
// with the framework's messages; FALSE (the edit focused, its text selected)
// when it fails.
BOOL ExchangeIntField(QWidget* dialog, QLineEdit* edit, int lo, int hi, int* value);
BOOL ExchangeDoubleField(QWidget* dialog, QLineEdit* edit, double lo, double hi, double* value);
// The framework's message that a decimal must lie in lo..hi.
void ReportRealRange(double lo, double hi);

// A widget that exchanges data with its controls: a dialog or a page.
class CDataExchangeHost {
public:
    virtual ~CDataExchangeHost() = default;
    virtual void DoDataExchange(CDataExchange*) {}
    // TRUE: controls to members (validating); FALSE: members to controls.
    // FALSE when a field failed.
    BOOL UpdateData(QWidget* self, BOOL saveAndValidate = TRUE);
};

class CPropertyPage : public QWidget, public CDataExchangeHost {
public:
    // id: the page's dialog id (its object name); caption: the tab's text.
    CPropertyPage(UINT id, const QString& caption);

    // Whether the page's controls were built (the page was shown).
    bool IsCreated() const { return m_created; }
    CPropertySheet* GetParentSheet() const { return m_sheet; }

    // Builds the controls and fills them (by default: members to controls).
    virtual BOOL OnInitDialog();
    virtual BOOL OnSetActive() { return TRUE; }
    // By default the controls' values to the members; FALSE keeps the page.
    virtual BOOL OnKillActive();
    virtual void OnOK() {}
    virtual BOOL OnApply();
    virtual void OnCancel() {}
    // Enables the sheet's Apply button.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_modified; }
    BOOL UpdateData(BOOL saveAndValidate = TRUE) { return CDataExchangeHost::UpdateData(this, saveAndValidate); }

private:
    friend class CPropertySheet;
    bool create();

    QString m_caption;
    bool m_created = false;
    BOOL m_modified = FALSE;
    CPropertySheet* m_sheet = nullptr;
};

// Sheet flags.
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;

class CPropertySheet : public QDialog {
public:
    CPropertySheet(const QString& caption, QWidget* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Pages are the caller's; they stay valid across DoModal calls.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);

    // IDOK or IDCANCEL. Each run builds the pages' controls anew when shown.
    int DoModal();

    // The buttons carry object names "1" OK, "2" Cancel, "12321" Apply, "9" Help.
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* HelpButton() const { return m_help; }

    struct {
        DWORD dwFlags = 0;
    } m_psh;

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // Applies every created page; FALSE when one refused (it is brought to
    // the front).
    virtual BOOL ApplyPages();
    virtual void OnHelp() {}
    // The Apply button: applies the created pages and disables itself.
    virtual void OnApplyNow();
    void accept() override;
    void reject() override;

private:
    friend class CPropertyPage;
    void tabChanging(int index);
    CPropertyPage* GetActivePage() const;
    // Apply is enabled while a created page is modified.
    void PageModified();

    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_help = nullptr;
    int m_startPage;
    int m_current = -1;
    bool m_switching = false;
};
