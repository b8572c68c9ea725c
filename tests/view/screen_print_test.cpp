// The program's job as a person does it in the real program under a real X
// server: a form with text objects bound to a table of records, two records
// checked, Ctrl+P and Enter in the print dialog; the print reaches a private
// CUPS queue that keeps the job as the program sent it, and is read back.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "table/table.h"
#include "tests/common/pdfpage.h"
#include "tests/common/screensession.h"
#include "tests/common/privatecups.h"
#include "tests/common/needs.h"

namespace {

const bool s_cups = PreparePrivateCups();

QString Record(int row, int col)
{
    return QStringLiteral("記録%1の%2").arg(row + 1).arg(QChar(u'あ' + col));
}

}  // namespace

TEST(SeenAsAPerson, PrintsOnePagePerCheckedRecordFromTheRealProgram)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdfinfo");
    // The queue's filters run as another user: they need the scheduler's folders.
    ::chmod(QFile::encodeName(PrivateCupsDir()).constData(), 0755);
    PrivateCups cups;
    ORV_START_CUPS(cups, QStringLiteral("Orv_Print"), true);
    ::chmod(QFile::encodeName(PrivateCupsDir() + QStringLiteral("/tmp")).constData(), 01777);

    // A form, three text objects bound to the three columns, five records of
    // which the second and the fourth are checked.
    const QString path = s.Path(QStringLiteral("job.ovm"));
    {
        CLayboardDoc doc;
        QImage form(1400, 1000, QImage::Format_RGB32);
        form.fill(Qt::white);
        ASSERT_TRUE(SetStoredBackground(doc, form));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(5, 3));
        for (int r = 0; r < 5; ++r) {
            table->SetRowCheck(r, r == 1 || r == 3);
            for (int c = 0; c < 3; ++c)
                table->SetCell(r, c, Record(r, c).toStdU16String());
        }
        doc.m_pTable = table.release();
        for (int c = 0; c < 3; ++c) {
            auto* text = new CDrawRect(CRect(100, 100 + 250 * c, 900, 180 + 250 * c), &doc);
            text->m_logfont.lfHeight = 40;
            text->m_nColumn = c + 1;
            ASSERT_TRUE(doc.AddObject(text));
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^job\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();

    // Ctrl+P opens the print dialog with the queue chosen; Enter prints. The
    // raw queue keeps the job in its spool folder as the program sent it.
    QDir spool(PrivateCupsDir() + QStringLiteral("/spool"));
    // Jobs of earlier tests of this process stay there: only a new one counts.
    const QStringList before = spool.entryList({QStringLiteral("d*")}, QDir::Files);
    const int done = CompletedJobs(QStringLiteral("Orv_Print"));
    ASSERT_GE(done, 0);
    // The keys go to the focused window: until the window manager has given
    // the new window the focus they may be lost, so ask again.
    QString dialog;
    for (int i = 0; i < 6 && dialog.isEmpty(); ++i) {
        s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), win});
        s.Keys({QStringLiteral("ctrl+p")});
        dialog = s.WaitForWindow(QStringLiteral("印刷|Print"), 5000);
    }
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    // The spooled file is whole once the queue has completed the job.
    ASSERT_TRUE(WaitForCompletedJob(QStringLiteral("Orv_Print"), done, [](int ms) { QThread::msleep(ms); }))
        << s.Output().toStdString();
    QStringList data = spool.entryList({QStringLiteral("d*")}, QDir::Files);
    for (const QString& old : before)
        data.removeAll(old);
    ASSERT_EQ(data.size(), 1) << data.join(QLatin1Char(' ')).toStdString();
    const QString out = spool.filePath(data.first());
    QByteArray job;
    {
        QFile f(out);
        if (f.open(QIODevice::ReadOnly))
            job = f.readAll();
    }
    ASSERT_TRUE(job.startsWith("%PDF")) << s.Output().toStdString();

    // Read back: two pages, page one holding the second record, page two the
    // fourth, each object's text above the next one's as they lie on the form.
    const QString pdf = out;
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const QStringList pages = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                  .split(QChar(u'\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    const int records[] = {1, 3};
    for (int p = 0; p < 2; ++p) {
        const QString& page = pages[p];
        int last = -1;
        for (int c = 0; c < 3; ++c) {
            const int at = page.indexOf(Record(records[p], c));
            EXPECT_GT(at, last) << "page " << p + 1 << " column " << c << "\n" << page.toStdString();
            last = at;
        }
        for (int r : {0, 2, 4})
            EXPECT_FALSE(page.contains(Record(r, 0))) << "page " << p + 1;
    }
}
