/*
 * Hands out format numbers as 0xC000 plus the name's position in one process-wide list; the
 * reverse lookup subtracts the base again. Names are only appended, so a number once given keeps
 * its meaning.
 */
#include "platform/clipformat.h"
#include <QStringList>

namespace {
constexpr UINT kFirstRegisteredFormat = 0xC000;
QStringList& formatNames()
{
    static QStringList names;
    return names;
}
} // namespace

UINT RegisterClipboardFormat(const QString& name)
{
    if (name.isEmpty())
        return 0;
    QStringList& names = formatNames();
    // Names compare without regard to case, as registered formats do.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return kFirstRegisteredFormat + UINT(i);
    names.append(name);
    return kFirstRegisteredFormat + UINT(names.size() - 1);
}

QString GetClipboardFormatName(UINT format)
{
    const QStringList& names = formatNames();
    // With two names registered, 0xC000 and 0xC001 pass and 0xC002 gives an empty string.
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= UINT(names.size()))
        return QString();
    return names[int(format - kFirstRegisteredFormat)];
}
