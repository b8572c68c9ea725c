// fuzz-libs: orv_table
// The table's cell-block paste on arbitrary clipboard contents: our own block
// format or tab-separated text (the first byte chooses), pasted at a cell the
// next two bytes give (negative too). The table never changes its size; a
// paste that reports no block leaves every cell as it was; one that pastes
// stays inside the table, keeps each text within the cell limit, and its undo
// gives back every cell.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/msgbox.h"
#include "table/table.h"

namespace {
constexpr int kRows = 6, kCols = 5;

std::vector<WString> Snapshot(const CTable& t)
{
    std::vector<WString> cells;
    for (int r = 0; r < t.GetRowCount(); ++r)
        for (int c = 0; c < t.GetColCount(); ++c)
            cells.push_back(t.GetCell(r, c));
    return cells;
}
} // namespace

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    SetMessageBoxHook([](const QString&, UINT) { return IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool ours = data[0] & 1;
    const int row = int8_t(data[1]) % 8, col = int8_t(data[2]) % 8;
    const QByteArray payload(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    auto* mime = new QMimeData;
    if (ours)
        mime->setData(QStringLiteral("application/x-") + QString::fromLatin1(CTable::kCellBlockFormatName), payload);
    else
        mime->setText(QString::fromUtf8(payload));
    QApplication::clipboard()->setMimeData(mime);

    std::unique_ptr<CTable> table = CTable::CreateDetached(nullptr);
    if (!table->NewTable(kRows, kCols))
        abort();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            table->SetCell(r, c, WString(1, char16_t(u'a' + r * kCols + c)));
    const std::vector<WString> before = Snapshot(*table);
    LONG rows = -1, cols = -1;
    table->PasteBlock(row, col, &rows, &cols);
    if (table->GetRowCount() != kRows || table->GetColCount() != kCols)
        abort();
    if (rows == 0 || cols == 0) {
        if (rows != 0 || cols != 0 || Snapshot(*table) != before)
            abort();
        return 0;
    }
    if (rows < 0 || cols < 0 || row < 0 || col < 0 || row + rows > kRows || col + cols > kCols)
        abort();
    for (const WString& text : Snapshot(*table))
        if (text.size() > size_t(kTableCellMaxLen))
            abort();
    table->UndoStep();
    if (Snapshot(*table) != before)
        abort();
    return 0;
}
