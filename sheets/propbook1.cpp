/*
 * Drives the page from three sources: its own fields, the sheet's column records, and the table's
 * size as the sheet reports it. OnInitDialog builds the controls, then FillControls lists the
 * columns and ShowFields copies the fields out. Handlers copy edits back into the fields, except
 * that a click in the column list changes the sheet's m_columns at once. m_bSetting is raised
 * while code fills controls, so that the change signals this causes are not taken for edits by the
 * user.
 */
#include "sheets/propbook1.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "sheets/colorctrls.h"
#include "sheets/drawbookpropsheet.h"
#include "sheets/proptextpage.h"

CColumnCheckListBox::CColumnCheckListBox(QWidget* parent) : QListWidget(parent)
{
    // One line at most is selected, so a selection means one clicked column. Which columns are
    // shown is told by the check marks, not by the selection.
    setSelectionMode(QAbstractItemView::SingleSelection);
}

CPropBook1::CPropBook1() : CDrawPropPage(1081, QStringLiteral("表1")) {}

// Gives null when the parent is not a table-object sheet, so the callers test the result before
// using it.
CDrawBookPropSheet* CPropBook1::Sheet() const
{
    return dynamic_cast<CDrawBookPropSheet*>(GetParentSheet());
}

void CPropBook1::BuildControls()
{
    auto* box = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QGridLayout;
    m_pRows = named(new QLineEdit(this), 1106);
    top->addWidget(new QLabel(QStringLiteral("1ページに印刷される行数："), this), 0, 0);
    // The range 1 to 1 holds just until FillControls widens it to the table's row count.
    top->addWidget(WithSpin(m_pRows, 1062, 1, 1, this), 0, 1);
    m_pReplace = named(new QCheckBox(QStringLiteral("背景消す"), this), 1142);
    m_pTrans = named(new QCheckBox(QStringLiteral("透明"), this), 1291);
    top->addWidget(m_pReplace, 1, 0);
    top->addWidget(m_pTrans, 1, 1);
    left->addLayout(top);

    auto* rules = new QGroupBox(QStringLiteral("罫線設定"), this);
    auto* rg = new QGridLayout(rules);
    m_pRuledLines = named(new QCheckBox(QStringLiteral("罫線表示"), rules), 1442);
    m_pRuleWidth = named(new QLineEdit(rules), 1415);
    m_pRuleWidthBox = WithSpin(m_pRuleWidth, 1416, 1, 100, rules);
    m_pRuleColor = named(new CColorButton(rules), 1400);
    m_pRuleColor->setFixedSize(40, 20);
    rg->addWidget(m_pRuledLines, 0, 0, 1, 2);
    rg->addWidget(named(new QLabel(QStringLiteral("太さ :"), rules), 1443), 1, 0);
    rg->addWidget(m_pRuleWidthBox, 1, 1);
    rg->addWidget(named(new QLabel(QStringLiteral("色 :"), rules), 1444), 2, 0);
    rg->addWidget(m_pRuleColor, 2, 1);
    left->addWidget(rules);

    auto* spacing = new QGroupBox(QStringLiteral("ｾﾙ間の間隔"), this);
    auto* sg = new QGridLayout(spacing);
    m_pColSpacing = new CHundredthsField(1010, 1065, spacing);
    m_pRowSpacing = new CHundredthsField(1390, 1066, spacing);
    sg->addWidget(new QLabel(QStringLiteral("列間隔 :"), spacing), 0, 0);
    sg->addWidget(m_pColSpacing, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("行間隔 :"), spacing), 1, 0);
    sg->addWidget(m_pRowSpacing, 1, 1);
    left->addWidget(spacing);
    left->addStretch();
    box->addLayout(left);

    auto* shown = new QGroupBox(QStringLiteral("表示列"), this);
    auto* vg = new QVBoxLayout(shown);
    m_pColumns = named(new CColumnCheckListBox(shown), 1354);
    auto* selectAll = named(new QPushButton(QStringLiteral("すべての列を選択"), shown), 1453);
    auto* clearAll = named(new QPushButton(QStringLiteral("すべての列を解除"), shown), 1454);
    vg->addWidget(m_pColumns);
    vg->addWidget(selectAll);
    vg->addWidget(clearAll);
    box->addWidget(shown);

    connect(m_pRows, &QLineEdit::textChanged, this, [this] { OnRowsChanged(); });
    // Either box refreshes both fields. The clicked signal comes from the user and not from
    // setChecked, so no m_bSetting test is needed here.
    for (QCheckBox* check : {m_pReplace, m_pTrans})
        connect(check, &QCheckBox::clicked, this, [this] {
            m_bReplace = m_pReplace->isChecked() ? 1 : 0;
            m_bTrans = m_pTrans->isChecked() ? 1 : 0;
            SetModified();
        });
    connect(m_pRuledLines, &QCheckBox::clicked, this, [this] {
        m_bRuledLines = m_pRuledLines->isChecked() ? 1 : 0;
        SetModified();
        UpdateLineControls();
    });
    // Marks the page modified without reading the number; m_nRuleWidth follows at the next
    // UpdateData(TRUE).
    connect(m_pRuleWidth, &QLineEdit::textChanged, this, [this] {
        if (!m_bSetting)
            SetModified();
    });
    connect(m_pRuleColor, &QPushButton::clicked, this, [this] { OnRuleColor(); });
    for (CHundredthsField* field : {m_pColSpacing, m_pRowSpacing})
        field->m_onChanged = [this] {
            if (m_bSetting)
                return;
            m_strColSpacing = m_pColSpacing->Text();
            m_strRowSpacing = m_pRowSpacing->Text();
            SetModified();
        };
    // clearSelection in OnColumnChosen raises this signal again, so both the flag and the empty
    // selection are tested. Without them the handler could toggle a column nobody chose.
    connect(m_pColumns, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_pColumns->selectedItems();
        if (!m_bSetting && !chosen.isEmpty())
            OnColumnChosen(m_pColumns->row(chosen.first()));
    });
    connect(selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(clearAll, &QPushButton::clicked, this, [this] { OnClearAll(); });
}

