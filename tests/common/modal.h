#pragma once
// Acting on a modal dialog from a test: the action runs once the next modal
// window is shown; a dialog the action leaves open fails the test and is
// closed, so a test never hangs on it.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

inline void OnNextModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
            ADD_FAILURE() << "dialog left open";
            d->reject();
        }
    });
    timer->start();
}

// A control of a dialog by its id.
template <class W>
W* ById(QWidget* root, int id)
{
    return root->findChild<W*>(QString::number(id));
}

// Calls act on the modal dialog of that class once it shows.
template <class Dialog>
void WhenShown(const std::function<void(Dialog*)>& act)
{
    QTimer* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            act(dlg);
        }
    });
    poll->start(20);
}
