// The program's job as a person does it in the real program under a real X
// server: a form with text objects bound to a table of records, two records
// checked, Ctrl+P and Enter in the print dialog; the print reaches a private
// CUPS queue that keeps the job as the program sent it, and is read back.
#include <sys/stat.h>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "screengrid.h"
#include "screenlook.h"
#include "screenprint.h"
#include "table/table.h"
#include "tests/common/pdfpage.h"
#include "tests/common/screensession.h"
#include "tests/common/privatecups.h"
#include "tests/common/needs.h"
#include "tests/common/keepshot.h"
#include "screenlook.h"

namespace {

const bool s_cups = PreparePrivateCups();

QString Record(int row, int col)
{
    return QStringLiteral("記録%1の%2").arg(row + 1).arg(QChar(u'あ' + col));
}

// A white form of that size and five records of three columns, the rows
// for which checked holds checked.
bool GiveFormAndRecords(CLayboardDoc& doc, QSize size, const std::function<bool(int)>& checked)
{
    QImage form(size, QImage::Format_RGB32);
    form.fill(Qt::white);
    if (!SetStoredBackground(doc, form))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(5, 3))
        return false;
    for (int r = 0; r < 5; ++r) {
        table->SetRowCheck(r, checked(r));
        for (int c = 0; c < 3; ++c)
            table->SetCell(r, c, Record(r, c).toStdU16String());
    }
    doc.m_pTable = table.release();
    return true;
}

}  // namespace

