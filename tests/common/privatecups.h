#pragma once
// A private CUPS scheduler for the tests of one process: libcups takes its
// server once, at its first call, so PreparePrivateCups() must run before
// anything asks for printers (a static initialiser of the test file). Until
// PrivateCups::Start the socket does not exist and there is no printer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdlib>

inline QString& PrivateCupsDir()
{
    static QString dir;
    return dir;
}

inline bool PreparePrivateCups()
{
    if (!PrivateCupsDir().isEmpty())
        return true;
    QByteArray tmpl = qgetenv("TMPDIR");
    if (tmpl.isEmpty())
        tmpl = "/tmp";
    tmpl += "/orv-cups-XXXXXX";
    if (char* d = mkdtemp(tmpl.data()))
        PrivateCupsDir() = QString::fromLocal8Bit(d);
    qputenv("CUPS_SERVER", QFile::encodeName(PrivateCupsDir() + QStringLiteral("/cups.sock")));
    // The scheduler's folder goes with the process.
    static struct Cleanup {
        ~Cleanup()
        {
            if (!PrivateCupsDir().isEmpty())
                QDir(PrivateCupsDir()).removeRecursively();
        }
    } cleanup;
    return true;
}

// The scheduler with one queue (the CUPS default too), printing to a file;
// stopped when the object goes.
class PrivateCups {
public:
    // raw: the queue passes the job on as the program sent it (the PDF Qt
    // writes), with no driver's filters.
    bool Start(const QString& queue, bool raw = false)
    {
        const QString d = PrivateCupsDir();
        for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log", "out"})
            QDir().mkpath(d + QLatin1Char('/') + QLatin1String(sub));
        QFile::setPermissions(d + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        write(d + QStringLiteral("/etc/cupsd.conf"),
              QStringLiteral("Listen %1/cups.sock\nWebInterface No\nBrowsing Off\nLogLevel warn\n"
                             "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                             "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n")
                  .arg(d));
        write(d + QStringLiteral("/etc/cups-files.conf"),
              QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/tmp\nFileDevice Yes\nSystemGroup root\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n")
                  .arg(d));
        // In the foreground: a child of this process, stopped by its pid.
        m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"),
                       QStringLiteral("-s"), d + QStringLiteral("/etc/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && !QFileInfo::exists(d + QStringLiteral("/cups.sock")); ++i)
            QThread::msleep(20);
        QStringList args{QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file://%1/out/job.prn").arg(d)};
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!raw && QFileInfo::exists(ppd))
            args << QStringLiteral("-P") << ppd;
        else
            args << QStringLiteral("-m") << QStringLiteral("raw");
        if (QProcess::execute(QStringLiteral("/usr/sbin/lpadmin"), args) != 0)
            return false;
        // The CUPS default too: it stands in while the program has no printer.
        return QProcess::execute(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), queue}) == 0;
    }
    ~PrivateCups()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(1000);
    }

private:
    static void write(const QString& path, const QString& text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }
    QProcess m_cupsd;
};
