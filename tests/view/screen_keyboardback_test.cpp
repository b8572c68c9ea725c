// The keyboard after a message box and after a wait window, in the real
// program on a real X server, under openbox (which hands the focus on as a
// window closes, and gives it to a window the program asks for) and under no
// window manager (where nobody but the program gives it back): table data
// loaded over a loaded table from an empty file, refused with a message over
// the load's wait window, and from a good file, whose load and cell fit each
// show a wait window. Once the message's OK is pressed, or the wait windows
// have gone, the main window has the server's focus again without anybody
// asking for it, and its menu opens by its key.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "programdocs.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

const QString kFilesTitle = QStringLiteral("^表ﾃﾞｰﾀの読み込み$");
const QString kMessageTitle = QStringLiteral("^Orvanta Vista対応版$");

struct BackRow {
    const char* name;
    ScreenSession::Manager manager;
    bool refused;  // an empty file, refused with a message; else a good one
};

class KeyboardBack : public ::testing::TestWithParam<BackRow> {
protected:
    KeyboardBack() : s(QSize(1280, 1024), GetParam().manager) {}

    // Waits until the window has the server's focus, asking nobody for it.
    bool GetsTheFocus(const QString& win, int timeoutMs)
    {
        return WaitUntil(s, [&] { return s.XDo({QStringLiteral("getwindowfocus")}) == win; }, timeoutMs);
    }

    ScreenSession s;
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
    // The opening fit's wait window has come and gone.
    ASSERT_TRUE(s.Focus(win, 120000)) << s.Output().toStdString();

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
    EXPECT_TRUE(GetsTheFocus(win, 60000)) << "the focus is on " << s.XDo({QStringLiteral("getwindowfocus")}).toStdString()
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

}  // namespace
