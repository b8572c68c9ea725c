// The keyboard after a message box and after a wait window, in the real
// program on a real X server, under openbox (which hands the focus on as a
// window closes, and gives it to a window the program asks for) and under no
// window manager (where nobody but the program gives it back): table data
// loaded over a loaded table from an empty file, refused with a message over
// the load's wait window, and from a good file, whose load and cell fit each
// show a wait window; a PDF page loaded as the background, whose conversion
// shows the PDF wait; the table data printed, which shows the abort window.
// Once the message's OK is pressed, or the wait windows have gone, the main
// window has the server's focus again without anybody asking for it, and the
// keys sent next act there (its menu opens by its key, a letter goes into the
// grid's cell).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include "app/layboarddoc.h"
#include "programdocs.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"
#include "tests/common/screensession.h"

namespace {

const QString kFilesTitle = QStringLiteral("^表ﾃﾞｰﾀの読み込み$");
const QString kMessageTitle = QStringLiteral("^Orvanta Vista対応版$");

// A screen under one of the two window set-ups, and what the rows wait for.
class Screen {
protected:
    explicit Screen(ScreenSession::Manager manager) : s(QSize(1280, 1024), manager) {}

    // Waits until the window has the server's focus, asking nobody for it.
    bool GetsTheFocus(const QString& win, int timeoutMs)
    {
        return WaitUntil(s, [&] { return s.XDo({QStringLiteral("getwindowfocus")}) == win; }, timeoutMs);
    }
    QString FocusNow() { return s.XDo({QStringLiteral("getwindowfocus")}); }

    ScreenSession s;
};

struct BackRow {
    const char* name;
    ScreenSession::Manager manager;
    bool refused;  // an empty file, refused with a message; else a good one
};

class KeyboardBack : public ::testing::TestWithParam<BackRow>, protected Screen {
protected:
    KeyboardBack() : Screen(GetParam().manager) {}
};

TEST_P(KeyboardBack, TheMainWindowHasTheKeyboardAgain)
{
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const BackRow& row = GetParam();
    const QString path = s.Path(QStringLiteral("back.ovm"));
    const QString data = s.Path(QStringLiteral("data.csv"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(800, 600)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(3, 3));
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.OnSaveDocument(path));
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (!row.refused)
            f.write("a,b,c\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n");
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^back\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    // The opening fit's wait window has come and gone: keys sent before
    // would go to it.
    ASSERT_TRUE(WaitForOpeningFit(s, win)) << s.Output().toStdString();

    const QString files = KeysUntil(s, win, {QStringLiteral("alt+d"), QStringLiteral("t")}, kFilesTitle);
    ASSERT_FALSE(files.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(TypePath(s, files, data));
    if (row.refused) {
        // The message over the load's wait window, answered by its key.
        const QString message = s.WaitForWindow(kMessageTitle, 120000);
        ASSERT_FALSE(message.isEmpty()) << s.Output().toStdString();
        ASSERT_TRUE(s.Focus(message)) << s.Output().toStdString();
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(WaitForWindowGone(s, kMessageTitle));
    } else {
        // The status shows the records once the load is through; the fit
        // follows.
        const QString status = DataSizePane(4, 3);
        const QString title = QStringLiteral("^back\\.ovm");
        const QList<Accessible> tree = s.AccessibleTreeWhen(
            title,
            [&](const QList<Accessible>& t) {
                return std::any_of(t.begin(), t.end(), [&](const Accessible& a) { return a.showing && a.name == status; });
            },
            120000);
        ASSERT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) { return a.name == status; }))
            << s.Output().toStdString();
    }
    EXPECT_TRUE(GetsTheFocus(win, 60000)) << "the focus is on " << FocusNow().toStdString()
                                           << ", not on the main window " << win.toStdString();
    // The program takes the keys too: its menu opens by its key, sent once.
    EXPECT_TRUE(s.OpenMenu({QStringLiteral("alt+d")})) << s.Output().toStdString();
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

const BackRow kRows[] = {
    {"RefusedUnderOpenbox", ScreenSession::Manager::Openbox, true},
    {"RefusedWithoutAWindowManager", ScreenSession::Manager::None, true},
    {"LoadedUnderOpenbox", ScreenSession::Manager::Openbox, false},
    {"LoadedWithoutAWindowManager", ScreenSession::Manager::None, false},
};

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardBack, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BackRow>& info) { return std::string(info.param.name); });

