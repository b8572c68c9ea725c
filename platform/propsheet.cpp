/*
 * Moves values between controls and variables, and runs a tabbed dialog of pages on top of that.
 * The exchange functions take their direction from m_bSaveAndValidate; a failed read or range
 * check shows a message, focuses the control and throws, which UpdateData and exchangeField turn
 * into FALSE. The sheet creates a page when it is first shown, and the page in front can refuse to
 * be left through OnKillActive. OK and Apply read the page in front first, then call OnApply on
 * the created pages. Pages are added before DoModal, which puts them into the tabs.
 */
#include "platform/propsheet.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include "platform/msgbox.h"
#include "platform/stringtable.h"

namespace {

// The framework's messages of the data exchange.
constexpr UINT AFX_IDP_PARSE_INT = 61712;         // "整数を入力してください。"
constexpr UINT AFX_IDP_PARSE_REAL = 61713;        // "数字を入力してください。"
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 61714;   // "%1 から %2 までの整数を入力してください。"
constexpr UINT AFX_IDP_PARSE_REAL_RANGE = 61715;  // "%1 から %2 までの数字を入力してください。"

// Thrown by a failing exchange step after its message; caught by UpdateData.
struct CUserException {};

// The control the next range check reports on.
void PrepareEditCtrl(CDataExchange* pDX, QWidget* control)
{
    pDX->m_pLastControl = control;
}

// Focuses the last prepared control, selects its text and throws.
[[noreturn]] void Fail(CDataExchange* pDX)
{
    if (QWidget* control = pDX->m_pLastControl) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
    // The throw skips the remaining exchange steps, so fields after the failing one are not read.
    throw CUserException();
}

QString formatRange(UINT id, const QString& a, const QString& b)
{
    return LoadResString(id).replace(QStringLiteral("%1"), a).replace(QStringLiteral("%2"), b);
}

QString numberText(double v)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    return QString::number(v, 'g', 15);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, int& value)
{
    PrepareEditCtrl(pDX, edit);
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    // Empty text, "1.5" and numbers beyond the range of int all fail here; value is assigned only
    // after a successful parse and otherwise keeps what it held.
    int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        AfxMessageBox(AFX_IDP_PARSE_INT, MB_OK | MB_ICONEXCLAMATION);
        Fail(pDX);
    }
    value = v;
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, double& value)
{
    PrepareEditCtrl(pDX, edit);
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(numberText(value));
        return;
    }
    bool ok = false;
    double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        AfxMessageBox(AFX_IDP_PARSE_REAL, MB_OK | MB_ICONEXCLAMATION);
        Fail(pDX);
    }
    value = v;
}

void DDX_Text(CDataExchange* pDX, QLineEdit* edit, QString& value)
{
    PrepareEditCtrl(pDX, edit);
    if (pDX->m_bSaveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
}

void DDX_Check(CDataExchange* pDX, QCheckBox* check, int& value)
{
    PrepareEditCtrl(pDX, check);
    if (pDX->m_bSaveAndValidate) {
        Qt::CheckState s = check->checkState();
        value = s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
    } else {
        check->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
}

void DDX_Radio(CDataExchange* pDX, const std::vector<QAbstractButton*>& group, int& value)
{
    if (group.empty())
        return;
    PrepareEditCtrl(pDX, group.front());
    if (pDX->m_bSaveAndValidate) {
        // No checked button gives -1; with the third of three checked the result is 2.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                value = int(i);
    } else {
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->setChecked(int(i) == value);
    }
}

void DDX_CBIndex(CDataExchange* pDX, QComboBox* combo, int& value)
{
    PrepareEditCtrl(pDX, combo);
    if (pDX->m_bSaveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value);
}

// Must follow the DDX call of the same field, because Fail focuses the control prepared last. Both
// limits are allowed: for 1 to 10, 10 passes and 11 is reported. The DDX call has already stored
// the value by then, so a refused number remains in the variable.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    AfxMessageBox(formatRange(AFX_IDP_PARSE_INT_RANGE, QString::number(minVal), QString::number(maxVal)),
                  MB_OK | MB_ICONEXCLAMATION);
    Fail(pDX);
}

