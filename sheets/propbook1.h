#pragma once
// The first page of the table-object sheet: rows per page, background and
// transparency, the ruled lines, the spacing between cells, and which table
// columns the object shows. It edits the sheet's copies, never the object.
#include <QCheckBox>
#include <QListWidget>
#include "sheets/numedits.h"
#include "sheets/proppage.h"

class CColorButton;
class CDrawBook;
class CDrawBookPropSheet;
class QSpinBox;

// The shown-columns list: one checkable line per table column.
class CColumnCheckListBox : public QListWidget {
public:
    explicit CColumnCheckListBox(QWidget* parent = nullptr);
};

class CPropBook1 : public CDrawPropPage {
public:
    CPropBook1();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Fills the controls from the page's fields and the sheet's columns.
    void FillControls(CDrawBook* pBook);
    void UpdateLineControls();

    int m_nRows = 0;
    int m_bReplace = 0;
    int m_bTrans = 0;
    int m_bRuledLines = 0;
    int m_nRuleWidth = 0;
    COLORREF m_crRule = 0;
    QString m_strColSpacing, m_strRowSpacing;

    QLineEdit* m_pRows = nullptr;
    QLineEdit* m_pRuleWidth = nullptr;
    QWidget* m_pRuleWidthBox = nullptr;
    QCheckBox *m_pReplace = nullptr, *m_pTrans = nullptr, *m_pRuledLines = nullptr;
    CColorButton* m_pRuleColor = nullptr;
    CHundredthsField *m_pColSpacing = nullptr, *m_pRowSpacing = nullptr;
    CColumnCheckListBox* m_pColumns = nullptr;

private:
    void BuildControls();
    void ShowFields();
    void OnRowsChanged();
    void OnColumnChosen(int nItem);
    void OnSelectAll();
    void OnClearAll();
    void OnRuleColor();
    void CheckItem(int nItem, bool bChecked);
    CDrawBookPropSheet* Sheet() const;

    bool m_bSetting = false;
};