// ---- the PDF wait and the table print's abort window

struct WaitRow {
    const char* name;
    ScreenSession::Manager manager;
};

class KeyboardBackAfterWait : public ::testing::TestWithParam<WaitRow>, protected Screen {
protected:
    KeyboardBackAfterWait() : Screen(GetParam().manager) {}

    // The program's windows that show now and take no keyboard: the PDF
    // wait (an untitled window of the program's that takes it may show
    // meanwhile).
    QStringList ShownWithoutTheKeyboard()
    {
        QStringList found;
        const QString shown = s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(s.ProgramId())});
        for (const QString& id : shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (RunTool(QStringLiteral("xprop"), {QStringLiteral("-display"), s.Display(), QStringLiteral("-id"), id,
                                                  QStringLiteral("WM_HINTS")})
                    .contains(QStringLiteral("accepts input or input focus: False")))
                found << id;
        return found;
    }
};

// The built program in a folder of the session's, with the libraries and
// maps it loads from its folder, and a PDF helper there that converts a page
// at the layout's resolution only once the gate file is there; the probes
// and the preview of the picture dialog go at once. The program's path,
// empty when it could not be put together.
QString ProgramWithAGatedHelper(ScreenSession& s, const QString& gate, int dpi)
{
    const QString built = qEnvironmentVariable("ORV_TEST_PROGRAM", QStringLiteral(ORV_BIN_DIR "/orvanta"));
    const QString from = QFileInfo(built).absolutePath() + QLatin1Char('/');
    const QString folder = s.Path(QStringLiteral("program")) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return QString();
    // The program's folder is the one its file is in: a link to the file
    // would lead back to the build.
    const QString program = folder + QStringLiteral("orvanta");
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) != 0 &&
        !QFile::copy(built, program))
        return QString();
    for (const char* part : {"ImageIO.so", "Recog.so", "QX_BARCD.so", "FtoH.map", "HtoF.map"})
        if (!QFile::link(from + QLatin1String(part), folder + QLatin1String(part)))
            return QString();
    QFile helper(folder + QStringLiteral("orvanta-pdfconv"));
    if (!helper.open(QIODevice::WriteOnly))
        return QString();
    helper.write(QStringLiteral("#!/bin/sh\n"
                                "if [ \"$1\" = render ] && [ \"$5\" = %1 ]; then\n"
                                "    while [ ! -e '%2' ]; do /bin/sleep 0.05; done\n"
                                "fi\n"
                                "exec '%3' \"$@\"\n")
                     .arg(dpi)
                     .arg(gate, from + QStringLiteral("orvanta-pdfconv"))
                     .toUtf8());
    helper.close();
    if (!helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    return program;
}

