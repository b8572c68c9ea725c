/*
 * Builds the face and size boxes and the colour button that the font pages share, naming each one
 * by its id so that a page can look it up.
 */
#include "sheets/fontcontrols.h"
#include "app/fontbar.h"
#include "sheets/colorctrls.h"

FontBoxes BuildFontBoxes(QWidget* parent)
{
    FontBoxes boxes{named(new CFontNameCombo(parent), 1394), named(new CFontSizeCombo(parent), 1395)};
    // StrongFocus accepts Tab as well as clicks.
    boxes.pFace->setFocusPolicy(Qt::StrongFocus);
    boxes.pSize->setFocusPolicy(Qt::StrongFocus);
    return boxes;
}

CColorButton* BuildFontColorButton(unsigned id, QWidget* parent, bool bTip)
{
    auto* button = named(new CColorButton(parent), id);
    if (bTip)
        button->setToolTip(QStringLiteral("Color"));
    button->setFixedSize(40, 20);
    return button;
}
