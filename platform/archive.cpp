/*
 * Reads and writes numbers, strings, counts and tagged class and object records over a QIODevice.
 * Write and ReadExact throw when a transfer falls short, while Read returns what it got, and the
 * typed readers build on ReadExact. Classes and objects share one run of indexes: the store map
 * and the load array must advance in the same order, because a later mention of a class or object
 * is written as its index alone.
 */
#include "platform/archive.h"
#include <QBuffer>
#include <cstring>
#include "platform/codepage.h"

namespace {
// A 16-bit tag opens a class or object record: 0 is null, 0xFFFF a new class, a set top bit a
// known class, and other values an object index. 0x7FFF says that the index follows in 32 bits,
// where the top bit again marks a class.
constexpr WORD wNullTag = 0;
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
} // namespace

const char* CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case endOfFile: return "archive: unexpected end of data";
    case badIndex: return "archive: bad object index";
    case badClass: return "archive: unknown class";
    case badSchema: return "archive: schema mismatch";
    case writeFailed: return "archive: write failed";
    case badData: return "archive: damaged data";
    case tempFull: return "archive: no room in the scratch folder";
    // Causes without a text of their own, such as readOnly and writeOnly, end up here.
    default: return "archive: error";
    }
}

CArchive::CArchive(QIODevice* device, Mode mode) : m_mode(mode), m_device(device)
{
    m_loadArray.push_back({nullptr, nullptr}); // index 0: no object
}

CArchive::CArchive(QByteArray* buffer, Mode mode) : m_mode(mode)
{
    auto b = std::make_unique<QBuffer>(buffer);
    if (mode == store) {
        // Append puts new data after the bytes the buffer already holds.
        b->open(QIODevice::WriteOnly | QIODevice::Append);
    } else {
        b->open(QIODevice::ReadOnly);
    }
    m_device = b.get();
    m_ownDevice = std::move(b);
    m_loadArray.push_back({nullptr, nullptr});
}

CArchive::~CArchive() = default;

void CArchive::Write(const void* data, qint64 bytes)
{
    if (m_mode != store)
        throw CArchiveException(CArchiveException::readOnly);
    if (bytes <= 0)
        return;
    if (m_device->write(static_cast<const char*>(data), bytes) != bytes)
        throw CArchiveException(CArchiveException::writeFailed);
}

qint64 CArchive::Read(void* data, qint64 bytes)
{
    if (m_mode != load)
        throw CArchiveException(CArchiveException::writeOnly);
    if (bytes <= 0)
        return 0;
    qint64 got = 0;
    // A device may deliver less than asked in one call, so reading goes on until the request is
    // filled. The end of the data and a read error both end the loop and show only as a short
    // result.
    while (got < bytes) {
        qint64 r = m_device->read(static_cast<char*>(data) + got, bytes - got);
        if (r <= 0)
            break;
        got += r;
    }
    return got;
}

