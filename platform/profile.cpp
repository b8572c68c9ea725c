#include "platform/profile.h"
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <memory>
#include "platform/filepath.h"
#include "platform/tempdir.h"

namespace {
const QString kCompany = QStringLiteral("Tavrel");
const QString kApplication = QString::fromUtf16(u"Orvanta Vista対応版");

QString& refusedFile()
{
    static QString path;
    return path;
}

// The files QSettings reads for the user's settings, as it names them: the
// program's and the company's, in the user's folder, then in the system's.
QStringList settingsFiles()
{
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    for (const QString& f : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        if (!folders.contains(f))
            folders.append(f);
    const QByteArray xdg = qgetenv("XDG_CONFIG_DIRS");
    for (const QString& f : xdg.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : QString::fromLocal8Bit(xdg).split(u':'))
        if (!f.isEmpty() && !folders.contains(f))
            folders.append(f);
    QStringList files;
    for (const QString& f : folders) {
        files.append(f + u'/' + kCompany + u'/' + kApplication + QStringLiteral(".ini"));
        files.append(f + u'/' + kCompany + QStringLiteral(".ini"));
    }
    return files;
}

std::unique_ptr<QSettings> scratchStore()
{
    const QString scratch = GetInstanceTempDir();
    return std::make_unique<QSettings>(scratch.isEmpty() ? QStringLiteral("/nonexistent/settings.ini")
                                                         : scratch + QStringLiteral("/settings.ini"),
                                       QSettings::IniFormat);
}

std::unique_ptr<QSettings>& store()
{
    static std::unique_ptr<QSettings> s;
    if (!s) {
        // A settings file that is a pipe or a device would keep QSettings
        // waiting for ever (it reads it at once): such a file is never
        // opened, and the settings start from their defaults, kept for
        // this run in a file of the instance's own.
        refusedFile().clear();
        for (const QString& f : settingsFiles()) {
            if (IsNonRegularFile(f)) {
                refusedFile() = f;
                break;
            }
        }
        if (refusedFile().isEmpty())
            s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kCompany, kApplication);
        else
            s = scratchStore();
    }
    return s;
}

QString key(const QString& section, const QString& entry)
{
    return section + u'/' + entry;
}

// The stored value as text; false for a missing or binary value.
bool textOf(const QVariant& v, QString* text)
{
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
        return false;
    // An unquoted value with commas comes back as a list.
    *text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", ")) : v.toString();
    return true;
}

bool& syncPending()
{
    static bool pending = false;
    return pending;
}

// Writing the file takes tens of milliseconds: a burst of writes (the
// settings saved at exit, a list rewritten entry by entry) reaches it once,
// when the event loop next runs.
void scheduleSync()
{
    if (syncPending())
        return;
    if (!QCoreApplication::instance()) {
        store()->sync();
        return;
    }
    syncPending() = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (syncPending())
            FlushProfile();
    });
}

BOOL write(const QString& section, const QString& entry, const QVariant& v)
{
    QSettings& s = *store();
    s.setValue(key(section, entry), v);
    scheduleSync();
    return s.status() == QSettings::NoError ? TRUE : FALSE;
}
} // namespace

int GetProfileInt(const QString& section, const QString& entry, int nDefault)
{
    QString text;
    if (!textOf(store()->value(key(section, entry)), &text))
        return nDefault;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : nDefault;
}

QString GetProfileString(const QString& section, const QString& entry, const QString& strDefault)
{
    QString text;
    return textOf(store()->value(key(section, entry)), &text) ? text : strDefault;
}

BOOL GetProfileBinary(const QString& section, const QString& entry, QByteArray* pData)
{
    const QVariant v = store()->value(key(section, entry));
    if (!v.isValid() || v.typeId() != QMetaType::QByteArray)
        return FALSE;
    *pData = v.toByteArray();
    return TRUE;
}

BOOL WriteProfileInt(const QString& section, const QString& entry, int nValue)
{
    return write(section, entry, nValue);
}

BOOL WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return write(section, entry, value);
}

BOOL WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& data)
{
    return write(section, entry, data);
}

BOOL FlushProfile()
{
    syncPending() = false;
    QSettings& s = *store();
    s.sync();
    return s.status() == QSettings::NoError ? TRUE : FALSE;
}

void SetProfileFile(const QString& path)
{
    if (store())
        FlushProfile();
    store().reset();
    if (path.isEmpty())
        return;
    refusedFile() = IsNonRegularFile(path) ? path : QString();
    store() = refusedFile().isEmpty() ? std::make_unique<QSettings>(path, QSettings::IniFormat) : scratchStore();
}

QString GetProfileFile()
{
    return store()->fileName();
}

QString GetRefusedProfileFile()
{
    store();
    return refusedFile();
}