void ReportRealRange(double minVal, double maxVal)
{
    AfxMessageBox(formatRange(AFX_IDP_PARSE_REAL_RANGE, numberText(minVal), numberText(maxVal)),
                  MB_OK | MB_ICONEXCLAMATION);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minVal, double maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    ReportRealRange(minVal, maxVal);
    Fail(pDX);
}

namespace {
// Reads and checks one field outside a page's exchange. T selects the DDX_Text overload and Check
// the matching range test; the number goes into a local first, so *value changes only when both
// succeed.
template <class T, void (*Check)(CDataExchange*, T, T, T)>
BOOL exchangeField(QWidget* dialog, QLineEdit* edit, T lo, T hi, T* value)
{
    CDataExchange dx(dialog, true);
    T v = 0;
    try {
        DDX_Text(&dx, edit, v);
        Check(&dx, v, lo, hi);
    } catch (const CUserException&) {
        return FALSE;
    }
    *value = v;
    return TRUE;
}
} // namespace

BOOL ExchangeIntField(QWidget* dialog, QLineEdit* edit, int lo, int hi, int* value)
{
    return exchangeField<int, DDV_MinMaxInt>(dialog, edit, lo, hi, value);
}

BOOL ExchangeDoubleField(QWidget* dialog, QLineEdit* edit, double lo, double hi, double* value)
{
    return exchangeField<double, DDV_MinMaxDouble>(dialog, edit, lo, hi, value);
}

BOOL CDataExchangeHost::UpdateData(QWidget* self, BOOL saveAndValidate)
{
    CDataExchange dx(self, saveAndValidate != FALSE);
    // The exception has to end here, since Qt does not support exceptions passing through its
    // event loop. Variables read before the failing step keep their new values.
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

CThreeStateCheck::CThreeStateCheck(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setTristate(true);
}

// The third state can be set by code but not reached by clicking: a click takes partially checked
// or unchecked to checked, and checked to unchecked.
void CThreeStateCheck::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// ---------------------------------------------------------------- pages

CPropertyPage::CPropertyPage(UINT id, const QString& caption) : m_caption(caption)
{
    setObjectName(QString::number(id));
}

bool CPropertyPage::create()
{
    if (m_created)
        return true;
    // Set before OnInitDialog, so a nested call does not initialise the page twice.
    m_created = true;
    return OnInitDialog() != FALSE;
}

BOOL CPropertyPage::OnInitDialog()
{
    // Fills the controls from the variables, so an override must have built the controls its
    // DoDataExchange uses before calling this.
    UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    // No values are read here: a page gives them in OnKillActive, when it is left or, for the page
    // in front, at the start of ApplyPages.
    OnOK();
    m_modified = FALSE;
    return TRUE;
}

void CPropertyPage::SetModified(BOOL changed)
{
    m_modified = changed;
    if (m_sheet)
        m_sheet->PageModified();
}

// ---------------------------------------------------------------- sheet

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, UINT selectPage)
    : QDialog(parent), m_startPage(int(selectPage))
{
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancel->setObjectName(QStringLiteral("2"));
    m_apply = new QPushButton(QStringLiteral("適用(&A)"), this);
    m_apply->setObjectName(QStringLiteral("12321"));
    m_help = new QPushButton(QStringLiteral("ﾍﾙﾌﾟ"), this);
    m_help->setObjectName(QStringLiteral("9"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_ok, m_cancel, m_apply, m_help})
        buttons->addWidget(b);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_tabs);
    box->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPropertySheet::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApplyNow(); });
    connect(m_help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::tabChanging);
}

CPropertySheet::~CPropertySheet()
{
    // The pages are the caller's: take them out before the tabs go.
    while (m_tabs->count() > 0) {
        QWidget* w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // removeTab leaves the page a child of the tab widget's inner stack, which would delete it
        // along with itself.
        w->setParent(nullptr);
    }
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    page->m_sheet = this;
    m_pages.push_back(page);
}

