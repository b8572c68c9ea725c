// The document file through the running application: files dropped onto
// the main window, the recent files, a failed open.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include "apptestenv.h"
#include "app/docfile.h"
#include "app/layboarddoc.h"
#include "docfiletest.h"
#include "table/table.h"

namespace {

class RunningApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = std::make_unique<AppTestEnv>();
        app = std::make_unique<CLayboardApp>();
        app->m_nUnlockDelayMs = 0;
        ASSERT_TRUE(app->InitApplication() && app->InitInstance());
        doc = app->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        env.reset();
    }
    // A document file with table data, written by a document of its own.
    QString MakeFile(const char* name)
    {
        const QString path = env->Path(QString::fromUtf8(name));
        CLayboardDoc other;
        std::unique_ptr<CTable> table = CTable::CreateDetached(&other);
        table->NewTable(2, 2);
        table->SetCell(1, 1, WString(u"中身"));
        other.m_pTable = table.release();
        EXPECT_TRUE(other.OnSaveDocument(path));
        return path;
    }
    std::unique_ptr<AppTestEnv> env;
    std::unique_ptr<CLayboardApp> app;
    CLayboardDoc* doc = nullptr;
};

TEST_F(RunningApp, DroppedFileIsOpenedAndJoinsTheRecentFiles)
{
    const QString path = MakeFile("dropped.ovm");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window (the event loop's drag machinery is not running).
    static_cast<QObject*>(app->m_pMainWnd)->event(&drop);

    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("dropped.ovm"));
    ASSERT_NE(doc->GetTable(), nullptr);
    EXPECT_EQ(doc->GetTable()->GetCell(1, 1), WString(u"中身"));
    ASSERT_NE(app->GetRecentFileList(), nullptr);
    EXPECT_EQ((*app->GetRecentFileList())[0], path);
    EXPECT_NE(app->m_hDocMutex, nullptr);
    EXPECT_TRUE(env->messages.isEmpty()) << env->messages.join(u'|').toStdString();
}

TEST_F(RunningApp, DamagedFileLeavesAnEmptyUntitledDocument)
{
    const QString good = MakeFile("good.ovm");
    ASSERT_NE(app->OpenDocumentFile(good), nullptr);
    const QString bad = env->Path(QStringLiteral("bad.ovm"));
    WriteAll(bad, ReadAll(good).left(40));

    EXPECT_EQ(app->OpenDocumentFile(bad), nullptr);
    EXPECT_EQ(env->messages, QStringList{QStringLiteral("ﾌｧｲﾙを読み込むことができません。")});
    EXPECT_EQ(doc->GetTable(), nullptr);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("無題"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app->m_hDocMutex, nullptr);
}
} // namespace
