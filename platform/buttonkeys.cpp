#include "platform/buttonkeys.h"
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcutEvent>

namespace {

void PressAtOnce(QAbstractButton* button)
{
    // As the toolkit's own press by a key: a check box takes the focus too.
    if (button->isCheckable() && (button->focusPolicy() & Qt::TabFocus))
        button->setFocus(Qt::ShortcutFocusReason);
    button->click();
}

// The message box's button whose letter the key is, as the box itself
// matches it: without Alt (that one comes as the button's shortcut).
QAbstractButton* ButtonOfLetter(QMessageBox* box, const QKeyEvent& e)
{
    if (e.modifiers() & Qt::AltModifier)
        return nullptr;
    const int key = e.key();
    if (key == 0 || key == Qt::Key_unknown)
        return nullptr;
    for (QAbstractButton* b : box->buttons()) {
        const QKeySequence shortcut = b->shortcut();
        if (!shortcut.isEmpty() && shortcut[0].key() == key && b->isEnabled() && b->isVisible())
            return b;
    }
    return nullptr;
}

class ButtonKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Shortcut) {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (button && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
                PressAtOnce(button);
                return true;
            }
        } else if (e->type() == QEvent::KeyPress) {
            // Its buttons hand the box the keys they do not take.
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                if (QAbstractButton* button = ButtonOfLetter(box, *static_cast<QKeyEvent*>(e))) {
                    e->accept();
                    PressAtOnce(button);
                    return true;
                }
        }
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

void ClickButtonsAtOnceByTheirKeys()
{
    static ButtonKeys* installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new ButtonKeys(qApp);
    qApp->installEventFilter(installed);
}