void CArchive::ReadExact(void* data, qint64 bytes)
{
    if (Read(data, bytes) != bytes)
        throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Skip(qint64 bytes)
{
    // Checked up front, so a skip past the end fails before the position moves.
    Require(bytes);
    char buf[4096];
    while (bytes > 0) {
        qint64 n = std::min<qint64>(bytes, sizeof buf);
        ReadExact(buf, n);
        bytes -= n;
    }
}

qint64 CArchive::Remaining() const
{
    // A sequential device has no size to subtract from, so only the bytes ready now count.
    if (m_device->isSequential())
        return m_device->bytesAvailable();
    return m_device->size() - m_device->pos();
}

void CArchive::Require(qint64 bytes) const
{
    if (bytes < 0 || Remaining() < bytes)
        throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Flush()
{
    // QIODevice writes through; nothing is held back here.
}

// bytes is at most 8, the size of the buffer. The lowest byte comes first: 34 12 builds 0x12 and
// then 0x1234.
quint64 CArchive::getLE(int bytes)
{
    unsigned char b[8];
    ReadExact(b, bytes);
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

CArchive& CArchive::operator<<(double v)
{
    quint64 d;
    std::memcpy(&d, &v, 8);
    return putLE(d);
}

CArchive& CArchive::operator>>(float& v)
{
    // Copies the bit pattern instead of converting the number, as the double operators do too.
    DWORD d = DWORD(getLE(4));
    std::memcpy(&v, &d, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    quint64 d = getLE(8);
    std::memcpy(&v, &d, 8);
    return *this;
}

void CArchive::WriteStringBytes(const QByteArray& bytes)
{
    const quint64 len = quint64(bytes.size());
    // A length of 10 takes the prefix 0A, 300 takes FF 2C 01, and 70000 takes FF FF FF 70 11 01
    // 00. 0xFFFE is kept out of the 16-bit form because ReadStringBytes takes that value as the
    // wide marker.
    if (len < 255) {
        *this << BYTE(len);
    } else if (len < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(len);
    } else {
        *this << BYTE(0xFF) << WORD(0xFFFF) << DWORD(len);
    }
    Write(bytes.constData(), bytes.size());
}

QByteArray CArchive::ReadStringBytes()
{
    bool wide = false;
    DWORD len;
    // Goes round a second time only after the wide marker; the other prefixes leave the loop with
    // len set.
    for (;;) {
        BYTE b;
        *this >> b;
        if (b < 0xFF) { len = b; break; }
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {
            // The wide form: the marker, then the length prefix again in characters.
            if (wide)
                throw CArchiveException(CArchiveException::badData);
            wide = true;
            continue;
        }
        if (w < 0xFFFF) { len = w; break; }
        *this >> len;
        break;
    }
    if (!wide) {
        // Checked before the allocation, so a damaged length fails without reserving memory for
        // it.
        Require(len);
        QByteArray out(qsizetype(len), Qt::Uninitialized);
        ReadExact(out.data(), len);
        return out;
    }
    // In the wide form len counts 16-bit units, hence two bytes each.
    Require(qint64(len) * 2);
    QString s(qsizetype(len), Qt::Uninitialized);
    for (DWORD i = 0; i < len; ++i) {
        WORD u;
        *this >> u;
        s[qsizetype(i)] = QChar(u);
    }
    return toAnsi(s);
}

CArchive& CArchive::operator<<(const QString& s)
{
    bool lossless = true;
    WriteStringBytes(toAnsi(s, &lossless));
    // The bytes are written all the same; the flag records the loss, and a later lossless string
    // does not reset it.
    if (!lossless)
        m_bLossyText = true;
    return *this;
}

CArchive& CArchive::operator>>(QString& s)
{
    s = fromAnsi(ReadStringBytes());
    return *this;
}

void CArchive::WriteCount(DWORD count)
{
    // 65534 still fits in the short form. 65535 is the escape value itself and so takes the long
    // one.
    if (count < 0xFFFF) {
        *this << WORD(count);
    } else {
        *this << WORD(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    return d;
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        DWORD idx = it->second;
        // Index 5 is written as 0x8005. Index 0x7FFF would give 0xFFFF, the new-class tag, so it
        // must take the long form.
        if (idx < wBigObjectTag) {
            *this << WORD(wClassTag | idx);
        } else {
            *this << wBigObjectTag << DWORD(dwBigClassTag | idx);
        }
        return;
    }
    if (m_nMapCount >= nMaxMapCount)
        throw CArchiveException(CArchiveException::badIndex);
    *this << wNewClassTag << WORD(cls->m_wSchema);
    QByteArray name(cls->m_lpszClassName);
    *this << WORD(name.size());
    Write(name.constData(), name.size());
    // The index is taken once the whole record is written; ReadClass adds its entry at the same
    // point.
    m_storeMap[cls] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* obj)
{
    if (!obj) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(obj);
    if (it != m_storeMap.end()) {
        DWORD idx = it->second;
        // Index 0x7FFF equals the escape tag itself, so it also needs the long form.
        if (idx < wBigObjectTag) {
            *this << WORD(idx);
        } else {
            *this << wBigObjectTag << idx;
        }
        return;
    }
    // The class record comes first and may take an index of its own. ReadObject adds class and
    // object in the same order; swapping them here would shift the indexes that follow.
    WriteClass(obj->GetRuntimeClass());
    if (m_nMapCount >= nMaxMapCount)
        throw CArchiveException(CArchiveException::badIndex);
    // Registered before its contents are written, so a member that leads back to obj writes an
    // index instead of recursing without end.
    m_storeMap[obj] = m_nMapCount++;
    const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, UINT* schema)
{
    WORD tag;
    *this >> tag;
    DWORD obTag;
    if (tag == wBigObjectTag) {
        *this >> obTag;
    } else {
        // Moves the class flag from bit 15 to bit 31, so short and long tags look alike from here
        // on: 0x8005 becomes 0x80000005.
        obTag = (DWORD(tag & wClassTag) << 16) | (tag & ~wClassTag);
    }
    if (tag == wNullTag || !(tag == wNewClassTag || (obTag & dwBigClassTag)))
        throw CArchiveException(CArchiveException::badClass);
    const CRuntimeClass* cls = nullptr;
    UINT wSchema = 0;
    if (tag == wNewClassTag) {
        WORD s, nameLen;
        *this >> s >> nameLen;
        // At most 63 bytes, which leaves room for the terminator.
        if (nameLen == 0 || nameLen >= 64)
            throw CArchiveException(CArchiveException::badClass);
        char name[64];
        ReadExact(name, nameLen);
        name[nameLen] = 0;
        cls = CRuntimeClass::FromName(name);
        if (!cls || !cls->m_pfnCreateObject)
            throw CArchiveException(CArchiveException::badClass);
        if (cls->m_wSchema != s)
            throw CArchiveException(CArchiveException::badSchema);
        wSchema = s;
        if (m_loadArray.size() >= nMaxMapCount)
            throw CArchiveException(CArchiveException::badIndex);
        m_loadArray.push_back({cls, nullptr});
    } else {
        DWORD idx = obTag & ~dwBigClassTag;
        // The index must name a class entry: index 0 and object entries have no cls and are
        // refused.
        if (idx == 0 || idx >= m_loadArray.size() || !m_loadArray[idx].cls || m_loadArray[idx].obj)
            throw CArchiveException(CArchiveException::badIndex);
        cls = m_loadArray[idx].cls;
        wSchema = cls->m_wSchema;
    }
    if (expected && !cls->IsDerivedFrom(expected))
        throw CArchiveException(CArchiveException::badClass);
    if (schema)
        *schema = wSchema;
    return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    // An object reference (a tag below the class flag, not the new-class tag)
    // names an object read before.
    qint64 start = m_device->pos();
    WORD tag;
    *this >> tag;
    if (tag == wNullTag)
        return nullptr;
    if (tag != wNewClassTag && !(tag & wClassTag)) {
        DWORD idx = tag;
        if (tag == wBigObjectTag) {
            *this >> idx;
            if (idx & dwBigClassTag) {
                // A big class tag: hand back to the class reader.
                m_device->seek(start);
                goto readClass;
            }
        }
        // Refuses class entries as well as objects whose loading failed, since both have a null
        // obj.
        if (idx == 0 || idx >= m_loadArray.size() || !m_loadArray[idx].obj)
            throw CArchiveException(CArchiveException::badIndex);
        CObject* ob = m_loadArray[idx].obj;
        if (expected && !ob->IsKindOf(expected))
            throw CArchiveException(CArchiveException::badClass);
        // Further references return the same pointer, so the caller gets no second object to own.
        // The object has to stay alive while later records may refer to it.
        return ob;
    }
    // ReadClass reads the tag itself, so it is put back first; the device must be able to seek.
    m_device->seek(start);
readClass:
    const CRuntimeClass* cls = ReadClass(expected);
    std::unique_ptr<CObject> ob(cls->CreateObject());
    if (!ob)
        throw CArchiveException(CArchiveException::badClass);
    if (m_loadArray.size() >= nMaxMapCount)
        throw CArchiveException(CArchiveException::badIndex);
    // Kept as an index because nested objects append entries during Serialize. The first class
    // read is entry 1 and its object entry 2; a second object of that class comes with tag 0x8001
    // and, with nothing nested, becomes entry 3.
    const size_t slot = m_loadArray.size();
    // Entered before its contents are read, matching WriteObject, so that members can refer back
    // to it.
    m_loadArray.push_back({nullptr, ob.get()});
    try {
        ob->Serialize(*this);
    } catch (...) {
        // The object is destroyed as the exception leaves, so its entry must not keep the pointer.
        m_loadArray[slot].obj = nullptr;
        throw;
    }
    // Ownership passes to the caller; the load array keeps a plain pointer.
    return ob.release();
}
