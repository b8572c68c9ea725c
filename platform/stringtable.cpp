/*
 * Looks up texts by id in a hash map that the first call fills from the compiled-in entries.
 */
#include "platform/stringtable.h"
#include <unordered_map>

namespace {
struct Entry {
    UINT id;
    const char16_t* text;
};
#define STRING(id, text) {id, text},
const Entry kEntries[] = {
    {0, u""},
#include "all_strings.inc"
};
#undef STRING
} // namespace

QString LoadResString(UINT id)
{
    static const std::unordered_map<UINT, const char16_t*> table = [] {
        std::unordered_map<UINT, const char16_t*> t;
        // When an id occurs twice, emplace keeps the first text.
        for (const Entry& e : kEntries)
            t.emplace(e.id, e.text);
        return t;
    }();
    auto it = table.find(id);
    return it == table.end() ? QString() : QString::fromUtf16(it->second);
}

QString LoadResString(UINT id, const QString& arg)
{
    QString text = LoadResString(id);
    // Every %s is replaced; a text without one comes back unchanged.
    text.replace(QLatin1String("%s"), arg);
    return text;
}
