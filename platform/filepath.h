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
class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool open();
    QIODevice* device() { return &m_file; }
    // FALSE when something failed: the target is as it was.
    bool commit();
    void cancel();

private:
    QByteArray m_target;
    QByteArray m_temp;
    QFile m_file;
};
