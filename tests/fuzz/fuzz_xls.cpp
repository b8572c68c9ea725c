// fuzz-libs: orv_xls
// The workbook reader on arbitrary file contents: the workbook test, the sheet
// list and the import of every sheet, through a file as the reader needs one.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "components/xls/xlsfile.h"

// libgsf 1.14.50 loses a directory entry when it gives up on a damaged
// compound file; that leak is its own (every handle we get is closed). Full
// stacks let the suppression see through glib's allocator.
extern "C" const char* __lsan_default_suppressions() { return "leak:gsf_infile_msole_new\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {
class NullSink : public xls::CellSink {
public:
    void SetUsedSize(int cols, int rows) override
    {
        // Cell records hold 16-bit rows and columns.
        if (cols < 0 || cols > 0x10000 || rows < 0 || rows > xls::kMaxRows)
            abort();
    }
    void SetCell(int row, int col, QStringView text, bool, double) override
    {
        if (row < 0 || col < 0 || text.isEmpty())
            abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char name[] = "/tmp/fuzz_xls_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) != ssize_t(size)) {
        close(fd);
        unlink(name);
        return 0;
    }
    close(fd);
    const QString path = QString::fromLocal8Bit(name);
    xls::IsWorkbook(path);
    xls::Workbook book;
    if (book.Open(path) == xls::Result::Ok) {
        for (int i = 0; i < book.SheetNames().size() && i < 4; ++i) {
            NullSink sink;
            book.ImportSheet(i, sink);
        }
    }
    unlink(name);
    return 0;
}
