/*
 * Stores each distinct format and font name once and hands out small ids for them. Both tables
 * look a value up first and append only when it is new, so an id is a position that stays valid as
 * the table grows. Font names are shared by the whole process behind a mutex; a FormatTable does
 * no locking of its own.
 */
#include "components/grid/cellformat.h"
#include <QHash>
#include <cstring>
#include <mutex>

size_t CellFormatHash::operator()(const CellFormat& f) const
{
    size_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(std::uint64_t(f.type) | (std::uint64_t(f.hAlign) << 8) | (std::uint64_t(f.vAlign) << 16)
        | (std::uint64_t(f.numberKind) << 24) | (std::uint64_t(f.bold) << 40)
        | (std::uint64_t(f.multiLine) << 41));
    mix(std::uint64_t(std::uint32_t(f.maxLength)) | (std::uint64_t(f.fontName) << 32));
    std::uint32_t size;
    static_assert(sizeof(size) == sizeof(f.fontSize));
    memcpy(&size, &f.fontSize, sizeof size);
    mix(size | (std::uint64_t(f.back) << 32));
    mix(std::uint64_t(f.borderSides) | (std::uint64_t(f.borderColour) << 8)
        | (std::uint64_t(f.borderStyle) << 40));
    return h;
}

namespace FontNames {
namespace {
// names must be declared before ids, whose initialiser reads names[0]. Index 0 is the default
// face, which name() also returns for an unknown index.
struct Table {
    std::mutex lock;
    std::vector<QString> names{QStringLiteral(u"ＭＳ Ｐゴシック")};
    QHash<QString, std::uint16_t> ids{{names[0], 0}};
};
Table& table()
{
    static Table t;
    return t;
}
}  // namespace

std::uint16_t intern(const QString& name)
{
    Table& t = table();
    std::lock_guard g(t.lock);
    auto it = t.ids.constFind(name);
    if (it != t.ids.constEnd())
        return *it;
    if (t.names.size() >= 0xFFFF)
        return 0;  // beyond any real set of faces: fall back to the default face
    auto id = std::uint16_t(t.names.size());
    t.names.push_back(name);
    t.ids.insert(name, id);
    return id;
}

QString name(std::uint16_t index)
{
    Table& t = table();
    std::lock_guard g(t.lock);
    return index < t.names.size() ? t.names[index] : t.names[0];
}
}  // namespace FontNames

FormatTable::FormatTable()
{
    m_formats.push_back(CellFormat{});
    m_ids.emplace(m_formats[0], 0);
}

// Appending may move the stored formats, so a reference obtained from get() must not be kept
// across this call.
FormatId FormatTable::intern(const CellFormat& f)
{
    auto it = m_ids.find(f);
    if (it != m_ids.end())
        return it->second;
    auto id = FormatId(m_formats.size());
    m_formats.push_back(f);
    m_ids.emplace(f, id);
    return id;
}
