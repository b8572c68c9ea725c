#pragma once
// Hand-made record bytes: little-endian fields as the archive lays them out,
// for fixtures written from the record tables rather than by the writers
// under test.
#include <QByteArray>
#include <QString>
#include <cstring>

struct Bytes {
    QByteArray b;
    Bytes& u8(int v)
    {
        b.append(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(int v) { return u8(v).u8(v >> 8); }
    Bytes& i32(qint64 v)
    {
        for (int i = 0; i < 4; ++i)
            u8(int((quint64(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& f64(double d)
    {
        quint64 v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            u8(int((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // The short CString form (below 255 bytes).
    Bytes& str(const QByteArray& s)
    {
        u8(int(s.size()));
        b.append(s);
        return *this;
    }
    // The wide-string form: a 32-bit count and the UTF-16 units.
    Bytes& wstr(const QString& s)
    {
        i32(s.size());
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    Bytes& raw(const QByteArray& s)
    {
        b.append(s);
        return *this;
    }
    // A new-class tag with its schema and name.
    Bytes& newClass(int schema, const QByteArray& name)
    {
        u16(0xFFFF).u16(schema).u16(int(name.size()));
        b.append(name);
        return *this;
    }
};