// A PDF page as the background through the picture dialog: the page held
// back until the wait window shows over the main window. Once it has gone,
// the main window has the server's focus without anybody asking for it, and
// its menu opens by its key.
TEST_P(KeyboardBackAfterWait, TheMainWindowHasTheKeyboardAfterThePdfWait)
{
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("pdf.ovm"));
    const QString pdf = s.Path(QStringLiteral("form.pdf"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(800, 600)));
        ASSERT_TRUE(doc.OnSaveDocument(path));
        WriteFormPdf(pdf);
    }
    // The dialog's first resolution.
    constexpr int kDpi = 96;
    const QString gate = s.Path(QStringLiteral("convert"));
    const QString program = ProgramWithAGatedHelper(s, gate, kDpi);
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(s.StartProgramAt(program, {path}));
    const QString win = s.WaitForWindow(QStringLiteral("^pdf\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(win, 120000)) << s.Output().toStdString();

    const QString title = QStringLiteral("^背景画像の読み込み$");
    const QString open = KeysUntil(s, win, {QStringLiteral("alt+i"), QStringLiteral("f")}, title);
    ASSERT_FALSE(open.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(TypePath(s, open, pdf));
    ASSERT_TRUE(WaitForWindowGone(s, title, 60000)) << s.Output().toStdString();
    ASSERT_TRUE(WaitUntil(s, [&] { return !ShownWithoutTheKeyboard().isEmpty(); }, 60000))
        << "no wait window showed" << s.Output().toStdString();
    {
        QFile go(gate);
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(WaitUntil(s, [&] { return ShownWithoutTheKeyboard().isEmpty(); }, 60000)) << s.Output().toStdString();
    const QString size = ImageSizePane(QSize(4 * kDpi, 3 * kDpi));
    const QList<Accessible> tree = s.AccessibleTreeWhen(
        QStringLiteral("^pdf\\.ovm"),
        [&](const QList<Accessible>& t) {
            return std::any_of(t.begin(), t.end(), [&](const Accessible& a) { return a.showing && a.name == size; });
        },
        60000);
    ASSERT_TRUE(std::any_of(tree.begin(), tree.end(), [&](const Accessible& a) { return a.name == size; }))
        << "the page did not become the background" << s.Output().toStdString();
    EXPECT_TRUE(GetsTheFocus(win, 60000)) << "the focus is on " << FocusNow().toStdString()
                                           << ", not on the main window " << win.toStdString();
    EXPECT_TRUE(s.OpenMenu({QStringLiteral("alt+d")})) << s.Output().toStdString();
    EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
}

// The table data printed to the print dialog's PDF file, many pages, so
// that the abort window shows. Once it has gone, the grid has the keyboard:
// a letter typed goes into the cell that was current before the print.
TEST_P(KeyboardBackAfterWait, TheGridHasTheKeyboardAfterTheAbortWindow)
{
    ORV_NEED(s.Ok(), s.Why().toStdString());
    constexpr int kRows = 30000, kCols = 8;
    const auto text = [](int r, int c) { return QStringLiteral("%1-%2").arg(r).arg(c); };
    const QString path = s.Path(QStringLiteral("print.ovm"));
    ASSERT_TRUE(WriteTypingForm(path, kRows, kCols, [&](int r, int c) { return WStringFromCString(text(r, c)); }));
    const QString win = StartOnDocument(s, path);
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    // The opening fit's wait window has come and gone: keys sent before
    // would go to it.
    ASSERT_TRUE(WaitForOpeningFit(s, win)) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(win)) << s.Output().toStdString();
    // Without a window manager nobody makes the window big enough to show
    // the grid's cells.
    if (GetParam().manager == ScreenSession::Manager::None)
        s.XDo({QStringLiteral("windowsize"), win, QStringLiteral("1270"), QStringLiteral("990")});
    const ShownCells cells = SettledCells(s);
    ASSERT_TRUE(cells.Ok()) << "the grid is not on the screen";
    // Record 3's first column; the pointer off the window after, so that no
    // key reaches the grid only for being under it (a server whose focus is
    // on the screen gives the keys to the window under the pointer).
    ClickAt(s, cells.Centre(2, 3));
    s.XDo({QStringLiteral("mousemove"), QString::number(s.ScreenSize().width() - 1),
           QString::number(s.ScreenSize().height() - 1)});

    const QString dialog = KeysUntil(s, win, {QStringLiteral("alt+d"), QStringLiteral("p")},
                                     QStringLiteral("^表ﾃﾞｰﾀ印刷$"));
    ASSERT_FALSE(dialog.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(dialog));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    const QString abortTitle = QStringLiteral("表データ印刷$");
    const QString abort = s.WaitForWindow(abortTitle, 120000);
    ASSERT_FALSE(abort.isEmpty()) << "no abort window showed" << s.Output().toStdString();
    ASSERT_TRUE(WaitForPdf(s, s.Path(QStringLiteral("print.pdf")))) << s.Output().toStdString();
    ASSERT_TRUE(WaitForWindowGone(s, abortTitle, 60000));
    EXPECT_TRUE(GetsTheFocus(win, 60000)) << "the focus is on " << FocusNow().toStdString()
                                           << ", not on the main window " << win.toStdString();
    // A letter and Enter, sent once each; then saved.
    ASSERT_TRUE(s.Keys({QStringLiteral("z"), QStringLiteral("Return")}));
    ASSERT_TRUE(SaveByKeys(s, win, path)) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_NE(doc.GetTable(), nullptr);
    EXPECT_EQ(CStringFromWString(doc.GetTable()->GetCell(2, 0)), QStringLiteral("z"))
        << "the letter typed after the print did not go into the current cell";
}

const WaitRow kWaitRows[] = {
    {"UnderOpenbox", ScreenSession::Manager::Openbox},
    {"WithoutAWindowManager", ScreenSession::Manager::None},
};

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardBackAfterWait, ::testing::ValuesIn(kWaitRows),
                         [](const ::testing::TestParamInfo<WaitRow>& info) { return std::string(info.param.name); });

}  // namespace
