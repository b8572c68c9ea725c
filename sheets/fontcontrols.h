#pragma once
// The font's controls as the text page, the table object's second page and
// the attribute defaults build them: the face and size boxes, the colour
// button and the bold, italic and underline boxes, each named by its id.
#include <QString>
#include "sheets/numedits.h"

class CColorButton;
class CFontNameCombo;
class CFontSizeCombo;
class QWidget;

// The face (1394) and size (1395) boxes of the font bar's kind; in a dialog
// they take the focus from the keyboard too.
struct FontBoxes {
    CFontNameCombo* pFace;
    CFontSizeCombo* pSize;
};
FontBoxes BuildFontBoxes(QWidget* parent);

// The colour button, 40 x 20; tip "Color" where the dialog shows one.
CColorButton* BuildFontColorButton(unsigned id, QWidget* parent, bool bTip);

// "太字", "斜体" and "下線" by their ids; Check is a plain box where one value
// is edited, a three-state box where several objects' values may differ.
template <class Check>
struct FontStyleBoxes {
    Check *pBold, *pItalic, *pUnderline;
};
template <class Check>
FontStyleBoxes<Check> BuildFontStyleBoxes(unsigned boldId, unsigned italicId, unsigned underlineId, QWidget* parent)
{
    return {named(new Check(QStringLiteral("太字"), parent), boldId),
            named(new Check(QStringLiteral("斜体"), parent), italicId),
            named(new Check(QStringLiteral("下線"), parent), underlineId)};
}
