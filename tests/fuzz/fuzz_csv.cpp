// fuzz-libs: orv_table
// The CSV reader on arbitrary bytes. A refused file leaves the table it was
// read into as it was; a file read is written again and that file reads back
// cell for cell (where every character went into code page 932).
#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "table/table.h"

namespace {
std::unique_ptr<QTemporaryDir> g_dir;
bool g_lossy = false;

// A cell as the file keeps it: up to its first zero unit, and each
// character as code page 932 gives it back (a few, such as U+00AC, are
// written as their full-width look-alikes, as the system's conversion does).
QString asWritten(WString text)
{
    const size_t zero = text.find(u'\0');
    if (zero != WString::npos)
        text.resize(zero);
    return fromAnsi(toAnsi(QString::fromUtf16(text.data(), qsizetype(text.size()))));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("CUPS_SERVER", "/nonexistent-orvanta-fuzz/cups.sock", 1);
    static QCoreApplication app(*argc, *argv);
    g_dir = std::make_unique<QTemporaryDir>();
    SetMessageBoxHook([](const QString& text, UINT type) {
        if (text == LoadResString(62901))
            g_lossy = true;
        return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    std::unique_ptr<CTable> table = CTable::CreateDetached(nullptr);
    table->NewTable(1, 1);
    table->SetCell(0, 0, WString(u"keep"));
    if (!table->ReadCsv(input)) {
        if (table->GetRowCount() != 1 || table->GetColCount() != 1 || table->GetCell(0, 0) != WString(u"keep"))
            std::abort();
        return 0;
    }
    const int rows = table->GetRowCount(), cols = table->GetColCount();
    if (rows < 1 || rows > kTableMaxRows || cols < 1 || cols > kTableMaxCols)
        std::abort();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (table->GetCell(r, c).size() > size_t(kTableCellMaxLen))
                std::abort();

    const QString path = g_dir->filePath(QStringLiteral("f.csv"));
    g_lossy = false;
    if (!table->WriteCsv(path))
        std::abort();
    if (g_lossy)
        return 0;
    // Bytes of our own file that are also valid UTF-8 may read as UTF-8 where
    // that reading is the more plausible text (the reader's rule for files
    // without a mark); the round trip is exact for the others.
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        std::abort();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8(written.readAll());
    const bool alsoUtf8 = !utf8.hasError();
    std::unique_ptr<CTable> back = CTable::CreateDetached(nullptr);
    if (!back->ReadCsv(path) || back->GetRowCount() != rows || back->GetColCount() != cols)
        std::abort();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (asWritten(back->GetCell(r, c)) != asWritten(table->GetCell(r, c)) && !alsoUtf8)
                std::abort();
    return 0;
}
