#pragma once
// The barcode page: data, symbology, start and stop characters, the text
// under the bars, the comments and the sizes of one barcode or a selection
// of barcodes, with a preview drawn the way the object draws itself. OK
// writes the changed attributes once every object's data is valid.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include "platform/gdiobj.h"
#include "sheets/numedits.h"
#include "sheets/drawproppage.h"

class CDrawBarcode;

class CPropBarPage : public CDrawPropPage {
public:
    CPropBarPage();

    void LoadFromObjects(CDrawObjPtrList* pList);
    void ApplyToObjects(CDrawObjPtrList* pList);
    BOOL CanPreview() const;
    void UpdatePreview();
    void SetupStartStop(int nType);
    BOOL ValidateData();

    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    // Numbers in the order of m_nNumber: frame, height, bar width, top
    // margin, bottom margin, left/right margin.
    enum { numFrame, numHeight, numBarWidth, numTopMargin, numBottomMargin, numSideMargin, numCount };
    QString m_strData, m_strTopComment, m_strBottomComment;
    int m_nType = -1, m_nStart = -1, m_nStop = -1;
    int m_nShowText = -1, m_nTopShown = -1, m_nBottomShown = -1;
    int m_nNumber[numCount] = {-1, -1, -1, -1, -1, -1};
    // The text font, its height a point size; none while the objects' differ.
    LOGFONT m_logfont{};
    bool m_bHasFont = false;
    struct Marks {
        BOOL data, font, type, start, stop, showText, topShown, bottomShown, topComment, bottomComment;
        BOOL number[numCount];
    } m_marks{};
    QLabel* m_pPreview = nullptr;
    QLabel* m_pWidth = nullptr;

private:
    void BuildControls();
    void OnTextChanged();
    void OnTypeChanged();
    void OnFontButton();
    void OnNumberChanged(int nIndex);
    void OnCheckClicked(QCheckBox* box, int* pValue, BOOL* pMark);
    // A barcode of the page's settings (the first object's font).
    void FillObject(CDrawBarcode* pObj) const;

    QLineEdit *m_pData = nullptr, *m_pTop = nullptr, *m_pBottom = nullptr;
    QComboBox *m_pType = nullptr, *m_pStart = nullptr, *m_pStop = nullptr;
    QLabel* m_pFace = nullptr;
    QCheckBox *m_pShowText = nullptr, *m_pTopBox = nullptr, *m_pBottomBox = nullptr;
    CDigitEdit* m_pNumber[numCount] = {};
    bool m_bFilling = false;
};
