#pragma once
// A record written through the archive as the object stores it, and an
// object read from record bytes (the archive's exceptions pass through).
#include <QByteArray>
#include "platform/archive.h"

template <class T> QByteArray StoreRecord(T& obj)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    obj.Serialize(ar);
    ar.Flush();
    return out;
}

template <class T> void LoadRecord(T& obj, const QByteArray& bytes)
{
    QByteArray in = bytes;
    CArchive ar(&in, CArchive::load);
    obj.Serialize(ar);
}
