#pragma once
// BIFF8 record numbers and sizes shared by the writer and the stream checks.
#include <cstdint>
#include <string>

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
// FormatNumber(value) into *out, reusing its memory.
void FormatNumberInto(double value, QString* out);
// libgsf set up once for the process.
void EnsureGsf();
// A compound file holding one "Workbook" stream made of parts, written over fd
// (closed on return), flushed to the disk when sync; false on any failure.
// Big sectors (4096 bytes) read faster but need a newer reader than the
// usual 512.
bool WriteCompoundFd(int fd, const char* name, const std::string* const parts[], int nParts, bool sync,
                     bool bigSectors = false);
} // namespace xls
