// A page range printed from the real program under a real X server, as a
// person does it: Ctrl+P, Qt's own print dialog, its options opened, the
// first and last page typed into its page boxes, Enter; to the dialog's PDF
// file and to a private CUPS queue, read back with the poppler tools.
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "gestures.h"
#include "inputmethodsession.h"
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

// The program on the form saved as `name`, once the fit of its table after
// the open is done: its main window; empty when it did not come up, the
// reason in *why.
QString StartOnForm(ScreenSession& s, const QString& name, QString* why, const QString& inputMethodBus = QString())
{
    const QString path = s.Path(name);
    if (!SaveForm(path)) {
        *why = QStringLiteral("the form could not be saved");
        return QString();
    }
    const QString win = StartOnDocument(s, path, inputMethodBus);
    if (win.isEmpty()) {
        *why = s.Output();
        return QString();
    }
    if (!WaitForOpeningFit(s, win)) {
        *why = QStringLiteral("no fit after the open; the focus went to ") + s.FocusHistory().join(u' ');
        return QString();
    }
    return win;
}

bool IsSpin(const Accessible& a)
{
    return a.showing && a.role == QLatin1String("spin box");
}

// Types one page number into the page box that has the focus: TRUE once
// the keys are sent (and, through an input method, taken by it).
using PageTyper = std::function<bool(ScreenSession& s, int page, QString* why)>;

bool TypeDigits(ScreenSession& s, int page, QString*)
{
    return s.Type(QString::number(page));
}

// In Qt's open print dialog: its options opened (Alt+O), "先頭のページ"
// clicked, the two boxes beside it showing 1 and the print's last page, the
// first and last page typed into them, and Enter once both show them. FALSE
// when a step could not be done.
bool TypeRangeIntoDialog(ScreenSession& s, const QString& dialog, int last, int from, int to,
                         const PageTyper& type, QString* why)
{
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
    const auto showing = [&](int first, int second) {
        const auto shown = [&](const QList<Accessible>& t) {
            const QList<Accessible> now = boxes(t);
            return now.size() == 2 && now[0].text == QString::number(first) && now[1].text == QString::number(second);
        };
        const QList<Accessible> now = boxes(s.AccessibleTreeWhen(kDialog, shown));
        if (now.size() == 2 && now[0].text == QString::number(first) && now[1].text == QString::number(second))
            return true;
        *why = QStringLiteral("the boxes show '%1' to '%2', not %3 to %4")
                   .arg(now.value(0).text, now.value(1).text)
                   .arg(first)
                   .arg(second);
        return false;
    };
    // Offered: every page of the print, the first to the last.
    if (!showing(1, last))
        return false;
    const int pages[] = {from, to};
    for (int i = 0; i < 2; ++i) {
        ClickAt(s, b[i].extents.center());
        if (!s.Keys({QStringLiteral("ctrl+a")}) || !type(s, pages[i], why))
            return false;
    }
    if (!showing(from, to))
        return false;
    return s.Keys({QStringLiteral("Return")}) && WaitForWindowGone(s, kDialog);
}

// Ctrl+P, then the range typed into Qt's dialog.
bool PrintRangeByKeys(ScreenSession& s, const QString& win, int last, int from, int to, QString* why,
                      const PageTyper& type = TypeDigits)
{
    const QString dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, kDialog);
    return TypeRangeIntoDialog(s, dialog, last, from, to, type, why);
}

// The PDF holds a page for each record of `rows` in turn, with that
// record's texts and no other's.
void ExpectRecordPages(const QString& pdf, const QList<int>& rows)
{
    const Pages pages = ReadWords(pdf);
    ASSERT_EQ(pages.size(), rows.size());
    for (int p = 0; p < pages.size(); ++p)
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 2; ++col)
                EXPECT_EQ(!!Find(pages[p], Record(r, col)), r == rows[p])
                    << "page " << p + 1 << " record " << r + 1 << " column " << col + 1;
}

}  // namespace

