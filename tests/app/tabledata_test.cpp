// The document's table-data commands: a load is swapped in only on success,
// a save reports its failure.
#include "app/tabledata.h"
#include "platform/stringtable.h"
#include "table/table.h"
#include "docfiletest.h"

namespace {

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
                                 return m_pick;
                             },
                             nullptr});
    }
    void TearDown() override
    {
        SetTableDataDialogs({});
        DocFileTest::TearDown();
    }
    QString m_pick;
};

TEST_F(TableDataTest, FailedLoadKeepsTheTableAndGoodLoadReplacesIt)
{
    m_pick = Path("bad.csv");
    WriteAll(m_pick, "no line end");
    CTable* before = doc->GetTable();
    doc->OnLoadTableData();
    EXPECT_EQ(doc->GetTable(), before);
    EXPECT_EQ(doc->GetTable()->GetCell(0, 0), WString(u"old"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(doc->IsModified());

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
    m_pick = Path("missing/dir/out.csv");
    answers = {IDYES};
    doc->OnSaveTableData();
    EXPECT_EQ(messages, (QStringList{LoadResString(62035), QStringLiteral(u"表ﾃﾞｰﾀの保存できません。")}));
}

} // namespace
