#pragma once
// A control carries its dialog id as its object name, so that the program's
// own code and the tests find it by id.
#include <QString>

template <class W>
W* WithCtrlId(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}
