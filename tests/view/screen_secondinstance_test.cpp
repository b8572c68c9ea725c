// A second instance of the real program started on the document that the
// first one holds open: by the same path, a symbolic link and a hard link,
// one after the other and several at once. Each says "このファイルは既に開
// いています。" in a box that waits for OK, and ends only once it is given.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include "app/layboarddoc.h"
#include "programdocs.h"
#include "screenlook.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

const QString kBoxTitle = QStringLiteral("^Orvanta Vista対応版$");
const QString kAlreadyOpen = QStringLiteral("このファイルは既に開いています。");

// The visible dialog windows of the process (its message box): the frame
// and the splash window take the program's title too.
QStringList BoxesOf(ScreenSession& s, const QProcess& p)
{
    QStringList boxes;
    const QStringList windows = s.XDo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(p.processId()), QStringLiteral("--name"), kBoxTitle})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& w : windows) {
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), s.Display());
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), w, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("_NET_WM_WINDOW_TYPE_DIALOG"))
            boxes << w;
    }
    return boxes;
}

bool Running(QProcess& p)
{
    if (p.state() != QProcess::NotRunning)
        p.waitForFinished(0);
    return p.state() != QProcess::NotRunning;
}

// Waits until each instance shows its box, or has ended; the box of each,
// empty for one that ended without showing one.
QStringList WaitForBoxes(ScreenSession& s, std::vector<std::unique_ptr<QProcess>>& instances)
{
    QStringList boxes(qsizetype(instances.size()));
    QDeadlineTimer deadline(90000);
    for (;;) {
        bool waiting = false;
        for (size_t i = 0; i < instances.size(); ++i) {
            if (!boxes[qsizetype(i)].isEmpty() || !Running(*instances[i]))
                continue;
            const QStringList shown = BoxesOf(s, *instances[i]);
            if (shown.isEmpty())
                waiting = true;
            else
                boxes[qsizetype(i)] = shown.first();
        }
        if (!waiting || deadline.hasExpired())
            return boxes;
        QThread::msleep(50);
    }
}

} // namespace

TEST(SeenAsAPerson, ASecondInstanceOnTheOpenDocumentSaysSoAndWaitsForOK)
{
    ScreenSession s;
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("held.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(600, 400)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const QString symlink = s.Path(QStringLiteral("symlink.ovm"));
    const QString hardlink = s.Path(QStringLiteral("hardlink.ovm"));
    ASSERT_TRUE(QFile::link(path, symlink));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hardlink).constData()), 0);

    ASSERT_TRUE(s.StartProgram({path}));
    ASSERT_FALSE(s.WaitForWindow(QStringLiteral("^held\\.ovm")).isEmpty()) << s.Output().toStdString();

    // One at a time by each name, then six at once, two by each name, while
    // each of the others starts up too.
    const std::vector<std::vector<QString>> rounds = {
        {path}, {symlink}, {hardlink}, {path, symlink, hardlink, path, symlink, hardlink}};
    for (const std::vector<QString>& names : rounds) {
        SCOPED_TRACE(names.size() == 1 ? names.front().toStdString() : std::string("six at once"));
        std::vector<std::unique_ptr<QProcess>> instances;
        for (const QString& name : names) {
            instances.push_back(s.StartAnotherInstance({name}));
            ASSERT_NE(instances.back(), nullptr);
        }
        const QStringList boxes = WaitForBoxes(s, instances);
        for (size_t i = 0; i < instances.size(); ++i) {
            QProcess& p = *instances[i];
            SCOPED_TRACE(i);
            ASSERT_FALSE(boxes[qsizetype(i)].isEmpty())
                << "the instance showed no message; it ended with status " << p.exitCode() << ":\n"
                << p.readAll().toStdString();
        }
        // What the boxes say; all of them still wait.
        const QList<Accessible> tree = s.AccessibleTreeWhen(kBoxTitle, [](const QList<Accessible>& t) {
            return std::any_of(t.begin(), t.end(), [](const Accessible& a) { return a.name == kAlreadyOpen; });
        });
        EXPECT_TRUE(std::any_of(tree.begin(), tree.end(), [](const Accessible& a) { return a.name == kAlreadyOpen; }))
            << "the box does not say the file is open";
        QThread::msleep(500);
        for (size_t i = 0; i < instances.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(Running(*instances[i])) << "the instance ended before OK was given";
            EXPECT_EQ(BoxesOf(s, *instances[i]).join(u' ').toStdString(), boxes[qsizetype(i)].toStdString())
                << "the box went away by itself";
        }
        // OK to each box: the instance ends, its open refused.
        for (size_t i = 0; i < instances.size(); ++i) {
            SCOPED_TRACE(i);
            QProcess& p = *instances[i];
            const QString& box = boxes[qsizetype(i)];
            QDeadlineTimer focus(20000);
            while (s.XDo({QStringLiteral("getwindowfocus")}) != box && !focus.hasExpired()) {
                s.XDo({QStringLiteral("windowactivate"), box});
                QThread::msleep(100);
            }
            ASSERT_EQ(s.XDo({QStringLiteral("getwindowfocus")}).toStdString(), box.toStdString())
                << "the box does not take the keyboard";
            s.Keys({QStringLiteral("Return")});
            const bool ended = p.waitForFinished(30000);
            EXPECT_TRUE(ended) << "OK did not end the instance";
            if (ended)
                EXPECT_EQ(p.exitCode(), 1);
            else
                p.kill(), p.waitForFinished(10000);
        }
    }
    // The first instance holds its document on.
    EXPECT_TRUE(s.ProgramRunning());
}