// No queue: the dialog prints to its PDF file. Pages 2 to 2 are one page,
// the fourth record's; 1 to 2 are two, the second and fourth records'.
TEST(SeenAsAPerson, PageRangeTypedIntoQtsPrintDialogPrintsThosePagesToThePdfFile)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    QString why;
    const QString win = StartOnForm(s, QStringLiteral("range.ovm"), &why);
    ASSERT_FALSE(win.isEmpty()) << why.toStdString();

    const QString pdf = s.Path(QStringLiteral("print.pdf"));
    const struct {
        int from, to;
        QList<int> rows;
    } cases[] = {{2, 2, {3}}, {1, 2, {1, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        QFile::remove(pdf);
        ASSERT_TRUE(PrintRangeByKeys(s, win, 3, c.from, c.to, &why)) << why.toStdString() << s.Output().toStdString();
        ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();
        ExpectRecordPages(pdf, c.rows);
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
    QString why;
    const QString win = StartOnForm(s, QStringLiteral("queue.ovm"), &why);
    ASSERT_FALSE(win.isEmpty()) << why.toStdString();

    const QStringList before = SpooledJobFiles();
    const int done = CompletedJobs(QStringLiteral("Orv_Range"));
    ASSERT_GE(done, 0);
    ASSERT_TRUE(PrintRangeByKeys(s, win, 3, 2, 2, &why)) << why.toStdString() << s.Output().toStdString();
    const QString job = NewlySpooledJob(QStringLiteral("Orv_Range"), before, done, [](int ms) { QThread::msleep(ms); });
    ASSERT_FALSE(job.isEmpty()) << s.Output().toStdString();
    ExpectRecordPages(job, {3});
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

// The preview's 印刷(P)... button, pressed with the pointer, opens Qt's
// dialog on the pages the preview shows; pages 2 to 2 are the fourth record
// alone, in the PDF file.
TEST(SeenAsAPerson, PageRangeTypedAfterThePreviewsPrintButtonPrintsThosePagesToThePdfFile)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    QString why;
    const QString win = StartOnForm(s, QStringLiteral("preview.ovm"), &why);
    ASSERT_FALSE(win.isEmpty()) << why.toStdString();

    ASSERT_TRUE(s.Focus(win));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+f")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("v")}));
    const QString preview = QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$");
    ASSERT_FALSE(s.WaitForWindow(preview).isEmpty()) << s.Output().toStdString();
    // The three pages of the print.
    ASSERT_FALSE(ShownObject(s, preview, QStringLiteral("ﾍﾟｰｼﾞ 1 / 3"), QStringLiteral("label")).isEmpty());
    const QRect button = ButtonOn(s, preview, QStringLiteral("印刷(P)..."));
    ASSERT_FALSE(button.isEmpty()) << "no print button in the preview";
    ClickAt(s, button.center());
    const QString pdf = s.Path(QStringLiteral("print.pdf"));
    ASSERT_TRUE(TypeRangeIntoDialog(s, s.WaitForWindow(kDialog), 3, 2, 2, TypeDigits, &why))
        << why.toStdString() << s.Output().toStdString();
    ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();
    ExpectRecordPages(pdf, {3});
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

// With fcitx5 and mozc on, in the hiragana mode a Japanese user leaves it
// in: each page typed into a box composes its full-width digits, Enter
// commits them, the boxes show 2 and 2, and Enter prints the fourth record
// alone to the PDF file.
TEST(SeenAsAPerson, PageRangeTypedWithTheInputMethodOnPrintsThosePagesToThePdfFile)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    InputMethodSession im(s);
    ORV_NEED(im.Ok(), im.Why().toStdString());
    // Qt's dialog is read on the accessibility bus.
    const std::shared_ptr<QThread> a11y = StandInForAccessibilityBus(im.BusAddress(), s.AccessibilityBus());
    ASSERT_NE(a11y, nullptr) << "the accessibility bus cannot be named on the input method's bus";
    QString why;
    const QString win = StartOnForm(s, QStringLiteral("ime.ovm"), &why, im.BusAddress());
    ASSERT_FALSE(win.isEmpty()) << why.toStdString();

    // Mozc switched on in the first box stays on in the dialog's second.
    bool on = false;
    const PageTyper type = [&](ScreenSession& s, int page, QString* why) {
        if (!on) {
            const int mark = im.Seen();
            if (!im.WaitForFocusIn() || !s.Keys({QStringLiteral("ctrl+space")}) ||
                !im.WaitForSwitch(QStringLiteral("mozc"), mark)) {
                *why = QStringLiteral("mozc did not come on in the page box");
                return false;
            }
            on = true;
        }
        const QString digits = QString::number(page);
        QString wide;
        for (QChar c : digits)
            wide += QChar(char16_t(0xFF10 + c.digitValue()));
        ::testing::AssertionResult step = TypeComposes(s, im, digits, wide);
        if (step)
            step = KeyComposes(s, im, {QStringLiteral("Return")}, QString());
        *why = QString::fromStdString(step.message());
        return bool(step);
    };
    const QString pdf = s.Path(QStringLiteral("print.pdf"));
    ASSERT_TRUE(PrintRangeByKeys(s, win, 3, 2, 2, &why, type)) << why.toStdString() << s.Output().toStdString();
    ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();
    ExpectRecordPages(pdf, {3});
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}
