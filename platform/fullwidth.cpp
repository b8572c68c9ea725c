#include "platform/fullwidth.h"
#include <QAbstractSpinBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QObject>
#include <QWidget>

QChar HalfWidth(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= 0xFF01 && c <= 0xFF5E)
        return QChar(char16_t(c - 0xFEE0));
    if (c == 0x2212)  // the minus sign
        return QChar(u'-');
    return ch;
}

namespace {

// Rewrites the commit of an input method event on its way to a box; the
// composition shows as the input method gives it.
class FullWidthCommits : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod) {
            auto* ime = static_cast<QInputMethodEvent*>(event);
            QString commit = ime->commitString();
            for (QChar& c : commit)
                c = HalfWidth(c);
            if (commit != ime->commitString())
                ime->setCommitString(commit, ime->replacementStart(), ime->replacementLength());
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void TakeFullWidthDigits(QWidget* widget)
{
    // The filter lives with the widget; the input method's events go to the
    // spin box itself, which hands them to its line edit.
    auto* filter = new FullWidthCommits(widget);
    for (QAbstractSpinBox* box : widget->findChildren<QAbstractSpinBox*>())
        box->installEventFilter(filter);
}