int CPropertySheet::GetActiveIndex() const
{
    return m_current;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return m_current >= 0 ? m_pages[size_t(m_current)] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    m_tabs->setCurrentIndex(index);
    // The tab signal runs tabChanging inside setCurrentIndex, so m_current already tells whether
    // the page in front gave way.
    return m_current == index;
}

// Runs after the tab widget has already switched, which is why a refusal has to switch back. Going
// from page 0 to page 2 calls OnKillActive on 0, creates 2 if needed, moves m_current, then calls
// OnSetActive on 2.
void CPropertySheet::tabChanging(int index)
{
    if (m_switching || index < 0 || index == m_current)
        return;
    if (m_current >= 0 && !m_pages[size_t(m_current)]->OnKillActive()) {
        // The page refused to leave: back to it.
        m_switching = true;
        m_tabs->setCurrentIndex(m_current);
        m_switching = false;
        return;
    }
    CPropertyPage* page = m_pages[size_t(index)];
    page->create();
    m_current = index;
    page->OnSetActive();
}

void CPropertySheet::PageModified()
{
    // Counted afresh over the pages, so clearing one page's mark leaves Apply enabled while
    // another created page still has changes.
    bool any = false;
    for (CPropertyPage* p : m_pages)
        any = any || (p->IsCreated() && p->IsModified());
    m_apply->setEnabled(any);
}

int CPropertySheet::DoModal()
{
    m_apply->setVisible(!(m_psh.dwFlags & PSH_NOAPPLYNOW));
    m_apply->setEnabled(false);
    m_help->setVisible(m_psh.dwFlags & PSH_HASHELP);
    // Removing and adding tabs emits currentChanged; the flag keeps tabChanging from creating or
    // leaving pages while the tabs are rebuilt.
    m_switching = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (CPropertyPage* p : m_pages) {
        // Each run builds the pages' controls again, as new windows would.
        if (p->m_created) {
            // Direct children only: deleting one deletes its own children too, so a recursive list
            // would end up holding dangling pointers. The layout goes as well, because a widget
            // that has one refuses another.
            const auto kids = p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            for (QWidget* w : kids)
                delete w;
            delete p->layout();
            p->m_created = false;
        }
        p->m_modified = FALSE;
        m_tabs->addTab(p, p->m_caption);
    }
    m_switching = false;
    // With no current page, tabChanging asks none to leave and does not take the start page for
    // one already shown.
    m_current = -1;
    OnInitDialog();
    int start = m_startPage >= 0 && m_startPage < GetPageCount() ? m_startPage : 0;
    if (GetPageCount() > 0) {
        // Tab 0 is already current after the tabs are added, so setting it would emit nothing,
        // while another index would. Muting the signal and calling tabChanging directly activates
        // the start page exactly once in both cases.
        m_switching = true;
        m_tabs->setCurrentIndex(start);
        m_switching = false;
        tabChanging(start);
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPropertySheet::OnApplyNow()
{
    // CPropertyPage::OnApply clears its mark without telling the sheet, so the button is disabled
    // here.
    if (ApplyPages())
        m_apply->setEnabled(false);
}

BOOL CPropertySheet::ApplyPages()
{
    // The page in front gives its values first; then every created page applies.
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
        return FALSE;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = m_pages[size_t(i)];
        // A page not yet shown has no controls to read and is passed over. When a page refuses, it
        // is brought to the front; the pages before it have already applied.
        if (p->IsCreated() && !p->OnApply()) {
            SetActivePage(i);
            return FALSE;
        }
    }
    return TRUE;
}

void CPropertySheet::accept()
{
    // A refusal keeps the sheet open with the refusing page in front.
    if (ApplyPages())
        QDialog::accept();
}

void CPropertySheet::reject()
{
    for (CPropertyPage* p : m_pages)
        if (p->IsCreated())
            p->OnCancel();
    QDialog::reject();
}
