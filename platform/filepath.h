#pragma once
// Files named from outside the program (the command line, a file dialog, a
// document, the settings), as the system knows them.
//
// A Linux file name is bytes. Qt decodes them as UTF-8 and turns bytes that
// are not UTF-8 into U+FFFD, which names another file; here such a byte is
// kept as the unit U+DC80..U+DCFF of its value, so that a name comes back to
// the bytes it was given as. A name that is UTF-8 decodes as Qt decodes it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <initializer_list>

QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);
// argv[1] to argv[argc - 1] (what Qt's own options left of them), decoded so.
QStringList DecodeArguments(int argc, char** argv);

// The path absolute and cleaned with every symbolic link resolved: the file's
// own when it exists, else its folder's; as written when the folder is
// missing too.
QString CanonicalFilePath(const QString& path);
// Two paths name one file: the same file on the same device when both exist
// (a hard link or a link to it is the same file), else the same canonical
// path.
bool IsSameFile(const QString& a, const QString& b);

// Something is there (links followed) that is not a regular file: a pipe, a
// device, a socket or a folder. Such a path is never opened: opening a pipe
// waits for a writer, and reading a device never ends.
bool IsNonRegularFile(const QString& path);

enum class InputOpen { Opened, NotAFile, Failed };
// Opens a regular file for reading (the QFile owns the descriptor). A path
// that is not one is refused before it is opened (NotAFile), and one that
// becomes something else meanwhile after an open that does not wait. Failed
// leaves the cause in errno.
InputOpen OpenInputFile(QFile& file, const QString& path);

// Writes a file as QSaveFile does, under a name of any bytes: into a new file
// beside the target (the target's permissions, or the usual ones for a new
// file), which takes the target's place only when everything was written and
// reached the disk. A link is written through to its file.
//
// The new file has no name while it is written where the file system allows
// (O_TMPFILE), else and before the rename it is hidden and named after the
// target, ".<name>.orvanta-XXXXXXXX.tmp", and locked (flock) as long as it is
// written, so that a save killed midway leaves at most a file that the next
// save or open in that folder knows as stale and removes
// (RemoveStaleSaveFiles). Every save of the program writes so.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool open();
    QIODevice* device() { return &m_file; }
    int handle() const { return m_file.handle(); }
    // FALSE when something failed: the target is as it was.
    bool commit();
    void cancel();
    // After a failed open or commit: the target's folder did not let the new
    // file be made or renamed there (no write permission, a read-only file
    // system). refusedFolder() is then FolderOf the target, else empty.
    bool folderRefused() const { return m_folderRefused; }
    QString refusedFolder() const;

private:
    QByteArray newName() const;
    QByteArray m_target;
    QByteArray m_temp;
    QFile m_file;
    bool m_folderRefused = false;
    bool m_unnamed = false;  // open without a name (m_temp empty until commit)
};

// The parts, one after the other, as the whole file at the path, written as
// SafeFileWriter writes.
bool WriteWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts);

// Whether name is that of a save's new file (what SafeFileWriter makes).
bool IsSaveFileName(const QByteArray& name);
// Removes the new files of saves that ended midway (killed, or the machine
// stopped) from the folder: every file of the save files' name that no
// process holds locked. A file of another name, one being written, and one
// that cannot be locked (a file system without locks) stay. The number
// removed.
int RemoveStaleSaveFiles(const QString& folder);
// The folder of a file's path (for the path of a file to open or save).
QString FolderOf(const QString& path);