BOOL CPropBook1::OnInitDialog()
{
    // The controls are new at every run of the sheet; the fields are the
    // page's own, loaded by the sheet once.
    BuildControls();
    CDrawBookPropSheet* sheet = Sheet();
    FillControls(sheet ? sheet->GetBook() : nullptr);
    SetModified(FALSE);
    return TRUE;
}

// Runs in both directions: UpdateData(TRUE) takes the controls into the fields, UpdateData(FALSE)
// shows the fields. The rule colour is not exchanged here, because OnRuleColor and ShowFields
// handle it themselves.
void CPropBook1::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pRows, m_nRows);
    DDX_Text(pDX, m_pRuleWidth, m_nRuleWidth);
    DDV_MinMaxInt(pDX, m_nRuleWidth, 1, 100);
    DDX_Check(pDX, m_pTrans, m_bTrans);
    DDX_Check(pDX, m_pRuledLines, m_bRuledLines);
    DDX_Check(pDX, m_pReplace, m_bReplace);
    if (pDX->m_bSaveAndValidate) {
        m_strColSpacing = m_pColSpacing->Text();
        m_strRowSpacing = m_pRowSpacing->Text();
    } else {
        m_pColSpacing->SetText(m_strColSpacing);
        m_pRowSpacing->SetText(m_strRowSpacing);
    }
}

// Shows the fields with the change handlers muted. It lowers m_bSetting at the end whatever its
// state was before, so a caller that still needs the flag must raise it again.
void CPropBook1::ShowFields()
{
    m_bSetting = true;
    UpdateData(FALSE);
    SetSpinPosition(m_pRows, m_nRows);
    SetSpinPosition(m_pRuleWidth, m_nRuleWidth);
    m_pRuleColor->m_color = m_crRule;
    m_pRuleColor->update();
    m_bSetting = false;
}