TEST(SeenAsAPerson, PrintsOnePagePerCheckedRecordFromTheRealProgram)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    ORV_NEED_TOOL("pdfinfo");
    PrivateCups cups;
    ORV_START_CUPS_FOR_FILTERS(cups, QStringLiteral("Orv_Print"), true);

    // A form, three text objects bound to the three columns, five records of
    // which the second and the fourth are checked.
    const QString path = s.Path(QStringLiteral("job.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(GiveFormAndRecords(doc, QSize(1400, 1000), [](int r) { return r == 1 || r == 3; }));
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
    const QString out = PrintByKeys(s, win, QStringLiteral("Orv_Print"));
    ASSERT_FALSE(out.isEmpty()) << s.Output().toStdString();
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

// The layout printed by the real program to the print dialog's PDF file
// (no queue): read back at the form's 200 dpi, a filled box lies where it
// lies on the form, counted from the paper's corner (the PDF output prints
// to the edge), to a pixel; the record's text is inside its object.
TEST(SeenAsAPerson, LayoutPrintedToThePdfFileLandsWhereItLiesOnTheForm)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftoppm");
    ORV_NEED_TOOL("pdftotext");
    const CRect boxRect(300, 1150, 700, 1350), textRect(100, 400, 900, 480);
    const QString path = s.Path(QStringLiteral("form.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(GiveFormAndRecords(doc, QSize(1654, 2339), [](int r) { return r == 2; }));
        auto* text = new CDrawRect(textRect, &doc);
        text->m_logfont.lfHeight = 40;
        text->m_nColumn = 1;
        ASSERT_TRUE(doc.AddObject(text));
        ASSERT_NE(AddBlackBox(doc, boxRect), nullptr);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^form\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();

    // Ctrl+P; the dialog prints to "print.pdf" in the program's working
    // folder; Enter prints.
    const QString pdf = s.Path(QStringLiteral("print.pdf"));
    const QString dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, QStringLiteral("印刷|Print"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(WaitForPdf(s, pdf)) << s.Output().toStdString();

    const QImage page = ReadPdfPage(pdf, 200, s.Path(QStringLiteral("printed")));
    ASSERT_FALSE(page.isNull());
    const QRect around(boxRect.left - 60, boxRect.top - 60, boxRect.Width() + 120, boxRect.Height() + 120);
    ExpectEdgesAt(InkBox(page, around), QRectF(boxRect.left, boxRect.top, boxRect.Width(), boxRect.Height()));
    const Pages words = ReadWords(pdf);
    ASSERT_EQ(words.size(), 1);
    const Word* w = Find(words[0], Record(2, 0));
    const double k = 72.0 / 200;
    const QRectF onPaper(textRect.left * k, textRect.top * k, textRect.Width() * k, textRect.Height() * k);
    EXPECT_TRUE(w && onPaper.adjusted(-1, -1, 1, 1).contains(w->box));
}

// The calibration question in the real program: once the print-position
// dialog was confirmed, it follows every print command, the one whose print
// dialog was cancelled too; No leaves it due, Yes ends it.
TEST(SeenAsAPerson, CalibrationQuestionFollowsEveryPrintCommandUntilAnswered)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("calib.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(GiveFormAndRecords(doc, QSize(800, 600), [](int r) { return r == 0; }));
        ASSERT_NE(AddBlackBox(doc, CRect(100, 100, 300, 200)), nullptr);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^calib\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    const QString question = QStringLiteral("今の印刷した結果を印刷位置調整の画面（位置調整の値）に反映しますか？");
    const auto asked = [&](int timeoutMs) {
        if (s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"), timeoutMs).isEmpty())
            return false;
        const QList<Accessible> tree = s.AccessibleTreeWhen(
            QStringLiteral("^Orvanta Vista対応版$"),
            [&](const QList<Accessible>& t) {
                return std::any_of(t.begin(), t.end(), [&](const Accessible& a) { return a.name == question; });
            },
            10000);
        return std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) { return a.name == question; });
    };
    const auto answer = [&](const QString& key) {
        if (s.Focus(s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"))))
            s.Keys({key});
        WaitForWindowGone(s, QStringLiteral("^Orvanta Vista対応版$"));
    };
    // The print command, its dialog answered with the key.
    const auto print = [&](const QString& key) {
        const QString dialog = KeysUntil(s, win, {QStringLiteral("ctrl+p")}, QStringLiteral("^(印刷|Print)"));
        if (dialog.isEmpty())
            return false;
        return s.Focus(dialog) && s.Keys({key});
    };

    // Before any calibration: a cancelled print asks nothing.
    ASSERT_TRUE(print(QStringLiteral("Escape")));
    EXPECT_FALSE(asked(3000));
    // ﾌｧｲﾙ > 印刷位置調整, confirmed as it stands.
    const QString dialog = KeysUntil(s, win, {QStringLiteral("alt+f"), QStringLiteral("j")}, QStringLiteral("^印刷位置調整$"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog));
    s.Keys({QStringLiteral("Return")});
    WaitForWindowGone(s, QStringLiteral("^印刷位置調整$"));
    // Cancelled print dialogs: asked each time, No keeps it due.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(print(QStringLiteral("Escape")));
        ASSERT_TRUE(asked(15000)) << s.Output().toStdString();
        answer(QStringLiteral("Escape"));
    }
    // A print: asked again; Yes (the default button) ends it.
    ASSERT_TRUE(print(QStringLiteral("Return")));
    ASSERT_TRUE(asked(30000)) << s.Output().toStdString();
    answer(QStringLiteral("Return"));
    ASSERT_TRUE(print(QStringLiteral("Escape")));
    EXPECT_FALSE(asked(3000));
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

// With no printer queue at all, the table's print commands of the real
// program work on the PDF file output: the preview and the setup sheet open,
// and the print dialog's Return writes the table into a PDF file.
TEST(SeenAsAPerson, TablePrintCommandsWithoutAQueueUseThePdfFileOutput)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    ORV_NEED_TOOL("pdftotext");
    // The private scheduler is not started: the program finds no queue.
    const QString path = s.Path(QStringLiteral("tab.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(GiveFormAndRecords(doc, QSize(800, 600), [](int) { return true; }));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^tab\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(WaitForOpeningFit(s, win)) << s.FocusHistory().join(u' ').toStdString();

    // Each command from the data menu; its window shows, Escape closes it.
    auto run = [&](const QString& key, const QString& title) {
        if (!OpenMenuOf(s, win, {QStringLiteral("alt+d")}) || !s.Keys({key}))
            return QString();
        return s.WaitForWindow(title, 15000);
    };
    const QString preview = run(QStringLiteral("v"), QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$"));
    ASSERT_FALSE(preview.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(preview)) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitForWindowGone(s, QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$")));

    const QString setup = run(QStringLiteral("s"), QStringLiteral("^表データ印刷設定$"));
    ASSERT_FALSE(setup.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(setup)) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitForWindowGone(s, QStringLiteral("^表データ印刷設定$")));

    // The print dialog offers a PDF file in the home folder; Return prints.
    const QDir home(s.Path(QString()));
    const QStringList before = home.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    const QString dialog = run(QStringLiteral("p"), QStringLiteral("^表ﾃﾞｰﾀ印刷$"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog)) << s.Output().toStdString();
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(WaitForWindowGone(s, QStringLiteral("^表ﾃﾞｰﾀ印刷$")));
    QStringList made;
    WaitUntil(
        s,
        [&] {
            made = home.entryList({QStringLiteral("*.pdf")}, QDir::Files);
            for (const QString& old : before)
                made.removeAll(old);
            return !made.isEmpty();
        },
        20000);
    ASSERT_EQ(made.size(), 1) << s.Output().toStdString();
    // The file is whole once the program has closed it: its text reads back.
    QString text;
    WaitUntil(
        s,
        [&] {
            text = RunTool(QStringLiteral("pdftotext"), {home.filePath(made.first()), QStringLiteral("-")});
            return text.contains(Record(4, 2));
        },
        20000);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(text.contains(Record(r, c))) << r << "," << c << "\n" << text.toStdString();
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

namespace {

// The paper of the preview on the screen, found along the screen's middle
// row: the grey ground (a run of one grey) ends at the paper's left edge;
// up and down that edge the paper ends at the ground; the right edge follows
// from the paper's proportions (A4 portrait), the pane's right edge from the
// page's place in the middle of it.
struct ShownPaper {
    QRect paper;
    QRgb ground = 0;
    int groundRight = -1;  // the last column of the pane's ground right of the paper
};

ShownPaper FindPaper(const QImage& shot)
{
    ShownPaper found;
    const int y = shot.height() / 2;
    int x = 0, run = 0;
    for (; x < shot.width() && run < 20; ++x) {
        const QRgb c = shot.pixel(x, y);
        const bool grey = qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qGray(c) > 100 && qGray(c) < 160;
        run = grey && (run == 0 || c == found.ground) ? run + 1 : 0;
        if (run == 1)
            found.ground = c;
    }
    if (run < 20)
        return found;
    const int groundLeft = x - run;
    while (x < shot.width() && shot.pixel(x, y) == found.ground)
        ++x;
    const int left = x, edge = std::min(shot.width() - 1, left + 2);
    int top = y, bottom = y;
    while (top > 0 && shot.pixel(edge, top - 1) != found.ground)
        --top;
    while (bottom + 1 < shot.height() && shot.pixel(edge, bottom + 1) != found.ground)
        ++bottom;
    const int height = bottom - top + 1;
    found.paper = QRect(left, top, int(std::lround(height * 210.0 / 297.0)), height);
    // The whole page is centred in its pane: as much ground on the right.
    found.groundRight = std::min(shot.width() - 1, found.paper.right() + (left - groundLeft) - 2);
    return found;
}

// The pixels beside the paper on its right, past its shadow, that are not
// the ground: what was drawn outside the paper.
int DrawnBesideThePaper(const QImage& shot, const ShownPaper& p)
{
    int drawn = 0;
    for (int y = p.paper.top(); y <= p.paper.bottom(); ++y)
        for (int x = p.paper.right() + 6; x <= p.groundRight; ++x)
            drawn += shot.pixel(x, y) != p.ground;
    return drawn;
}

}  // namespace

// The layout's preview of the largest table: 65535 checked records, a text
// bound to a column inside the paper and one lying past its right edge, a
// form wider than the paper. The preview opens on its first page, Page Down
// shows the second record, End the last; with the background printed or
// not, nothing shows on the grey beside the paper. The table's own preview
// of the records opens and goes to its last page too.
TEST(SeenAsAPerson, PreviewOfTheLargestTableShowsItsPagesAndNothingBesideThePaper)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("large.ovm"));
    constexpr int kRecords = 65535;
    const QColor frame(0, 60, 200);
    {
        CLayboardDoc doc;
        QImage form(1900, 2339, QImage::Format_RGB32);
        form.fill(Qt::white);
        {
            QPainter p(&form);
            p.setPen(QPen(frame, 8));
            p.drawRect(60, 60, 1780, 2200);
        }
        ASSERT_TRUE(SetStoredBackground(doc, form));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(kRecords, 2));
        for (int r = 0; r < kRecords; ++r) {
            table->SetRowCheck(r, TRUE);
            table->SetCell(r, 0, QStringLiteral("記録%1").arg(r + 1).toStdU16String());
            table->SetCell(r, 1, QStringLiteral("右端の外まで続く記録%1の文字列").arg(r + 1).toStdU16String());
        }
        doc.m_pTable = table.release();
        const CRect rects[] = {CRect(100, 200, 900, 300), CRect(1450, 400, 2250, 500)};
        for (int c = 0; c < 2; ++c) {
            auto* text = new CDrawRect(rects[c], &doc);
            text->m_logfont.lfHeight = 60;
            text->m_nHor = 0;
            text->m_nColumn = c + 1;
            ASSERT_TRUE(doc.AddObject(text));
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^large\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(WaitForOpeningFit(s, win)) << s.FocusHistory().join(u' ').toStdString();

    const QString title = QStringLiteral("^印刷ﾌﾟﾚﾋﾞｭｰ$");
    const auto pageLabel = [](int page) { return QStringLiteral("ﾍﾟｰｼﾞ %1 / %2").arg(page).arg(kRecords); };
    const auto labelShown = [&](const QString& text) {
        const QList<Accessible> tree = s.AccessibleTreeWhen(title, [&](const QList<Accessible>& t) {
            return std::any_of(t.begin(), t.end(), [&](const Accessible& a) { return a.showing && a.name == text; });
        });
        return std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) { return a.showing && a.name == text; });
    };
    // The paper as shown once it carries ink of a page (its texts, and the
    // form's frame when the background is printed).
    const auto shownPage = [&](bool background, const QImage& other) {
        ShownPaper found;
        const QImage shot = s.GrabWhen([&](const QImage& img) {
            found = FindPaper(img);
            if (found.paper.width() < 200 || found.groundRight < found.paper.right() + 40)
                return false;
            const QImage paper = img.copy(found.paper);
            int ink = 0, blue = 0;
            for (int y = 0; y < paper.height(); ++y)
                for (int x = 0; x < paper.width(); ++x) {
                    ink += Dark(paper.pixel(x, y));
                    blue += qBlue(paper.pixel(x, y)) > 150 && qRed(paper.pixel(x, y)) < 60;
                }
            return ink > 50 && (blue > 50) == background && (other.isNull() || paper != other);
        });
        return std::make_pair(shot, found);
    };
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background);
        if (background) {
            // 背景画像 > 背景画像も印刷.
            ASSERT_TRUE(s.Focus(win));
            ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+i")}));
            ASSERT_TRUE(s.Keys({QStringLiteral("i")}));
        }
        ASSERT_TRUE(s.Focus(win));
        ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+f")}));
        ASSERT_TRUE(s.Keys({QStringLiteral("v")}));
        const QString preview = s.WaitForWindow(title);
        ASSERT_FALSE(preview.isEmpty()) << s.Output().toStdString();
        ASSERT_TRUE(labelShown(pageLabel(1)));
        QImage last;
        for (const char* key : {"", "Next", "End"}) {
            SCOPED_TRACE(key);
            if (*key) {
                ASSERT_TRUE(s.Keys({QString::fromLatin1(key)}));
            }
            const int page = !*key ? 1 : QByteArray(key) == "Next" ? 2 : kRecords;
            ASSERT_TRUE(labelShown(pageLabel(page))) << s.Output().toStdString();
            const auto [shot, found] = shownPage(background, last);
            KeepInBuild(shot, QStringLiteral("preview-%1-%2.png").arg(background).arg(page).toStdString().c_str());
            ASSERT_GE(found.groundRight, found.paper.right() + 40) << "no paper in its pane";
            EXPECT_EQ(DrawnBesideThePaper(shot, found), 0);
            last = shot.copy(found.paper);
        }
        ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(title, 100).isEmpty(); }, 30000));
    }

    // The table's own preview of the same records: its first page, then End
    // to the last, where only "前ﾍﾟｰｼﾞ" goes on.
    const auto buttons = [&](bool nextEnabled) {
        const auto is = [](const QList<Accessible>& t, const QString& name, bool enabled) {
            return std::any_of(t.begin(), t.end(), [&](const Accessible& a) {
                return a.showing && a.role == QLatin1String("push button") && a.name == name && a.enabled == enabled;
            });
        };
        const auto want = [&](const QList<Accessible>& t) {
            return is(t, QStringLiteral("次ﾍﾟｰｼﾞ"), nextEnabled) && is(t, QStringLiteral("前ﾍﾟｰｼﾞ"), !nextEnabled);
        };
        return want(s.AccessibleTreeWhen(title, want));
    };
    ASSERT_TRUE(s.Focus(win));
    ASSERT_TRUE(s.OpenMenu({QStringLiteral("alt+d")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("v")}));
    ASSERT_FALSE(s.WaitForWindow(title).isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(buttons(true));
    QImage first;
    {
        const auto [shot, found] = shownPage(false, QImage());
        KeepInBuild(shot, "tablepreview-1.png");
        ASSERT_GE(found.groundRight, found.paper.right() + 40) << "no paper in its pane";
        first = shot.copy(found.paper);
    }
    ASSERT_TRUE(s.Keys({QStringLiteral("End")}));
    ASSERT_TRUE(buttons(false));
    {
        const auto [shot, found] = shownPage(false, first);
        KeepInBuild(shot, "tablepreview-last.png");
        EXPECT_NE(shot.copy(found.paper), first);
        EXPECT_EQ(DrawnBesideThePaper(shot, found), 0);
    }
    ASSERT_TRUE(s.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(title, 100).isEmpty(); }, 30000));
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}
