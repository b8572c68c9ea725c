#pragma once
// What the attribute pages share: the object list taken from their sheet,
// the loaded flag, the document of the objects, the three-state display.
#include <QCheckBox>
#include <QRadioButton>
#include <functional>
#include <initializer_list>
#include "platform/propsheet.h"

class CDrawObjPtrList;
class QComboBox;
class CDrawTextPropSheet;
class CLayboardDoc;

class CDrawPropPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;

    CDrawObjPtrList* m_pObjects = nullptr;
    BOOL m_bLoaded = FALSE;

protected:
    // The sheet's object list (NULL outside a sheet).
    CDrawObjPtrList* SheetObjects() const;
    // NULL outside the text sheet.
    CDrawTextPropSheet* TextSheet() const;
    CLayboardDoc* Document() const;
    // 1 set, 0 clear, anything else the indeterminate state.
    static void ShowCheck(QCheckBox* box, int nValue);
    // A click on a box: 1 becomes 0, anything else 1; shown and marked.
    static void ToggleCheck(QCheckBox* box, int* pValue, bool* pMark);
    // Boxes whose click toggles their value (ToggleCheck), then tells changed.
    struct Toggle {
        QCheckBox* box;
        int* pValue;
        bool* pMark;
    };
    void ConnectToggles(std::initializer_list<Toggle> toggles, const std::function<void()>& changed);
    // The writing direction's buttons: across 0, down 1; marked, then changed.
    void ConnectDirection(QRadioButton* horiz, QRadioButton* vert, int* pDirection, bool* pMark,
                          const std::function<void()>& changed);
};

// The alignment lists of text, by their ids: "左端", "中央", "右端" across,
// "上端", "中央", "下端" down.
QComboBox* HorAlignList(unsigned id, QWidget* parent);
QComboBox* VerAlignList(unsigned id, QWidget* parent);
