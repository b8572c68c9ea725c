// The document's table-data commands: a load is swapped in only on success,
// a save reports its failure.
#include "app/tabledata.h"
#include "platform/stringtable.h"
#include "table/table.h"
#include "docfiletest.h"
#include "tests/common/bytes.h"
#include <sys/stat.h>

namespace {

// Runs the document's load and save of table data without a real file dialog. SetUp gives the
// document a table of one cell, "old", and installs functions that answer with m_pick, so a test
// sets m_pick before each command. Afterwards the tests look at the table, the modified flag, the
// collected messages or the file written.
class TableDataTest : public DocFileTest {
protected:
    void SetUp() override
    {
        DocFileTest::SetUp();
        std::unique_ptr<CTable> t = CTable::CreateDetached(doc.get());
        ASSERT_TRUE(t->NewTable(1, 1));
        t->SetCell(0, 0, WString(u"old"));
        doc->m_pTable = t.release();
        SetTableDataDialogs({[this](const QString&, int*) { return m_pick; },
                             [this](const QString&, int* filter) {
                                 *filter = 2;
                                 // The load that succeeds is expected to leave this 2 in the
                                 // application's m_nDataFilter.
                                 return m_pick;
                             },
                             nullptr});
    }
    void TearDown() override
    {
        // The installed functions hold this fixture's address, so they have to go before it does.
        SetTableDataDialogs({});
        DocFileTest::TearDown();
    }
    QString m_pick;
};

// Files that give no table: the table shown stays, unchanged and not marked
// modified; each but the earlier edition's empty one says why.
TEST_F(TableDataTest, FailedLoadKeepsTheTableAndGoodLoadReplacesIt)
{
    const struct Case {
        const char* name;
        QByteArray bytes;  // a named pipe when null
        int messages;
    } cases[] = {
        {"bad.csv", "no line end", 1},
        {"csv.ovt", "a,b\r\n1,2\r\n", 1},
        {"old.ovt", Bytes().f64(0.5).b, 0},
        {"pipe.csv", QByteArray(), 1},
        {"pipe.ovt", QByteArray(), 1},
        {"pipe.xls", QByteArray(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied in each round, so the count below belongs to this case alone.
        messages.clear();
        m_pick = Path(c.name);
        // Asks for null, not for empty. Nobody writes to the pipe, so a load that simply opened it
        // for reading would block and the test would hang.
        if (c.bytes.isNull())
            ASSERT_EQ(mkfifo(QFile::encodeName(m_pick).constData(), 0600), 0);
        else
            WriteAll(m_pick, c.bytes);
        // Address and cell are both checked: a table swapped for an equal one fails, and so does
        // the old one if altered.
        CTable* before = doc->GetTable();
        doc->OnLoadTableData();
        EXPECT_EQ(doc->GetTable(), before);
        EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"old"));
        EXPECT_EQ(messages.size(), c.messages) << messages.join(u'|').toStdString();
        // The count above does not stop the test when it fails, so the list may be empty here.
        if (c.bytes.isNull() && !messages.isEmpty()) {
            EXPECT_EQ(messages[0], m_pick + QStringLiteral("\nは通常のﾌｧｲﾙではないため、開くことができません。"));
        }
        EXPECT_FALSE(doc->IsModified());
    }

    m_pick = Path("good.csv");
    WriteAll(m_pick, "new,x\r\n");
    doc->OnLoadTableData();
    ASSERT_TRUE(doc->GetTable());
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"new"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(app->m_nDataFilter, 2);
}

TEST_F(TableDataTest, SaveWritesByExtensionAndReportsFailure)
{
    m_pick = Path("out.csv");
    answers = {IDYES};
    doc->OnSaveTableData();
    EXPECT_EQ(ReadAll(m_pick), QByteArray("old\r\n"));
    messages.clear();
    // The directory does not exist, so the file cannot be created.
    m_pick = Path("missing/dir/out.csv");
    // Set anew for the second save, whose messages alone are compared below.
    answers = {IDYES};
    doc->OnSaveTableData();
    EXPECT_EQ(messages, (QStringList{LoadResString(62035), QStringLiteral(u"表ﾃﾞｰﾀの保存できません。")}));
}

} // namespace
