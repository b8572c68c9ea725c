#pragma once
// The calculation page: the expression built with buttons and the list of
// the other fields, the field number, the number format of the result.
// Written into the objects at every change, like the text page.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include "sheets/drawproppage.h"
#include "sheets/numedits.h"

class CDrawObj;
class CDrawObjPtrList;
class CDrawTextPropSheet;
class CLayboardDoc;

// The expression's last token: a number, "n" with a field number, an
// operator or a parenthesis. Types: 0 empty expression, 1 number, 2 field
// reference, 3 anything that does not end in a digit.
QString GetLastToken(const QString& expression);
int GetLastTokenType(const QString& expression);
QString DropLastToken(const QString& expression);

class CPropTextCalcPage : public CDrawPropPage {
public:
    CPropTextCalcPage();

    void LoadFromObjects(CDrawObjPtrList* pList);
    void ApplyToObjects(CDrawObjPtrList* pList);
    void OnExpressionChanged();
    void FillFieldList(CDrawObjPtrList* pList);
    void FillCurrencyList();

    // The editing actions of the buttons and the field list.
    void OnAddValue();
    void OnOperator(QChar op);
    void OnOpenParen();
    void OnCloseParen();
    void OnAddField(int nFieldNo);
    void OnBack();
    void OnClear();
    void OnFieldNumber();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override { return TRUE; }
    void OnOK() override;

    QString m_strExpression;
    int m_nFieldNo = 0;
    int m_nDecimals = -1, m_nRounding = -1, m_nThousands = -1, m_nCurrencyShown = -1, m_nCurrencyKind = -1;
    bool m_bFieldNoChanged = false, m_bExprChanged = false, m_bDecimalsChanged = false;
    bool m_bRoundingChanged = false, m_bThousandsChanged = false, m_bCurrencyShownChanged = false;
    bool m_bCurrencyKindChanged = false;

    CNumExprEdit* m_pExpr = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pFieldButton = nullptr;
    QListWidget* m_pFields = nullptr;
    CSignedNumEdit* m_pValue = nullptr;
    QComboBox *m_pDecimals = nullptr, *m_pRounding = nullptr;
    CThreeStateCheck *m_pThousands = nullptr, *m_pCurrency = nullptr;
    QListWidget* m_pCurrencyKind = nullptr;

private:
    void BuildControls();
    void ShowValues();
    void SetExpression(const QString& expression);
};

// A text object's new field number, unused by any other text object.
class CFieldNumberDlg : public QDialog, public CDataExchangeHost {
public:
    CFieldNumberDlg(CDrawObj* pObj, QWidget* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    int DoModal();

    int m_nOldNo = 0;
    int m_nNewNo = 0;

protected:
    void accept() override { OnOK(); }
    void OnOK();

private:
    CDrawObj* m_pObj;
    QLabel* m_pOld = nullptr;
    QLineEdit* m_pNew = nullptr;
};
