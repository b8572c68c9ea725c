#pragma once
// BIFF8 record numbers and sizes shared by the writer and the stream checks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <type_traits>

namespace xls::biff {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString = 0x0207;

constexpr uint16_t kVersion8 = 0x0600;
constexpr uint16_t kDtGlobals = 0x0005;
constexpr uint16_t kDtWorksheet = 0x0010;

// The largest record body; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;

// The XF of every written cell: the first cell XF after the 15 style XFs.
constexpr uint16_t kCellXf = 15;

} // namespace xls::biff

class QString;

namespace xls {

// A growing array of plain values in one block that realloc enlarges: a
// large block grows in place or by moving its pages, never by copying it
// beside itself, so the array costs what it holds.
template <class T>
class GrowBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowBuffer() = default;
    GrowBuffer(const GrowBuffer&) = delete;
    GrowBuffer& operator=(const GrowBuffer&) = delete;
    GrowBuffer(GrowBuffer&& o) noexcept : m_p(o.m_p), m_size(o.m_size), m_cap(o.m_cap)
    {
        o.m_p = nullptr;
        o.m_size = o.m_cap = 0;
    }
    GrowBuffer& operator=(GrowBuffer&& o) noexcept
    {
        std::swap(m_p, o.m_p);
        std::swap(m_size, o.m_size);
        std::swap(m_cap, o.m_cap);
        return *this;
    }
    ~GrowBuffer() { std::free(m_p); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_p; }
    const T* data() const { return m_p; }
    T& operator[](size_t i) { return m_p[i]; }
    const T& operator[](size_t i) const { return m_p[i]; }
    void push_back(T v) { *grow(1) = v; }
    void append(const T* p, size_t n)
    {
        if (n)
            std::memcpy(grow(n), p, n * sizeof(T));
    }
    // Room for n more values at the end, which the caller fills.
    T* grow(size_t n)
    {
        if (m_size + n > m_cap)
            reserve(std::max(m_size + n, m_cap + m_cap / 2 + 64));
        T* at = m_p + m_size;
        m_size += n;
        return at;
    }
    void reserve(size_t n)
    {
        if (n <= m_cap)
            return;
        void* p = std::realloc(m_p, n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        m_p = static_cast<T*>(p);
        m_cap = n;
    }
    void clear()
    {
        std::free(m_p);
        m_p = nullptr;
        m_size = m_cap = 0;
    }

private:
    T* m_p = nullptr;
    size_t m_size = 0, m_cap = 0;
};
// FormatNumber(value) into *out, reusing its memory.
void FormatNumberInto(double value, QString* out);
// libgsf set up once for the process.
void EnsureGsf();
// Gives the bytes of a stream piece by piece to write, which returns false
// when they could not be written; false when anything failed.
using StreamWrite = std::function<bool(const char* p, size_t n)>;
using StreamProducer = std::function<bool(const StreamWrite& write)>;
// A compound file holding one stream of that name with what produce writes,
// written over fd (closed on return), flushed to the disk when sync; false
// on any failure. Big sectors (4096 bytes) read faster but need a newer
// reader than the usual 512.
bool WriteCompoundFd(int fd, const char* name, const StreamProducer& produce, bool sync, bool bigSectors = false);
// The same with the stream made of parts.
bool WriteCompoundFd(int fd, const char* name, const std::string* const parts[], int nParts, bool sync,
                     bool bigSectors = false);
} // namespace xls