void CPropBook1::FillControls(CDrawBook* pBook)
{
    CDrawBookPropSheet* sheet = Sheet();
    const int columns = sheet ? sheet->GetTableColumnCount() : 0;
    m_bSetting = true;
    m_pColumns->clear();
    // List rows count from 0 and table columns from 1, so row 2 stands for column 3. Without a
    // sheet the count is 0 and the loop never touches the null pointer.
    for (int i = 0; i < columns; ++i) {
        auto* item = new QListWidgetItem(QStringLiteral("  ") + ColumnLetters(i) + QStringLiteral(" 列"), m_pColumns);
        // The page checks and unchecks the items itself.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(sheet->FindColumn(i + 1) ? Qt::Checked : Qt::Unchecked);
    }
    // The upper end is kept at 1 or more, so that the range stays valid for a table without rows.
    if (QSpinBox* spin = SpinOf(m_pRows))
        spin->setRange(1, std::max(1, sheet ? sheet->GetTableRowCount() : 1));
    m_bSetting = false;
    ShowFields();
    UpdateLineControls();
    m_bLoaded = pBook != nullptr;
}

// Width and colour can be edited just while the ruled lines are switched on.
void CPropBook1::UpdateLineControls()
{
    const bool on = m_bRuledLines == 1;
    m_pRuleWidthBox->setEnabled(on);
    m_pRuleColor->setEnabled(on);
}

// Accepts a row count from 1 to the table's rows and otherwise puts the old one back. With 20
// table rows and 5 shown before, reading 25 fails the test, m_nRows returns to 5 and ShowFields
// rewrites the box. Without a sheet the limit is 0, so no number is accepted.
void CPropBook1::OnRowsChanged()
{
    if (m_bSetting)
        return;
    const int old = m_nRows;
    UpdateData(TRUE);
    CDrawBookPropSheet* sheet = Sheet();
    const int rows = sheet ? sheet->GetTableRowCount() : 0;
    if (m_nRows >= 1 && m_nRows <= rows) {
        SetSpinPosition(m_pRows, m_nRows);
        SetModified();
        return;
    }
    m_nRows = old;
    ShowFields();
}

// A row outside the list gives a null item and is ignored.
void CPropBook1::CheckItem(int nItem, bool bChecked)
{
    if (QListWidgetItem* item = m_pColumns->item(nItem))
        item->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

// Toggles one column: a record in the sheet's list means shown, no record means hidden. Choosing
// row 2 looks for column 3, erases its record if found and inserts one otherwise. The check mark
// must change together with the list, as nothing else keeps the two in step after FillControls.
void CPropBook1::OnColumnChosen(int nItem)
{
    CDrawBookPropSheet* sheet = Sheet();
    if (!sheet || !sheet->GetBook())
        return;
    const int column = nItem + 1;
    BookColumnList& list = sheet->m_columns;
    auto it = std::find_if(list.begin(), list.end(), [column](const auto& c) { return c->nColumn == column; });
    if (it != list.end()) {
        list.erase(it);
        CheckItem(nItem, false);
    } else {
        InsertColumnRecord(list, column, sheet->GetBook()->GetNormalizedRect().Width());
        CheckItem(nItem, true);
    }
    // Cleared, so that the same item can be chosen again.
    m_bSetting = true;
    m_pColumns->clearSelection();
    m_bSetting = false;
    SetModified();
}

// Has the sheet's records set for all columns from the grid widths and the object's width, then
// checks every row to match.
void CPropBook1::OnSelectAll()
{
    CDrawBookPropSheet* sheet = Sheet();
    if (!sheet || !sheet->GetBook())
        return;
    SetAllColumnRecords(sheet->m_columns, sheet->GetGridWidths(), sheet->GetBook()->GetNormalizedRect().Width());
    for (int i = 0; i < m_pColumns->count(); ++i)
        CheckItem(i, true);
    SetModified();
}

// The marks are cleared even without a sheet; the records are cleared when there is one.
void CPropBook1::OnClearAll()
{
    if (CDrawBookPropSheet* sheet = Sheet())
        sheet->m_columns.clear();
    for (int i = 0; i < m_pColumns->count(); ++i)
        CheckItem(i, false);
    SetModified();
}

void CPropBook1::OnRuleColor()
{
    // The dialog receives m_crRule itself to write to, so the starting colour is handed over as a
    // separate copy. When it returns false, the button and the modified state are left alone.
    const COLORREF current = m_crRule;
    if (!RunColorDialog(this, &m_crRule, &current))
        return;
    m_pRuleColor->m_color = m_crRule;
    m_pRuleColor->update();
    SetModified();
    UpdateLineControls();
}
