// The application with the program's own frame, as a person sees it after
// opening documents: the status panes, the table pane, the window layout and
// what stays on the screen after a failed open.
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include "app/mainfrm.h"
#include "programdocs.h"
#include "resources/resource.h"
#include "tests/app/runningapp.h"
#include "view/layboardview.h"
#include "view/programframe.h"
#include "components/grid/spreadgrid.h"
#include "table/tableview.h"
#include "tests/common/files.h"
#include "app/tabledata.h"
#include <QFile>

namespace {

// Drives the application through its command ids and reads the outcome back from pane texts, check
// marks, scroll ranges and the recent-file profile. A test that needs a form first writes one to
// disk with a document of its own, then opens that file through the application, so the real load
// path runs. Updates and queued events are processed before state that depends on them is read.
class ProgramFrame : public ProgramAppTest {
protected:
    // A document with a 1654 x 2339 background at 200 dpi and a 2 x 3 table.
    QString WriteFormWithTable(const char* name)
    {
        const QString path = env.Path(QString::fromLatin1(name));
        CLayboardDoc d;
        // 1654 x 2339 pixels at 200 dpi is an A4 page: 210 mm / 25.4 * 200 = 1653.5 and 297 mm /
        // 25.4 * 200 = 2338.6.
        QImage white(1654, 2339, QImage::Format_RGB32);
        // A QImage of a given size starts with undefined pixels, so it has to be filled.
        white.fill(Qt::white);
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value;
        // the caller's ASSERT on opening the file stops the test instead.
        EXPECT_TRUE(SetStoredBackground(d, white, 200));
        EXPECT_TRUE(AddStoredKind(d, StoredKind::Table));
        EXPECT_TRUE(d.OnSaveDocument(path));
        return path;
    }
    // The check mark the frame gives a command, read from a fresh CCmdUI so that nothing carries
    // over from an earlier query.
    int Check(UINT id)
    {
        CCmdUI ui(id);
        frame->UpdateCommandUI(id, &ui);
        return ui.m_nCheck;
    }
};

} // namespace

TEST_F(ProgramFrame, StatusPanesAndTablePaneFollowTheDocument)
{
    frame->UpdateToolbars();
    EXPECT_EQ(frame->GetPaneText(1), QStringLiteral("背景画像ｻｲｽﾞ = 0 x 0"));
    ASSERT_TRUE(app->OpenDocumentFile(WriteFormWithTable("form.ovm")));
    frame->UpdateToolbars();
    EXPECT_EQ(frame->GetPaneText(1), QStringLiteral("背景画像ｻｲｽﾞ = 1654 x 2339"));
    EXPECT_EQ(frame->GetPaneText(2), QStringLiteral("解像度(dpi) = 200 "));
    EXPECT_EQ(frame->GetPaneText(3), QStringLiteral("ﾃﾞｰﾀ ｻｲｽﾞ = 2 x 3"));
    auto* pane = dynamic_cast<CTableView*>(frame->GetTableView());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(doc->GetTable(), nullptr);
    // Pointer equality: the pane must show the document's own sheet, not a copy with the same
    // contents.
    EXPECT_EQ(pane->GetGrid()->Sheet(), doc->GetTable()->GetGrid());

    // A new document: no table, zero sizes.
    frame->SendCommand(ID_FILE_NEW);
    frame->UpdateToolbars();
    EXPECT_EQ(doc->GetTable(), nullptr);
    EXPECT_EQ(frame->GetPaneText(3), QStringLiteral("ﾃﾞｰﾀ ｻｲｽﾞ = 0 x 0"));
}

TEST_F(ProgramFrame, TheLayoutOfAnOpenedDocumentSurvivesTheWindowBeingMaximised)
{
    ASSERT_TRUE(app->OpenDocumentFile(WriteFormWithTable("form.ovm")));
    EXPECT_EQ(Check(ID_BOTH_WINDOWS), 1);
    // The window manager maximises the window after the open.
    frame->resize(1400, 1000);
    // Delivers what the resize left queued, so that a late change of layout would still be caught
    // below.
    QApplication::processEvents();
    EXPECT_EQ(Check(ID_BOTH_WINDOWS), 1);
    // The resize must neither clear the chosen layout nor turn it into the split one.
    EXPECT_EQ(Check(ID_SPLIT_WINDOW), 0);
    frame->SendCommand(ID_LAYOUT_WINDOW);
    frame->resize(1000, 800);
    QApplication::processEvents();
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW), 1);
    EXPECT_EQ(Check(ID_SPLIT_WINDOW), 0);
}

