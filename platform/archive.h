#pragma once
// The archive: byte-exact to the framework's archive format that documents and
// table-data files are written in. Little-endian integers and doubles, CString
// with its length prefixes, counts, and archived objects with class tags whose
// indexes run across the whole archive.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <exception>
#include <map>
#include <memory>
#include <vector>
#include "platform/object.h"
#include "platform/wintypes.h"

class CArchiveException : public std::exception {
public:
    // tempFull: a record that needs the scratch folder found no room there;
    // the file itself may be sound.
    enum Cause { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, writeFailed, badData,
                 tempFull };
    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    const char* what() const noexcept override;
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Over a device opened by the caller (a file, a QSaveFile, a buffer).
    CArchive(QIODevice* device, Mode mode);
    // Over memory: storing appends to *buffer, loading reads it from the start.
    CArchive(QByteArray* buffer, Mode mode);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }

    // What the objects being read or written may consult (the document).
    void* m_pDocument = nullptr;

    void Write(const void* data, qint64 bytes);
    // Reads up to bytes; returns what was read (fewer at the end of the data).
    qint64 Read(void* data, qint64 bytes);
    // Reads exactly bytes, else throws endOfFile.
    void ReadExact(void* data, qint64 bytes);
    // Skips bytes of the input, else throws endOfFile.
    void Skip(qint64 bytes);
    // Bytes left to read: every length taken from the data is checked against it.
    qint64 Remaining() const;
    // Throws endOfFile when fewer than bytes remain.
    void Require(qint64 bytes) const;
    void Flush();

    CArchive& operator<<(BYTE v) { Write(&v, 1); return *this; }
    CArchive& operator<<(char v) { Write(&v, 1); return *this; }
    CArchive& operator<<(WORD v) { return putLE(v); }
    CArchive& operator<<(short v) { return putLE(WORD(v)); }
    CArchive& operator<<(int v) { return putLE(DWORD(v)); }
    CArchive& operator<<(DWORD v) { return putLE(v); }
    CArchive& operator<<(double v);
    // CString form in code page 932.
    CArchive& operator<<(const QString& s);

    CArchive& operator>>(BYTE& v) { ReadExact(&v, 1); return *this; }
    CArchive& operator>>(char& v) { ReadExact(&v, 1); return *this; }
    CArchive& operator>>(WORD& v) { v = WORD(getLE(2)); return *this; }
    CArchive& operator>>(short& v) { v = short(getLE(2)); return *this; }
    CArchive& operator>>(int& v) { v = int(getLE(4)); return *this; }
    CArchive& operator>>(DWORD& v) { v = DWORD(getLE(4)); return *this; }
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(QString& s);

    // The CString form with raw bytes (no code-page conversion).
    void WriteStringBytes(const QByteArray& bytes);
    // Reads a CString; the wide form is converted to code page 932 bytes.
    QByteArray ReadStringBytes();
    // Set when a string written through operator<< had characters that code
    // page 932 cannot hold (they were written as "?").
    bool m_bLossyText = false;

    void WriteCount(DWORD count);
    DWORD ReadCount();

    // Archived objects with their class tags.
    void WriteObject(const CObject* obj);
    // Reads an object; a class not registered, a schema that differs, a bad
    // index or a class not derived from expected throws. The caller owns it.
    CObject* ReadObject(const CRuntimeClass* expected);
    // A class tag alone (the framework's WriteClass/ReadClass).
    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* expected = nullptr, UINT* schema = nullptr);

private:
    template <class T> CArchive& putLE(T v)
    {
        unsigned char b[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            b[i] = (unsigned char)((quint64(v) >> (8 * i)) & 0xFF);
        Write(b, sizeof(T));
        return *this;
    }
    quint64 getLE(int bytes);

    Mode m_mode;
    QIODevice* m_device;
    std::unique_ptr<QIODevice> m_ownDevice;
    // Storing: what has an index already. Loading: index -> class or object.
    std::map<const void*, DWORD> m_storeMap;
    struct Loaded { const CRuntimeClass* cls; CObject* obj; };
    std::vector<Loaded> m_loadArray;
    DWORD m_nMapCount = 1;
};
