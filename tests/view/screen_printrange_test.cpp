// A page range printed from the real program under a real X server, as a
// person does it: Ctrl+P, Qt's own print dialog, its options opened, the
// first and last page typed into its page boxes, Enter; to the dialog's PDF
// file and to a private CUPS queue, read back with the poppler tools.
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"
#include "tests/common/privatecups.h"
#include "tests/common/screensession.h"

namespace {

const bool s_cups = PreparePrivateCups();
const QString kDialog = QStringLiteral("^(印刷|Print)$");

QString Record(int row, int col)
{
    return QStringLiteral("記録%1の%2").arg(row + 1).arg(QChar(u'あ' + col));
}

// A white form, six records of two columns of which the second, fourth and
// sixth are checked, a text bound to each column.
bool SaveForm(const QString& path)
{
    CLayboardDoc doc;
    QImage form(QSize(1400, 1000), QImage::Format_RGB32);
    form.fill(Qt::white);
    if (!SetStoredBackground(doc, form))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(6, 2))
        return false;
    for (int r = 0; r < 6; ++r) {
        table->SetRowCheck(r, r % 2 == 1);
        for (int c = 0; c < 2; ++c)
            table->SetCell(r, c, Record(r, c).toStdU16String());
    }
    doc.m_pTable = table.release();
    for (int c = 0; c < 2; ++c) {
        auto* text = new CDrawRect(CRect(100, 100 + 250 * c, 900, 180 + 250 * c), &doc);
        text->m_logfont.lfHeight = 40;
        text->m_nColumn = c + 1;
        if (!doc.AddObject(text))
            return false;
    }
    return doc.OnSaveDocument(path);
}

bool IsSpin(const Accessible& a)
{
    return a.showing && a.role == QLatin1String("spin box");
}

// Ctrl+P, then in Qt's dialog: its options opened (Alt+O), "先頭のページ"
// clicked, the two boxes beside it showing 1 and the print's last page, the
// first and last page typed into them, and Enter once both show them. FALSE
// when a step could not be done.
bool PrintRangeByKeys(ScreenSession& s, const QString& win, int last, int from, int to, QString* why)
{
    const QString dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, kDialog);
    if (dialog.isEmpty() || !s.Focus(dialog) || !s.Keys({QStringLiteral("alt+o")})) {
        *why = QStringLiteral("no print dialog");
        return false;
    }
    const auto radio = [](const QList<Accessible>& t) {
        return std::find_if(t.begin(), t.end(), [](const Accessible& a) {
            return a.showing && a.role == QLatin1String("radio button") && a.name == QStringLiteral("先頭のページ");
        });
    };
    QList<Accessible> tree = s.AccessibleTreeWhen(kDialog, [&](const QList<Accessible>& t) { return radio(t) != t.end(); });
    auto r = radio(tree);
    if (r == tree.end()) {
        *why = QStringLiteral("the dialog's options did not open");
        return false;
    }
    ClickAt(s, r->extents.center());
    // The two boxes of the row, left to right, once the radio enabled them.
    const QRect row = r->extents;
    const auto boxes = [row](const QList<Accessible>& t) {
        QList<Accessible> b;
        for (const Accessible& a : t)
            if (IsSpin(a) && a.enabled && std::abs(a.extents.center().y() - row.center().y()) < row.height())
                b << a;
        std::sort(b.begin(), b.end(), [](const Accessible& x, const Accessible& y) { return x.extents.x() < y.extents.x(); });
        return b;
    };
    tree = s.AccessibleTreeWhen(kDialog, [&](const QList<Accessible>& t) { return boxes(t).size() == 2; });
    QList<Accessible> b = boxes(tree);
    if (b.size() != 2) {
        *why = QStringLiteral("no two page boxes beside %1,%2:").arg(row.x()).arg(row.y());
        for (const Accessible& a : tree)
            if (a.showing)
                *why += QStringLiteral("\n%1 [%2] %3,%4 %5x%6 %7 '%8'")
                            .arg(a.role, a.name)
                            .arg(a.extents.x())
                            .arg(a.extents.y())
                            .arg(a.extents.width())
                            .arg(a.extents.height())
                            .arg(a.enabled)
                            .arg(a.text);
        return false;
    }
    // Offered: every page of the print, the first to the last.
    const auto offered = [&](const QList<Accessible>& t) {
        const QList<Accessible> now = boxes(t);
        return now.size() == 2 && now[0].text == QStringLiteral("1") && now[1].text == QString::number(last);
    };
    if (!offered(s.AccessibleTreeWhen(kDialog, offered))) {
        *why = QStringLiteral("the boxes do not offer pages 1 to %1").arg(last);
        return false;
    }
    const int pages[] = {from, to};
    for (int i = 0; i < 2; ++i) {
        ClickAt(s, b[i].extents.center());
        s.Keys({QStringLiteral("ctrl+a")});
        s.Type(QString::number(pages[i]));
    }
    const auto typed = [&](const QList<Accessible>& t) {
        const QList<Accessible> now = boxes(t);
        return now.size() == 2 && now[0].text == QString::number(from) && now[1].text == QString::number(to);
    };
    if (!typed(s.AccessibleTreeWhen(kDialog, typed))) {
        *why = QStringLiteral("the boxes do not show the range typed");
        return false;
    }
    return s.Keys({QStringLiteral("Return")}) && WaitForWindowGone(s, kDialog);
}

}  // namespace

