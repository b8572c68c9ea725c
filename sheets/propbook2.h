#pragma once
// The second page of the table-object sheet: the attributes of one shown
// column or of all of them ("全体"), and the table object's cell size
// settings. It edits the sheet's column records, which it finds by their
// column numbers every time: the first page may delete records meanwhile.
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <vector>
#include "sheets/numedits.h"
#include "sheets/drawproppage.h"

class CColorButton;
class CDrawBook;
class CDrawBookPropSheet;
class CFontNameCombo;
class CFontSizeCombo;
struct BookColumn;

// The colour button's colour while the edited columns differ.
constexpr COLORREF kBookMixedColor = 0x00BEBEBE;

class CPropBook2 : public CDrawPropPage {
public:
    CPropBook2();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void FillControls(CDrawBook* pBook);
    void LoadColumns();
    void ApplyToColumns();
    void UpdateControlStates();
    void SetColor(COLORREF color);
    void SetColorFromMenu(UINT nId);

    // Table object settings.
    int m_bAutoCellSize = 0;
    int m_bFit = 0;
    QString m_strRowHeight;
    // Column attributes; -1 where the edited records differ.
    int m_nColumnSel = -1;
    QString m_strWidth;
    int m_nHor = -1, m_nVer = -1;
    int m_nLines = 0, m_nLineDis = 0, m_nCharDis = 0;
    int m_nFontSize = -1;
    COLORREF m_color = 0;
    int m_nAutoSize = -1, m_nBold = -1, m_nItalic = -1, m_nUnderline = -1;
    int m_nDirection = -1, m_nJustify = -1;
    int m_nDecimals = -1, m_nRounding = -1, m_nThousands = -1, m_nCurrency = -1, m_nCurrencyKind = -1;
    // The column numbers of the records shown.
    std::vector<int> m_editedColumns;
    struct Changed {
        bool width = false, hor = false, ver = false, lines = false, lineDis = false, charDis = false;
        bool face = false, size = false, color = false, italic = false, bold = false, underline = false;
        bool direction = false, autoSize = false, justify = false, thousands = false, currency = false;
        bool currencyKind = false, decimals = false, rounding = false;
    } m_changed;

    QCheckBox *m_pAutoCellSize = nullptr, *m_pFit = nullptr;
    CHundredthsField *m_pRowHeight = nullptr, *m_pWidth = nullptr;
    QComboBox *m_pColumn = nullptr, *m_pHor = nullptr, *m_pVer = nullptr;
    QComboBox *m_pDecimals = nullptr, *m_pRounding = nullptr;
    CDigitEdit *m_pLines = nullptr, *m_pLineDis = nullptr, *m_pCharDis = nullptr;
    QWidget *m_pLinesBox = nullptr, *m_pLineDisBox = nullptr, *m_pCharDisBox = nullptr;
    CFontNameCombo* m_pFace = nullptr;
    CFontSizeCombo* m_pSize = nullptr;
    CColorButton* m_pColor = nullptr;
    CThreeStateCheck *m_pAutoSize = nullptr, *m_pBold = nullptr, *m_pItalic = nullptr, *m_pUnderline = nullptr;
    CThreeStateCheck *m_pJustify = nullptr, *m_pThousands = nullptr, *m_pCurrency = nullptr;
    QRadioButton *m_pHoriz = nullptr, *m_pVert = nullptr;
    QListWidget* m_pCurrencyKind = nullptr;

private:
    void BuildControls();
    void FillColumnList();
    void Show();
    void OnColumnChosen();
    void OnLinesEdited();
    void OnSpacingEdited(CDigitEdit* pEdit, int* pValue, bool* pFlag);
    void OnAutoSize();
    void OnColorButton();
    void ClearJustify();
    void Modified();
    CDrawBookPropSheet* Sheet() const;
    std::vector<BookColumn*> EditedRecords() const;

    bool m_bSetting = false;
};
