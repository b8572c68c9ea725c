/*
 * Keeps a fixed number of path slots, newest first, and moves them to and from numbered profile
 * entries. Changes stay in memory until the caller runs WriteList.
 */
#include "platform/recentfiles.h"
#include <QFileInfo>
#include "platform/profile.h"

CRecentFileList::CRecentFileList(UINT firstCommand, const QString& section, const QString& entryFormat,
                                 int size, int maxDisplayLength)
    : m_nFirstCommand(firstCommand), m_strSection(section), m_strEntryFormat(entryFormat),
      m_nSize(size < 1 ? 1 : size), m_nMaxDisplayLength(maxDisplayLength)
{
    // From here on m_names holds exactly m_nSize slots, empty when unused; the loops below index
    // it unchecked.
    for (int i = 0; i < m_nSize; ++i)
        m_names.append(QString());
}

QString CRecentFileList::EntryName(int index) const
{
    QString name = m_strEntryFormat;
    return name.replace(QStringLiteral("%d"), QString::number(index + 1));
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    int found = m_names.indexOf(path);
    // A new path takes over the last slot: with A, B, C, D, adding E shifts three down and drops
    // D, while adding C shifts only A and B.
    if (found < 0)
        found = m_nSize - 1;
    for (int i = found; i > 0; --i)
        m_names[i] = m_names[i - 1];
    m_names[0] = path;
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_nSize)
        return;
    m_names.removeAt(index);
    m_names.append(QString());
}

void CRecentFileList::ReadList()
{
    for (int i = 0; i < m_nSize; ++i)
        m_names[i] = GetProfileString(m_strSection, EntryName(i));
}

void CRecentFileList::WriteList() const
{
    for (int i = 0; i < m_nSize; ++i)
        WriteProfileString(m_strSection, EntryName(i), m_names[i]);
}

QString CRecentFileList::GetDisplayName(int index) const
{
    const QString path = (*this)[index];
    if (path.isEmpty() || path.size() <= m_nMaxDisplayLength)
        return path;
    const QString name = QFileInfo(path).fileName();
    if (name.size() <= m_nMaxDisplayLength)
        return name;
    // With a limit of 120, keep is 58, and 58 + 3 + 59 fills it exactly.
    const int keep = (m_nMaxDisplayLength - 3) / 2;
    return name.left(keep) + QStringLiteral("...") + name.right(m_nMaxDisplayLength - 3 - keep);
}
