#pragma once
// The text page: every text attribute of one or many text objects, written
// into the objects at every change (the text sheet's Cancel puts them back).
// Only attributes the user changed are written, bold, italic and underline
// included.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include "objects/wstring.h"
#include "sheets/drawproppage.h"
#include "sheets/colorctrls.h"
#include "sheets/numedits.h"

class CDrawObj;
class CDrawObjPtrList;
class CDrawRect;
class CDrawTextPropSheet;
class CLayboardDoc;

class CPropTextPage : public CDrawPropPage {
public:
    CPropTextPage();

    void LoadFromObjects(CDrawObjPtrList* pList);
    void ApplyToObjects(CDrawObjPtrList* pList);
    void UpdateControlStates();
    void OnTextChanged();
    void SetColor(COLORREF color);
    void SetColorFromMenu(UINT nId);
    // Shows an object's new automatic size without marking it.
    void SetFontSize(CDrawObj* pObj, int nHeight);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override { return TRUE; }
    void OnOK() override;

    // Where the objects differ: -1 (or an empty text).
    int m_nHor = -1, m_nVer = -1, m_nColumn = -1, m_nDateFormat = -1;
    WString m_text;
    // The text was written into the objects since the last OK or Apply: the
    // lines it ends with go into the input history then.
    bool m_bTextApplied = false;
    QString m_strLines, m_strLineDis, m_strCharDis;
    int m_nFontSize = -1;
    COLORREF m_color = 0;
    int m_nAutoSize = -1, m_nBold = -1, m_nItalic = -1, m_nUnderline = -1;
    int m_nReplace = -1, m_nTrans = -1, m_nSame = -1, m_nAutoDate = -1;
    int m_nDirection = -1;
    // What the user changed.
    struct Marks {
        bool hor = false, ver = false, column = false, lines = false, lineDis = false, charDis = false;
        bool face = false, size = false, color = false, text = false, italic = false, bold = false;
        bool underline = false, replace = false, trans = false, autoDate = false, dateFormat = false;
        bool direction = false, autoSize = false, same = false;
    } m_marks;

    // The controls, by their ids.
    QComboBox *m_pHor = nullptr, *m_pVer = nullptr, *m_pColumn = nullptr, *m_pFace = nullptr, *m_pSize = nullptr;
    QComboBox *m_pFixWords = nullptr, *m_pDateFormat = nullptr;
    CDigitEdit *m_pLines = nullptr, *m_pLineDis = nullptr, *m_pCharDis = nullptr;
    QSpinBox *m_pLinesSpin = nullptr, *m_pLineDisSpin = nullptr, *m_pCharDisSpin = nullptr;
    CColorButton* m_pColor = nullptr;
    CThreeStateCheck *m_pAutoSize = nullptr, *m_pBold = nullptr, *m_pItalic = nullptr, *m_pUnderline = nullptr;
    CThreeStateCheck *m_pSame = nullptr, *m_pTrans = nullptr, *m_pReplace = nullptr, *m_pAutoDate = nullptr;
    QRadioButton *m_pHoriz = nullptr, *m_pVert = nullptr;
    QPlainTextEdit* m_pText = nullptr;

private:
    void BuildControls();
    void ShowValues();
    int LinesValue() const;
    // A number box's rule: FALSE puts its previous text back.
    void OnNumberChanged(CDigitEdit* edit, QString* pPrevious, int nMax, bool* pMark);
    void OnColumnChanged();
    void OnAutoSizeClicked();
    void OnAutoDateClicked();
    void OnColorButton();
    void Changed();
    int DateFormatIndex(const QString& pattern) const;

    bool m_bSetting = false;  // the page itself fills controls
    QString m_strPrevText;
};

// "A".."Z", then two letters: the name of table column c (from 0).
QString ColumnLetters(int c);
