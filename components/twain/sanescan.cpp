/*
 * Drives a SANE device through numbered options and turns its frames into Windows DIBs.
 * DeviceOptions::Find maps well-known option names to indices, and the other functions take those
 * indices, with a negative one standing for an absent option that reads as empty and is skipped on
 * writing. RunScan writes the settings, then for each page starts the device, collects the bytes
 * with ReadFrame, checks them with FrameMatches and converts them with FrameToDib. Descriptors are
 * fetched again for each access, because setting one option can change the others.
 */
#include "components/twain/sanescan.h"
#include <cmath>
#include <cstring>
#include "platform/dib.h"

namespace twain {

namespace {

// Gives null for an absent option (-1) and for option 0, so callers can pass an unchecked index as
// long as they test the result, as IsNumber and IsString do.
const SANE_Option_Descriptor* Desc(SANE_Handle h, int i)
{
    return i > 0 ? sane_get_option_descriptor(h, i) : nullptr;
}

bool IsNumber(const SANE_Option_Descriptor* d)
{
    return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED)
           && d->size >= SANE_Int(sizeof(SANE_Word)) && SANE_OPTION_IS_ACTIVE(d->cap);
}

double WordToDouble(const SANE_Option_Descriptor* d, SANE_Word w)
{
    // Fixed values are 16.16, so the word 98304 becomes 1.5.
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// Leaves *v untouched on failure, so the caller's initial value serves as the default.
bool GetNumber(SANE_Handle h, int i, double* v)
{
    const SANE_Option_Descriptor* d = Desc(h, i);
    if (!IsNumber(d))
        return false;
    // The device writes d->size bytes, which may be several words, so the buffer follows the
    // descriptor. The extra word covers a size that is no multiple of four: 10 bytes give 3 words.
    // Only the first value is used.
    std::vector<SANE_Word> buf(size_t(d->size) / sizeof(SANE_Word) + 1);
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    *v = WordToDouble(d, buf[0]);
    return true;
}

void SetNumber(SANE_Handle h, int i, double v)
{
    const SANE_Option_Descriptor* d = Desc(h, i);
    if (!IsNumber(d) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return;
    std::vector<SANE_Word> buf(size_t(d->size) / sizeof(SANE_Word) + 1);
    // Integer options take the nearest whole number, so 299.6 is sent as 300.
    buf[0] = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
}

bool IsString(const SANE_Option_Descriptor* d)
{
    return d && d->type == SANE_TYPE_STRING && d->size > 0 && SANE_OPTION_IS_ACTIVE(d->cap);
}

QString GetString(SANE_Handle h, int i)
{
    const SANE_Option_Descriptor* d = Desc(h, i);
    if (!IsString(d))
        return {};
    std::vector<char> buf(size_t(d->size) + 1, 0);
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    // Guarantees a terminator even when the device filled all d->size bytes without one.
    buf.back() = 0;
    return QString::fromUtf8(buf.data());
}

void SetString(SANE_Handle h, int i, const QString& v)
{
    const SANE_Option_Descriptor* d = Desc(h, i);
    if (!IsString(d) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return;
    const QByteArray utf8 = v.toUtf8();
    // The option's size includes the terminator: with size 6, "Color" fits and a six-byte value
    // does not. A value that is too long is skipped whole, since a cut one would name something
    // else.
    if (utf8.size() >= d->size)
        return;
    // The buffer has the option's full size, not the string's, because SANE lets a device write
    // the value it actually chose back into it. The zero fill supplies the terminator.
    std::vector<char> buf(size_t(d->size), 0);
    std::memcpy(buf.data(), utf8.constData(), size_t(utf8.size()));
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
}

QStringList StringList(const SANE_Option_Descriptor* d)
{
    QStringList out;
    // The list ends with a null pointer. An option without such a list, or no option at all, gives
    // an empty result.
    if (IsString(d) && d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            out << QString::fromUtf8(*s);
    return out;
}

// Needs a non-null numeric descriptor; ReadCapabilities checks with IsNumber first.
NumberChoice Choice(const SANE_Option_Descriptor* d)
{
    NumberChoice c;
    c.pixels = d->unit == SANE_UNIT_PIXEL;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        c.min = WordToDouble(d, d->constraint.range->min);
        c.max = WordToDouble(d, d->constraint.range->max);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        // Element 0 of a word list is the number of values after it: {3, 75, 150, 300} gives the
        // list 75, 150, 300 with min 75 and max 300. The cap bounds the loop whatever count the
        // device reports.
        const SANE_Word n = d->constraint.word_list[0];
        for (SANE_Word k = 1; k <= n && k <= 4096; ++k)
            c.list.push_back(WordToDouble(d, d->constraint.word_list[k]));
        if (!c.list.empty()) {
            c.min = *std::min_element(c.list.begin(), c.list.end());
            c.max = *std::max_element(c.list.begin(), c.list.end());
        }
    } else {
        // Without a usable constraint, a broad range in the option's own unit stands in.
        c.min = 0;
        c.max = 10000;
    }
    if (c.max < c.min)
        std::swap(c.min, c.max);
    return c;
}

// Also sets how often ReadFrame looks at the cancel flag, which it does between reads.
constexpr size_t kReadChunk = 64 * 1024;

// Reads one frame up to EOF. The byte count is bounded by the parameters (or, for
// an unknown line count, by the largest block we hand out); *pOver tells that the
// device sent more than it announced, which is not kept.
SANE_Status ReadFrame(SANE_Handle h, const SANE_Parameters& p, const std::atomic_bool& cancel,
                      std::vector<unsigned char>* out, bool* pOver)
{
    *pOver = false;
    const std::uint64_t bpl = std::uint64_t(p.bytes_per_line);
    // The product is taken in 64 bits, so large positive dimensions cannot overflow before the
    // comparison with the block limit.
    const std::uint64_t limit = p.lines > 0 ? bpl * std::uint64_t(p.lines) : kMaxGlobalBlock;
    if (limit > kMaxGlobalBlock)
        return SANE_STATUS_NO_MEM;
    // Clearing keeps the capacity, so the pages of one job reuse the same buffer.
    out->clear();
    if (p.lines > 0)
        out->reserve(size_t(limit));
    std::vector<unsigned char> chunk(kReadChunk);
    for (;;) {
        if (cancel)
            return SANE_STATUS_CANCELLED;
        SANE_Int len = 0;
        const SANE_Status st = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &len);
        // EOF is the normal end even when fewer bytes came than announced; RunScan finds a short
        // frame through FrameMatches.
        if (st == SANE_STATUS_EOF)
            return SANE_STATUS_GOOD;
        if (st != SANE_STATUS_GOOD)
            return st;
        // A length beyond the chunk would make the insert below read past its end.
        if (len < 0 || size_t(len) > chunk.size())
            return SANE_STATUS_IO_ERROR;
        // Bytes beyond the announced frame are dropped rather than trusted.
        const std::uint64_t room = limit - out->size();
        if (p.lines <= 0 && std::uint64_t(len) > room)
            return SANE_STATUS_NO_MEM;
        // With a limit of 1000 and 960 bytes stored, a read of 100 keeps 40 and sets the flag.
        // Reading then goes on to EOF, storing nothing more.
        if (std::uint64_t(len) > room)
            *pOver = true;
        // Never storing more than room keeps out->size() within limit, so the unsigned subtraction
        // above cannot wrap.
        out->insert(out->end(), chunk.begin(), chunk.begin() + std::min<std::uint64_t>(len, room));
    }
}

}  // namespace

DeviceOptions DeviceOptions::Find(SANE_Handle h)
{
    DeviceOptions o;
    // Option 0 holds the number of options, itself included. If it cannot be read, every index
    // stays -1.
    const SANE_Option_Descriptor* d0 = sane_get_option_descriptor(h, 0);
    SANE_Int count = 0;
    if (!d0 || sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return o;
    for (int i = 1; i < count && i < 10000; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (!d || !d->name)
            continue;
        const std::string n = d->name;
        int* slot = n == SANE_NAME_SCAN_RESOLUTION ? &o.resolution
                    : n == SANE_NAME_SCAN_MODE     ? &o.mode
                    : n == SANE_NAME_BIT_DEPTH     ? &o.depth
                    : n == SANE_NAME_SCAN_TL_X     ? &o.tlx
                    : n == SANE_NAME_SCAN_TL_Y     ? &o.tly
                    : n == SANE_NAME_SCAN_BR_X     ? &o.brx
                    : n == SANE_NAME_SCAN_BR_Y     ? &o.bry
                    : n == SANE_NAME_SCAN_SOURCE   ? &o.source
                    : n == SANE_NAME_FILE          ? &o.file
                                                   : nullptr;
        // The first option of a given name wins; later duplicates are ignored.
        if (slot && *slot < 0)
            *slot = i;
    }
    return o;
}

DeviceCapabilities ReadCapabilities(SANE_Handle h, const DeviceOptions& o)
{
    DeviceCapabilities c;
    if (const auto* d = Desc(h, o.resolution); IsNumber(d)) {
        c.hasResolution = true;
        c.resolution = Choice(d);
    }
    // Modes are compared with SANE's standard names exactly, so a device that uses names of its
    // own reports neither colour nor gray.
    const QStringList modes = StringList(Desc(h, o.mode));
    c.hasColor = modes.contains(QString::fromLatin1(SANE_VALUE_SCAN_MODE_COLOR));
    c.hasGray = modes.contains(QString::fromLatin1(SANE_VALUE_SCAN_MODE_GRAY));
    const auto* dx = Desc(h, o.brx);
    const auto* dy = Desc(h, o.bry);
    // An area is offered only when all four edges are numeric. The limits come from the
    // bottom-right options, whose range tells how far the area can reach.
    if (IsNumber(dx) && IsNumber(dy) && IsNumber(Desc(h, o.tlx)) && IsNumber(Desc(h, o.tly))) {
        c.hasArea = true;
        c.areaX = Choice(dx);
        c.areaY = Choice(dy);
    }
    c.sources = StringList(Desc(h, o.source));
    const auto* file = Desc(h, o.file);
    c.hasFile = IsString(file) && SANE_OPTION_IS_SETTABLE(file->cap);
    return c;
}

// Missing options leave the ScanSettings defaults. RunScan reads zero dpi, an empty area or an
// empty string as "leave the device as it is", but color == false does request gray.
ScanSettings ReadSettings(SANE_Handle h, const DeviceOptions& o)
{
    ScanSettings s;
    GetNumber(h, o.resolution, &s.dpi);
    s.color = GetString(h, o.mode) == QString::fromLatin1(SANE_VALUE_SCAN_MODE_COLOR);
    GetNumber(h, o.tlx, &s.left);
    GetNumber(h, o.tly, &s.top);
    GetNumber(h, o.brx, &s.right);
    GetNumber(h, o.bry, &s.bottom);
    s.source = GetString(h, o.source);
    s.file = GetString(h, o.file);
    return s;
}

bool IsFeederSource(const QString& source)
{
    // Matches anywhere in the name and in any case: "ADF Duplex" is a feeder, "Flatbed" is not.
    for (const char* k : {"adf", "feeder", "automatic", "duplex"})
        if (source.contains(QString::fromLatin1(k), Qt::CaseInsensitive))
            return true;
    return false;
}

bool FrameMatches(const SANE_Parameters& p, std::uint64_t size)
{
    // Also keeps the modulo below from dividing by zero.
    if (p.bytes_per_line < 1)
        return false;
    const std::uint64_t bpl = std::uint64_t(p.bytes_per_line);
    if (p.lines > 0)
        return size == bpl * std::uint64_t(p.lines);
    // Unknown line count: with 100 bytes per line, 4900 bytes pass, while 4950 and 0 do not.
    return size > 0 && size % bpl == 0;
}

TW_FIX32 ToFix32(double v)
{
    // Whole is the floor and Frac the remainder in 65536ths: 1.5 gives 1 and 32768, -0.5 gives -1
    // and 32768. The value must fit a signed 16-bit whole part.
    const std::int32_t x = std::int32_t(std::lround(v * 65536.0));
    TW_FIX32 f;
    f.Whole = TW_INT16(x >> 16);
    f.Frac = TW_UINT16(x & 0xFFFF);
    return f;
}

HGLOBAL FrameToDib(const SANE_Parameters& p, const std::vector<unsigned char>& bytes, double dpi,
                   TW_IMAGEINFO* info)
{
    const bool rgb = p.format == SANE_FRAME_RGB;
    // Only a picture that is complete in one frame is converted; separate colour passes are
    // refused.
    if ((!rgb && p.format != SANE_FRAME_GRAY) || !p.last_frame)
        return nullptr;
    if (!(p.depth == 8 || p.depth == 16 || (p.depth == 1 && !rgb)))
        return nullptr;
    if (p.pixels_per_line < 1 || p.pixels_per_line > 1000000 || p.bytes_per_line < 1)
        return nullptr;
    const int channels = rgb ? 3 : 1;
    const std::uint64_t w = std::uint64_t(p.pixels_per_line);
    // Bits rounded up to whole bytes: 10 pixels of line art need 2. The device may pad its lines
    // beyond this, so rows are stepped by bpl.
    const std::uint64_t needed = (w * channels * p.depth + 7) / 8;
    const std::uint64_t bpl = std::uint64_t(p.bytes_per_line);
    if (bpl < needed)
        return nullptr;
    // The frame is what the parameters announced, to the byte: whole lines,
    // as many as announced when they were. Anything else (a device that sends
    // 16-bit samples while it announces 8) would give a garbled picture.
    if (!FrameMatches(p, bytes.size()))
        return nullptr;
    // Derived from the data, so it also works when no line count was announced. FrameMatches has
    // made the division exact.
    const std::uint64_t lines = bytes.size() / bpl;
    if (lines < 1 || lines > 1000000)
        return nullptr;

    // Samples of 16 bits are reduced to 8, so the DIB has 1, 8 or 24 bits per pixel.
    const int bitCount = rgb ? 24 : (p.depth == 1 ? 1 : 8);
    const std::size_t colors = rgb ? 0 : (bitCount == 1 ? 2 : 256);
    const std::uint64_t rowBytes = DibRowBytes(std::int64_t(w), bitCount);
    const std::uint64_t header = sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
    const std::uint64_t total = header + rowBytes * lines;
    if (total > kMaxGlobalBlock)
        return nullptr;
    // GHND zero-fills the block, which leaves the row padding at zero.
    HGLOBAL h = GlobalAlloc(GHND, size_t(total));
    if (!h)
        return nullptr;
    auto* base = static_cast<unsigned char*>(GlobalLock(h));
    auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(base);
    // Pixels per metre, from 0.0254 m to the inch: 300 dpi gives 11811. An unknown resolution of 0
    // stays 0.
    const LONG ppm = LONG(std::lround(dpi / 0.0254));
    *bih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), LONG(w), LONG(lines), 1, WORD(bitCount), BI_RGB,
                            DWORD(rowBytes * lines), ppm, ppm, DWORD(colors), 0};
    auto* pal = reinterpret_cast<RGBQUAD*>(base + sizeof(BITMAPINFOHEADER));
    for (std::size_t i = 0; i < colors; ++i) {
        // Two colours become 0 and 255; with 256 the index is the gray level itself.
        const BYTE v = colors == 2 ? BYTE(i * 255) : BYTE(i);
        pal[i] = RGBQUAD{v, v, v, 0};
    }
    unsigned char* bits = base + header;
    auto sample16 = [](const unsigned char* s) {
        std::uint16_t v;
        std::memcpy(&v, s, 2);   // host byte order
        // Keeps the high byte, so 0xABCD becomes 0xAB.
        return BYTE(v >> 8);
    };
    for (std::uint64_t y = 0; y < lines; ++y) {
        const unsigned char* src = bytes.data() + y * bpl;
        unsigned char* dst = bits + (lines - 1 - y) * rowBytes;
        if (bitCount == 1) {
            // SANE's line art has 1 for black; the palette puts black at 0.
            for (std::uint64_t i = 0; i < needed; ++i)
                dst[i] = BYTE(~src[i]);
        } else if (!rgb) {
            for (std::uint64_t x = 0; x < w; ++x)
                dst[x] = p.depth == 8 ? src[x] : sample16(src + 2 * x);
        } else {
            // SANE sends red, green, blue and a DIB stores blue first, so c = 0 takes sample 2 of
            // the pixel. At 16 bits the sample index is doubled into a byte offset.
            for (std::uint64_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = p.depth == 8 ? src[3 * x + 2 - c] : sample16(src + 2 * (3 * x + 2 - c));
        }
    }
    GlobalUnlock(h);

    if (info) {
        *info = TW_IMAGEINFO{};
        info->XResolution = ToFix32(dpi);
        info->YResolution = ToFix32(dpi);
        info->ImageWidth = TW_INT32(w);
        info->ImageLength = TW_INT32(lines);
        info->SamplesPerPixel = TW_INT16(channels);
        for (int c = 0; c < channels; ++c)
            info->BitsPerSample[c] = TW_INT16(bitCount == 1 ? 1 : 8);
        info->BitsPerPixel = TW_INT16(bitCount);
        info->Planar = 0;
        info->PixelType = rgb ? TWPT_RGB : (bitCount == 1 ? TWPT_BW : TWPT_GRAY);
        info->Compression = TWCP_NONE;
    }
    return h;
}

ScanResult RunScan(SANE_Handle h, const DeviceOptions& o, const ScanSettings& s,
                   const std::atomic_bool& cancel,
                   const std::function<void(HGLOBAL, const TW_IMAGEINFO&)>& onPage)
{
    ScanResult r;
    // The source goes first and the mode before depth and resolution, since on many devices these
    // choices decide which other options are active and what they accept.
    if (!s.source.isEmpty())
        SetString(h, o.source, s.source);
    if (!s.file.isEmpty())
        SetString(h, o.file, s.file);
    if (o.mode >= 0)
        SetString(h, o.mode, QString::fromLatin1(s.color ? SANE_VALUE_SCAN_MODE_COLOR
                                                         : SANE_VALUE_SCAN_MODE_GRAY));
    SetNumber(h, o.depth, 8);
    if (s.dpi > 0)
        SetNumber(h, o.resolution, s.dpi);
    // An empty or inverted area leaves the device's current one in place.
    if (s.right > s.left && s.bottom > s.top) {
        SetNumber(h, o.tlx, s.left);
        SetNumber(h, o.tly, s.top);
        SetNumber(h, o.brx, s.right);
        SetNumber(h, o.bry, s.bottom);
    }
    // The resolution the device settled on is what the page carries.
    double dpi = 0;
    GetNumber(h, o.resolution, &dpi);
    // Asks the device rather than the settings, whose source may be empty or may not have been
    // accepted.
    const bool feeder = IsFeederSource(GetString(h, o.source));

    std::vector<unsigned char> bytes;
    while (!cancel) {
        SANE_Status st = sane_start(h);
        // No paper ends the job normally once a page has been delivered; before the first page it
        // is reported as an error.
        if (st == SANE_STATUS_NO_DOCS && r.pages > 0)
            break;   // the feeder ran empty
        if (st != SANE_STATUS_GOOD) {
            r.status = st;
            break;
        }
        SANE_Parameters p{};
        // Asked after sane_start, when SANE promises the real values of this frame rather than an
        // estimate.
        st = sane_get_parameters(h, &p);
        if (st == SANE_STATUS_GOOD && (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB))
            st = SANE_STATUS_UNSUPPORTED;   // three-pass colour
        bool over = false;
        if (st == SANE_STATUS_GOOD)
            st = ReadFrame(h, p, cancel, &bytes, &over);
        if (st != SANE_STATUS_GOOD) {
            r.status = st;
            break;
        }
        // The flag is needed beside the size check: surplus bytes were dropped, so an oversized
        // frame has exactly the announced size here.
        if (over || !FrameMatches(p, bytes.size())) {
            r.status = SANE_STATUS_IO_ERROR;
            r.mismatch = true;
            break;
        }
        TW_IMAGEINFO info{};
        HGLOBAL dib = FrameToDib(p, bytes, dpi, &info);
        if (!dib) {
            r.status = SANE_STATUS_IO_ERROR;
            break;
        }
        ++r.pages;
        onPage(dib, info);
        // A flatbed would scan the same sheet again on each start, so it stops after one page.
        if (!feeder)
            break;
    }
    // Reached by every way out of the loop, as SANE expects a cancel once the last frame is taken.
    // Between pages it would end the feeder's batch.
    sane_cancel(h);
    // Covers a cancel that came outside a read, even after the last page; an earlier error keeps
    // its own status. Pages already delivered stay counted.
    if (cancel && r.status == SANE_STATUS_GOOD)
        r.status = SANE_STATUS_CANCELLED;
    return r;
}

}  // namespace twain
