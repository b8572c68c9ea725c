/*
 * Watches widget moves through one filter on the application; when a widget around the focus
 * widget moves, the focus widget's place is worked out anew and handed to the input method.
 */
#include "platform/inputplace.h"
#include <QApplication>
#include <QInputMethod>
#include <QTransform>
#include <QWidget>

namespace {

class PlaceFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the events of every object, windows included, so isWidgetType must hold
        // before the cast below. Returning false lets each event go on to its receiver.
        if (event->type() != QEvent::Move || !watched->isWidgetType())
            return false;
        QWidget* focus = QApplication::focusWidget();
        const auto* moved = static_cast<QWidget*>(watched);
        // The focus widget's own moves Qt follows itself.
        if (focus && moved != focus && moved->isAncestorOf(focus))
            Tell(focus);
        return false;
    }

private:
    static void Tell(QWidget* focus)
    {
        QTransform place;
        const QPoint at = focus->mapTo(focus->window(), QPoint(0, 0));
        place.translate(at.x(), at.y());
        QInputMethod* im = QGuiApplication::inputMethod();
        im->setInputItemTransform(place);
        im->setInputItemRectangle(focus->rect());
        im->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImInputItemClipRectangle);
    }
};

}  // namespace

void FollowInputMethodPlace()
{
    static PlaceFollower* follower = nullptr;
    // Without an application the pointer stays null, so a later call can still install the filter;
    // once installed, further calls do nothing.
    if (follower || !qApp)
        return;
    follower = new PlaceFollower(qApp);
    qApp->installEventFilter(follower);
}