// Table data loaded into a form shows both panes with the item's check mark,
// also while the rulers are shown; the layout commands keep the rulers where
// the form is shown, and the form alone gets them back after the table alone.
TEST_F(ProgramFrame, LoadedTableDataAndTheLayoutCommandsKeepTheirCheckMarksAndTheRulers)
{
    const QString form = env.Path(QStringLiteral("form.ovm"));
    {
        // This form has a background but no table, so it opens with the layout alone.
        CLayboardDoc d;
        QImage white(1654, 2339, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(SetStoredBackground(d, white, 200));
        ASSERT_TRUE(d.OnSaveDocument(form));
    }
    const QString csv = env.Path(QStringLiteral("data.csv"));
    {
        // The block ends the file's life: its destructor flushes and closes it before the program
        // reads the data.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\r\n1,2\r\n3,4\r\n");
    }
    ASSERT_TRUE(app->OpenDocumentFile(form));
    QApplication::processEvents();
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW), 1);
    const auto rulersShown = [this] {
        QApplication::processEvents();
        return frame->GetHorzRulerBar()->isVisible() && frame->GetVertRulerBar()->isVisible();
    };
    // Not the negation of rulersShown: with just one ruler visible, both lambdas return false.
    const auto rulersHidden = [this] {
        QApplication::processEvents();
        return !frame->GetHorzRulerBar()->isVisible() && !frame->GetVertRulerBar()->isVisible();
    };
    frame->SendCommand(ID_TOGGLE_RULERS);
    EXPECT_TRUE(rulersShown());

    TableDataDialogs dialogs;
    // Answers the file dialog with the prepared path.
    dialogs.open = [&](const QString&, int*) { return csv; };
    SetTableDataDialogs(dialogs);
    frame->SendCommand(ID_LOAD_TABLE_DATA);
    // Reset before the next ASSERT can leave the test, since the answer refers to the local csv.
    SetTableDataDialogs({});
    ASSERT_NE(doc->GetTable(), nullptr);
    EXPECT_TRUE(rulersShown());
    EXPECT_EQ(Check(ID_BOTH_WINDOWS), 1);
    EXPECT_EQ(Check(ID_LAYOUT_WINDOW) + Check(ID_TABLE_WINDOW) + Check(ID_SPLIT_WINDOW), 0);

    // The table alone is left twice, once for the layout and once for both panes, so the rulers
    // have to come back on either way.
    const struct Step {
        UINT command;
        bool rulers;
    } steps[] = {{ID_LAYOUT_WINDOW, true}, {ID_BOTH_WINDOWS, true}, {ID_TABLE_WINDOW, false},
                 {ID_LAYOUT_WINDOW, true}, {ID_TABLE_WINDOW, false}, {ID_BOTH_WINDOWS, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        frame->SendCommand(step.command);
        EXPECT_TRUE(step.rulers ? rulersShown() : rulersHidden());
        EXPECT_EQ(Check(step.command), 1);
    }
}

TEST_F(ProgramFrame, AFailedOpenLeavesTheDocumentOnTheScreen)
{
    ASSERT_TRUE(app->OpenDocumentFile(WriteFormWithTable("form.ovm")));
    auto* view = dynamic_cast<CLayboardView*>(frame->GetLayoutView());
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    // The scroll range stands for the page on the screen. It must be above zero, or an empty view
    // would pass the later comparisons too.
    const int scroll = view->verticalScrollBar()->maximum();
    ASSERT_GT(scroll, 0);
    const QString damaged = env.Path(QStringLiteral("damaged.ovm"));
    // The literal is split after \x08 because a hex escape takes every hex digit that follows,
    // here the 2.
    ASSERT_TRUE(WriteAll(damaged, "\x08" "2.038000" "garbage"));
    // While the message is up, and after it, the screen shows the form.
    int scrollWhileAsked = -1;
    // Samples the scroll range from inside the message box call. The starting value of -1 is no
    // possible maximum of the page, so a hook that never ran fails the comparison.
    SetMessageBoxHook([&](const QString& text, UINT) {
        env.messages.append(text);
        scrollWhileAsked = view->verticalScrollBar()->maximum();
        return IDOK;
    });
    EXPECT_FALSE(app->OpenDocumentFile(damaged));
    // Replaces the hook that refers to this test's locals before they go out of scope; this one
    // holds on to the fixture's message list alone.
    SetMessageBoxHook([&messages = env.messages](const QString& text, UINT) {
        messages.append(text);
        return IDOK;
    });
    ASSERT_EQ(env.messages.size(), 1) << env.messages.join(u'|').toStdString();
    EXPECT_EQ(env.messages[0], damaged + QStringLiteral("\nﾌｧｲﾙを読み込むことができません。"));
    EXPECT_EQ(scrollWhileAsked, scroll);
    QApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->maximum(), scroll);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("form.ovm"));
}

TEST_F(ProgramFrame, ARelativePathIsKeptAbsoluteInTheRecentFiles)
{
    const QString path = WriteFormWithTable("rel.ovm");
    const QString old = QDir::currentPath();
    QDir::setCurrent(env.Path(QString()));
    // Opened by its bare name, which resolves only against the current folder set above; the
    // expected value is the full path from the writer.
    ASSERT_TRUE(app->OpenDocumentFile(QStringLiteral("rel.ovm")));
    QDir::setCurrent(old);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(GetProfileString(QStringLiteral("Recent File List"), QStringLiteral("File1")), path);
}

TEST_F(ProgramFrame, QtsOwnTextsAreJapanese)
{
    // Without a matching translator, translate returns its source text, "Cancel", so the Japanese
    // word shows that Qt's own translations are installed.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}
