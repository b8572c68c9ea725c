// fuzz-libs: orv_table
// The table-data file on arbitrary bytes: the version, then the record; a
// damaged record throws and leaves the table as it was.
#include <QCoreApplication>
#include <QByteArray>
#include <cstdlib>
#include <memory>
#include "platform/archive.h"
#include "table/table.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("CUPS_SERVER", "/nonexistent-orvanta-fuzz/cups.sock", 1);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<CTable> table = CTable::CreateDetached(nullptr);
    table->NewTable(1, 1);
    CArchive ar(&bytes, CArchive::load);
    try {
        double version = 0;
        ar >> version;
        if (version >= 1.0)
            table->Serialize(ar);
    } catch (const CArchiveException&) {
        if (table->GetRowCount() != 1 || table->GetColCount() != 1)
            std::abort();
    }
    return 0;
}
