/*
 * Offers a menu of colour commands with painted swatches and turns the user's choice into a
 * command or an RGB value. RunColorMenu shows the menu and reads the command id stored in the
 * chosen action; the last id opens the colour dialog instead. The swatches take their colours from
 * CColorMenu::GetColor, which reads the window-text colour from the application's palette at each
 * call.
 */
#include "sheets/colorctrls.h"
#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPalette>
#include "platform/stringtable.h"
#include "resources/menus.h"
#include "resources/resource.h"

namespace {
constexpr UINT kFirstColor = ID_COLOR_PALETTE_BLACK;
constexpr UINT kLastColor = ID_COLOR_OTHER;

QColor toQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The swatch of an item: 40 x 14 pixels, eight strips for "その他の色...".
QIcon swatchIcon(UINT id)
{
    QPixmap pm(40, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    if (id == kLastColor) {
        // One pixel less, as drawRect's outline adds a column: w is 39, so the strips start at 0,
        // 4, 9, 14, 19, 24, 29 and 34.
        const int w = pm.width() - 1;
        for (int i = 0; i < 8; ++i) {
            const int left = w * i / 8;
            p.setBrush(toQColor(CColorMenu::GetColor(ID_COLOR_RED + UINT(i))));
            p.drawRect(left, 0, w / 8, pm.height() - 1);
        }
    } else {
        p.setBrush(toQColor(CColorMenu::GetColor(id)));
        p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    }
    return QIcon(pm);
}
}  // namespace

CColorMenu::CColorMenu(QWidget* parent) : QMenu(parent)
{
    // The command ids must be consecutive, and each is also the id of its label in the string
    // table.
    for (UINT id = kFirstColor; id <= kLastColor; ++id) {
        QAction* a = addAction(swatchIcon(id), LoadResString(id));
        a->setData(id);
        a->setObjectName(QString::number(id));
    }
}

COLORREF CColorMenu::GetColor(UINT nId)
{
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    return GetColorCommandColor(nId, RGB(text.red(), text.green(), text.blue()));
}

UINT CColorMenu::GetCommand(QAction* action)
{
    return action ? action->data().toUInt() : 0;
}

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(m_color));
}

void RunColorMenu(QWidget* pButton, const std::function<void(UINT)>& onMenu,
                  const std::function<void(COLORREF)>& onColor)
{
    CColorMenu menu(pButton);
    // A menu closed without a choice gives a null action and so 0, which calls neither function.
    const UINT id = CColorMenu::GetCommand(menu.exec(pButton->mapToGlobal(pButton->rect().bottomLeft())));
    if (id == ID_COLOR_OTHER) {
        COLORREF chosen = 0;
        if (RunColorDialog(pButton, &chosen))
            onColor(chosen);
    } else if (id != 0) {
        onMenu(id);
    }
}

BOOL RunColorDialog(QWidget* parent, COLORREF* pChosen, const COLORREF* pInitial)
{
    const QColor start = pInitial ? toQColor(*pInitial) : QColor();
    const QColor c = QColorDialog::getColor(start, parent);
    // Cancelling gives an invalid colour; *pChosen then keeps what it held.
    if (!c.isValid())
        return FALSE;
    *pChosen = RGB(c.red(), c.green(), c.blue());
    return TRUE;
}
