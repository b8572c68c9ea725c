#pragma once
// A private CUPS scheduler for the tests of one process: libcups takes its
// server once, at its first call, so PreparePrivateCups() must run before
// anything asks for printers (a static initialiser of the test file). Until
// PrivateCups::Start the socket does not exist and there is no printer.
// The scheduler is a need of the test (tests/common/needs.h): ORV_START_CUPS
// fails the test when cupsd is not installed, and when it does not start.
#include <sys/stat.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <string>
#include "tests/common/needs.h"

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
    static QString Scheduler() { return QStringLiteral("/usr/sbin/cupsd"); }
    static QString Admin() { return QStringLiteral("/usr/sbin/lpadmin"); }
    static bool Installed() { return QFileInfo(Scheduler()).isExecutable() && QFileInfo(Admin()).isExecutable(); }
    // Why the last Start failed.
    std::string Why() const { return m_why.toStdString(); }

    // raw: the queue passes the job on as the program sent it (the PDF Qt
    // writes), with no driver's filters.
    bool Start(const QString& queue, bool raw = false)
    {
        return StartEmpty() && AddQueue(queue, raw);
    }

    // The scheduler listening with no queue at all.
    bool StartEmpty()
    {
        const QString d = PrivateCupsDir();
        for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log", "out"})
            QDir().mkpath(d + QLatin1Char('/') + QLatin1String(sub));
        // The queues of an earlier scheduler of this process stay behind.
        QFile::remove(d + QStringLiteral("/etc/printers.conf"));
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
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(Scheduler(), {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/etc/cupsd.conf"),
                                    QStringLiteral("-s"), d + QStringLiteral("/etc/cups-files.conf")});
        if (!m_cupsd.waitForStarted(30000))
            return fail(QStringLiteral("set-up: cupsd did not start: ") + m_cupsd.errorString());
        // The socket appears once the scheduler listens; a loaded machine may
        // take a while, a scheduler that gave up ends.
        for (int i = 0; i < 1500 && !QFileInfo::exists(d + QStringLiteral("/cups.sock")); ++i) {
            if (m_cupsd.state() == QProcess::NotRunning)
                return fail(QStringLiteral("set-up: cupsd ended: ") + QString::fromLocal8Bit(m_cupsd.readAll()) + errorLog());
            QThread::msleep(20);
        }
        if (!QFileInfo::exists(d + QStringLiteral("/cups.sock")))
            return fail(QStringLiteral("set-up: cupsd does not listen") + errorLog());
        m_why.clear();
        return true;
    }

    bool AddQueue(const QString& queue, bool raw)
    {
        const QString d = PrivateCupsDir();
        QStringList args{QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file://%1/out/job.prn").arg(d)};
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!raw && QFileInfo::exists(ppd))
            args << QStringLiteral("-P") << ppd;
        else
            args << QStringLiteral("-m") << QStringLiteral("raw");
        if (!admin(args))
            return fail(QStringLiteral("set-up: lpadmin could not add the queue: ") + m_adminSaid + errorLog());
        // The CUPS default too: it stands in while the program has no printer.
        if (!admin({QStringLiteral("-d"), queue}))
            return fail(QStringLiteral("set-up: lpadmin could not make the queue the default: ") + m_adminSaid +
                        errorLog());
        m_why.clear();
        return true;
    }
    // A queue of a PDF printer (not the CUPS default) whose A4 sheet is
    // printable up to `margin` points from each edge, as its PPD declares; it
    // keeps each job as PDF in out/<queue>.pdf.
    bool AddPdfQueue(const QString& queue, double margin)
    {
        const QString d = PrivateCupsDir();
        const QString ppd = d + QStringLiteral("/etc/") + queue + QStringLiteral(".ppd");
        const QString area = QStringLiteral("%1 %1 %2 %3").arg(margin).arg(595 - margin).arg(842 - margin);
        write(ppd, QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                                  "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                                  "*PCFileName: \"ORVPDF.PPD\"\n*Manufacturer: \"Orvanta Tests\"\n"
                                  "*Product: \"(PDF)\"\n*ModelName: \"PDF\"\n*ShortNickName: \"PDF\"\n"
                                  "*NickName: \"PDF\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                                  "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
                                  "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                                  "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
                                  "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                                  "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                  "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n"
                                  "*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
                                  "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
                                  "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"%1\"\n"
                                  "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n")
                           .arg(area));
        const QStringList args{QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                               QStringLiteral("file://%1/out/%2.pdf").arg(d, queue), QStringLiteral("-P"), ppd};
        if (!admin(args))
            return fail(QStringLiteral("set-up: lpadmin could not add the queue ") + queue + QStringLiteral(": ") +
                        m_adminSaid + errorLog());
        m_why.clear();
        return true;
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
    // lpadmin with the arguments. A loaded scheduler can have its socket in
    // place before it takes connections ("Unable to connect to server"):
    // asked again while it runs, for up to half a minute.
    bool admin(const QStringList& args)
    {
        QDeadlineTimer deadline(30000);
        for (;;) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(Admin(), args);
            const bool ended = p.waitForFinished(60000);
            m_adminSaid = QString::fromLocal8Bit(p.readAll()).trimmed();
            if (ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return true;
            if (!m_adminSaid.contains(QLatin1String("Unable to connect")) ||
                m_cupsd.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
    }
    bool fail(const QString& why)
    {
        m_why = why;
        return false;
    }
    static QString errorLog()
    {
        QFile f(PrivateCupsDir() + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QStringLiteral("\n") + QString::fromLocal8Bit(f.readAll()) : QString();
    }
    static void write(const QString& path, const QString& text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }
    QProcess m_cupsd;
    QString m_why, m_adminSaid;
};

// The jobs of the queue that the scheduler lists as completed: by then the
// backend has written and closed its output.
inline int CompletedJobs(const QString& queue)
{
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return int(QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// Waits until the queue has completed more than `before` jobs, calling wait
// between two looks (the caller's event loop, or a sleep); false when that
// did not happen within the time.
inline bool WaitForCompletedJob(const QString& queue, int before, const std::function<void(int)>& wait,
                                int timeoutMs = 120000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (CompletedJobs(queue) <= before) {
        if (deadline.hasExpired())
            return false;
        wait(50);
    }
    return true;
}

// The job files of the scheduler's spool folder, each as its queue got it.
inline QStringList SpooledJobFiles()
{
    return QDir(PrivateCupsDir() + QStringLiteral("/spool")).entryList({QStringLiteral("d*")}, QDir::Files);
}

// Once the queue has completed more than `done` jobs, the path of the one job
// file spooled since `before` was listed; empty when that did not happen
// within the time or not exactly one came.
inline QString NewlySpooledJob(const QString& queue, const QStringList& before, int done,
                               const std::function<void(int)>& wait, int timeoutMs = 120000)
{
    if (!WaitForCompletedJob(queue, done, wait, timeoutMs))
        return QString();
    QStringList jobs = SpooledJobFiles();
    for (const QString& old : before)
        jobs.removeAll(old);
    return jobs.size() == 1 ? PrivateCupsDir() + QStringLiteral("/spool/") + jobs.first() : QString();
}

// Starts the scheduler with the queue (PrivateCups::Start's arguments after
// the object): a need when cupsd is not installed, a failure when it does not
// start.
#define ORV_START_CUPS(cups, ...)                                                                            \
    do {                                                                                                     \
        ORV_NEED(PrivateCups::Installed(), "cupsd and lpadmin (package cups) are not installed");           \
        ASSERT_TRUE((cups).Start(__VA_ARGS__)) << (cups).Why();                                              \
    } while (0)

// The same for queues whose filters run as another user: they are given the
// scheduler's folder and its temporary folder.
#define ORV_START_CUPS_FOR_FILTERS(cups, ...)                                                                \
    do {                                                                                                     \
        ::chmod(QFile::encodeName(PrivateCupsDir()).constData(), 0755);                                      \
        ORV_START_CUPS(cups, __VA_ARGS__);                                                                   \
        ::chmod(QFile::encodeName(PrivateCupsDir() + QStringLiteral("/tmp")).constData(), 01777);            \
    } while (0)

// The same for a scheduler without a queue.
#define ORV_START_EMPTY_CUPS(cups)                                                                           \
    do {                                                                                                     \
        ORV_NEED(PrivateCups::Installed(), "cupsd and lpadmin (package cups) are not installed");           \
        ASSERT_TRUE((cups).StartEmpty()) << (cups).Why();                                                    \
    } while (0)
