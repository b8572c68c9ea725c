#include "platform/msgbox.h"
#include <QApplication>
#include <QMessageBox>
#include "platform/docview.h"
#include "platform/keyboardreturn.h"
#include "platform/stringtable.h"

namespace {

constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;

MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}
QString& title()
{
    static QString t = QStringLiteral("Orvanta");
    return t;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook h)
{
    hook() = std::move(h);
}

void SetMessageBoxTitle(const QString& t)
{
    title() = t;
}

int AfxMessageBox(const QString& text, UINT type, UINT)
{
    if (hook())
        return hook()(text, type);
    // The window that had the keyboard has it again after the box, however
    // the window manager hands the focus on as the box closes.
    KeyboardReturnScope keyboard;
    // Owned by the active window, or by the main window while none is (a
    // window has just closed): a box without an owner goes behind the main
    // window at a click there. A window that stands only for a while (the
    // splash window of the start, one already hidden) owns none: as it
    // closes it would take the box with it, unanswered.
    QWidget* owner = QApplication::activeWindow();
    if (owner && (owner->windowType() == Qt::SplashScreen || !owner->isVisible()))
        owner = nullptr;
    QMessageBox box(owner ? owner : AfxGetMainWnd());
    box.setWindowTitle(title());
    box.setText(text);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { int id; QMessageBox::StandardButton b; };
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}}; break;
    case MB_YESNO: buttons = {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}}; break;
    default: buttons = {{IDOK, QMessageBox::Ok}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons)
        all |= b.b;
    box.setStandardButtons(all);
    box.setDefaultButton(buttons.front().b);
    const int r = box.exec();
    for (const B& b : buttons)
        if (r == b.b)
            return b.id;
    // Closed by the window's close button: the platform answers Cancel (or OK alone).
    return buttons.size() == 1 ? IDOK : IDCANCEL;
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    return AfxMessageBox(LoadResString(stringId), type, helpId);
}
