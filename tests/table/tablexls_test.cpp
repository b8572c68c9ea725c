// Excel workbooks as table data: the sheet choice, export and import.
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QFile>
#include "platform/stringtable.h"
#include "table/sheetselectdlg.h"
#include "tabletest.h"
#include "tests/common/files.h"

using namespace Qt::StringLiterals;

namespace {
using Rows = std::vector<std::vector<QString>>;

const QString kSheets3 = QStringLiteral(ORV_SOURCE_DIR "/tests/components/xls/data/sheets3.xls");

class XlsTableTest : public TableTest {
protected:
    // Answers the next sheet choice by double-clicking the sheet, or with
    // Escape for -1; keeps the names it listed.
    void AnswerSheetChoice(int index)
    {
        QTimer::singleShot(0, [this, index] {
            auto* dlg = dynamic_cast<CSheetSelectDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            auto* list = dlg->findChild<QListWidget*>(u"1162"_s);
            ASSERT_TRUE(list);
            for (int i = 0; i < list->count(); ++i)
                m_listed << list->item(i)->text();
            if (index < 0) {
                QTest::keyClick(dlg, Qt::Key_Escape);
                return;
            }
            list->setCurrentRow(index);
            dlg->findChild<QPushButton*>(u"1"_s)->click();
        });
    }
    QStringList m_listed;
};

TEST_F(XlsTableTest, WorkbookOfThreeSheetsAsksWhichSheet)
{
    AnswerSheetChoice(2);
    ASSERT_TRUE(m_table->ReadFile(kSheets3, -1));
    EXPECT_EQ(m_listed, (QStringList{u"売上"_s, u"Data 2"_s, u"ｼｰﾄ3"_s}));
    EXPECT_EQ(Cells(*m_table), (Rows{{u"三枚目"_s}, {u"x"_s}}));
    EXPECT_TRUE(m_table->GetRowCheck(1));

    // A given sheet is taken without asking; numbers come in as written.
    auto second = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(second->ReadFile(kSheets3, 1));
    EXPECT_EQ(Cells(*second), (Rows{{"", "42"}}));
}

TEST_F(XlsTableTest, CancelledSheetChoiceLeavesTheTable)
{
    Fill(*m_table, {{"keep"}});
    AnswerSheetChoice(-1);
    EXPECT_FALSE(m_table->ReadFile(kSheets3, -1));
    EXPECT_TRUE(m_table->WasLoadCancelled());
    EXPECT_EQ(Cells(*m_table), (Rows{{"keep"}}));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(XlsTableTest, ExportThenImportGivesTheSameCells)
{
    const Rows cells = {{u"品名"_s, u"単価"_s, ""}, {u"ﾘﾝｺﾞ"_s, "120", "l1\r\nl2"}, {"", "", "end"}};
    Fill(*m_table, cells);
    ASSERT_TRUE(m_table->WriteFile(Path("out.xls")));
    EXPECT_EQ(m_messages, QStringList{LoadResString(62035)});
    auto back = CTable::CreateDetached(nullptr);
    ASSERT_TRUE(back->ReadFile(Path("out.xls"), -1));  // one sheet: no question
    EXPECT_EQ(Cells(*back), cells);
}

TEST_F(XlsTableTest, FilesThatAreNoWorkbookAreRefused)
{
    ASSERT_TRUE(WriteAll(Path("fake.xls"), "not a workbook"));
    EXPECT_FALSE(m_table->ReadFile(Path("fake.xls"), -1));
    EXPECT_EQ(m_messages, QStringList{u"MicroSoft Excel 97ー2002 ワークブックファイル形式ではありません。"_s});
}

TEST(ExcelNumbers, ShownNumbersKeepSignDigitsAndPoint)
{
    struct Case {
        const char16_t* text;
        int kind;
        const char16_t* want;
    } cases[] = {
        {u"¥1,234", 0, u"1234"}, {u"2.500", 5, u"2.5"}, {u"3.000", 5, u"3"}, {u"1.05", 5, u"1.05"},
        {u"-1.2E+05", 0, u"-1.2E+05"}, {u"1200", 5, u"1200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleanExcelNumber(QString::fromUtf16(c.text), c.kind), QString::fromUtf16(c.want))
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