// No queue: the dialog prints to its PDF file. Pages 2 to 2 are one page,
// the fourth record's; 1 to 2 are two, the second and fourth records'.
TEST(SeenAsAPerson, PageRangeTypedIntoQtsPrintDialogPrintsThosePagesToThePdfFile)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    const QString path = s.Path(QStringLiteral("range.ovm"));
    ASSERT_TRUE(SaveForm(path));
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^range\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(WaitForOpeningFit(s, win)) << s.FocusHistory().join(u' ').toStdString();

    const QString pdf = s.Path(QStringLiteral("print.pdf"));
    const struct {
        int from, to;
        QList<int> rows;
    } cases[] = {{2, 2, {3}}, {1, 2, {1, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        QFile::remove(pdf);
        QString why;
        ASSERT_TRUE(PrintRangeByKeys(s, win, 3, c.from, c.to, &why)) << why.toStdString() << s.Output().toStdString();
        ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();
        const Pages pages = ReadWords(pdf);
        ASSERT_EQ(pages.size(), c.rows.size());
        for (int p = 0; p < pages.size(); ++p)
            for (int r = 0; r < 6; ++r)
                for (int col = 0; col < 2; ++col)
                    EXPECT_EQ(!!Find(pages[p], Record(r, col)), r == c.rows[p])
                        << "page " << p + 1 << " record " << r + 1 << " column " << col + 1;
    }
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

// On a raw queue of the private scheduler, which keeps the job as the
// program sent it: pages 2 to 2 are the fourth record alone.
TEST(SeenAsAPerson, PageRangeTypedIntoQtsPrintDialogPrintsThosePagesOnTheQueue)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    PrivateCups cups;
    ORV_START_CUPS_FOR_FILTERS(cups, QStringLiteral("Orv_Range"), true);
    const QString path = s.Path(QStringLiteral("queue.ovm"));
    ASSERT_TRUE(SaveForm(path));
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^queue\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(WaitForOpeningFit(s, win)) << s.FocusHistory().join(u' ').toStdString();

    const QStringList before = SpooledJobFiles();
    const int done = CompletedJobs(QStringLiteral("Orv_Range"));
    ASSERT_GE(done, 0);
    QString why;
    ASSERT_TRUE(PrintRangeByKeys(s, win, 3, 2, 2, &why)) << why.toStdString() << s.Output().toStdString();
    const QString job = NewlySpooledJob(QStringLiteral("Orv_Range"), before, done, [](int ms) { QThread::msleep(ms); });
    ASSERT_FALSE(job.isEmpty()) << s.Output().toStdString();
    const Pages pages = ReadWords(job);
    ASSERT_EQ(pages.size(), 1);
    for (int r = 0; r < 6; ++r)
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(!!Find(pages[0], Record(r, col)), r == 3) << "record " << r + 1 << " column " << col + 1;
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}
