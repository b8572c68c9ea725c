#pragma once
// Acting on the next modal dialog once it shows, and finding its controls by
// their ids.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

inline void onModal(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
            // Never left open: a test that did not close it fails.
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                ADD_FAILURE() << "dialog left open";
                d->reject();
            }
        }
    });
    timer->start();
}

template <class W>
W* byId(QWidget* root, int id)
{
    return root->findChild<W*>(QString::number(id));
}
