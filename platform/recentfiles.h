#pragma once
// The recent-file list: a few document paths, newest first, kept in one
// profile section under numbered entries ("File1", "File2", ...).
#include <QString>
#include <QStringList>
#include "platform/wintypes.h"

class CRecentFileList {
public:
    // entryFormat holds one "%d" for the 1-based entry number; maxDisplayLength
    // is the length at which menu names are shortened.
    CRecentFileList(UINT firstCommand, const QString& section, const QString& entryFormat, int size,
                    int maxDisplayLength = 120);

    int GetSize() const { return m_nSize; }
    // Empty for an unused entry.
    QString operator[](int index) const { return index >= 0 && index < m_names.size() ? m_names[index] : QString(); }
    // The path becomes the first entry; an equal entry further down moves up
    // instead of appearing twice; the last entry drops off a full list.
    void Add(const QString& path);
    void Remove(int index);

    void ReadList();
    void WriteList() const;

    // The entry as a menu shows it: the file name when the whole path is too
    // long, the path shortened in the middle when even that is; empty for an
    // unused entry.
    QString GetDisplayName(int index) const;

    UINT m_nFirstCommand;

private:
    QString EntryName(int index) const;
    QString m_strSection;
    QString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    QStringList m_names;
};
