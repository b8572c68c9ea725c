// Fixed words: the dialog (add, the limit, the letter-case refusal, Enter,
// the Delete key), the command that keeps them in the profile, and the lines
// that feed the input history.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include "app/fixworddlg.h"
#include "app/layboarddoc.h"
#include "platform/profile.h"

namespace {

class FixWordsTest : public ::testing::Test {
protected:
    void SetUp() override { SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini"))); }
    void TearDown() override { SetProfileFile(QString()); }
    QStringList listed(CFixWordDlg& dlg)
    {
        QStringList items;
        for (int i = 0; i < dlg.m_listWords->count(); ++i)
            items.append(dlg.m_listWords->item(i)->text());
        return items;
    }
    QTemporaryDir m_dir;
};

TEST_F(FixWordsTest, DialogAddsWithinTheLimitAndDeletesWithTheDeleteKey)
{
    QStringList words{QStringLiteral("様"), QStringLiteral("Dear")};
    CFixWordDlg dlg(&words);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(listed(dlg), words);

    // Enter adds instead of closing; the box is emptied for the next word.
    dlg.m_editWord->setText(QStringLiteral("御中"));
    QTest::keyClick(dlg.m_editWord, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.m_editWord->text().isEmpty());
    EXPECT_EQ(words.last(), QStringLiteral("御中"));

    // A word differing only in letter case is refused, as is an empty one.
    dlg.m_editWord->setText(QStringLiteral("DEAR"));
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1149")), Qt::LeftButton);
    dlg.m_editWord->clear();
    dlg.OnAdd();
    EXPECT_EQ(words.size(), 3);

    for (const char* w : {"a", "b", "c"}) {
        dlg.m_editWord->setText(QString::fromUtf8(w));
        dlg.OnAdd();
    }
    // The sixth drops the oldest, in the list and the array alike.
    const QStringList expected{QStringLiteral("Dear"), QStringLiteral("御中"), QStringLiteral("a"), QStringLiteral("b"),
                               QStringLiteral("c")};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(listed(dlg), expected);

    dlg.m_listWords->setFocus();
    dlg.m_listWords->setCurrentRow(1);
    QTest::keyClick(dlg.m_listWords, Qt::Key_Delete);
    EXPECT_EQ(words, (QStringList{QStringLiteral("Dear"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(listed(dlg), words);
    // Nothing selected: the Delete button deletes nothing.
    dlg.m_listWords->clearSelection();
    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1312")), Qt::LeftButton);
    EXPECT_EQ(words.size(), 4);

    QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("1384")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(FixWordsTest, CommandKeepsTheWordsAcrossANewDocumentObject)
{
    {
        CLayboardDoc doc;
        QTimer::singleShot(0, [] {
            auto* dlg = dynamic_cast<CFixWordDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            dlg->m_editWord->setText(QStringLiteral("殿"));
            dlg->OnAdd();
            dlg->reject();  // Escape: the word is kept all the same
        });
        doc.OnFixWords();
        EXPECT_EQ(doc.m_fixWords, QStringList{QStringLiteral("殿")});
        EXPECT_EQ(GetProfileString(QStringLiteral("FixWord"), QStringLiteral("History")), QStringLiteral("殿\n"));
    }
    CLayboardDoc again;
    EXPECT_EQ(again.m_fixWords, QStringList{QStringLiteral("殿")});
}

TEST_F(FixWordsTest, InputHistoryTakesTheFinishedLines)
{
    struct Case {
        const char16_t* text;
        QStringList added;
    };
    const Case cases[] = {
        {u"一\r\n二\r\n三", {QStringLiteral("一"), QStringLiteral("二")}},  // the last line is unfinished
        {u"一\n\n三\n", {QStringLiteral("一")}},                            // an empty line ends the scan
        {u"\r\n一\r\n", {}},
        {u"様\r\n東京\r\n東京\r\n", {QStringLiteral("東京")}},  // a fixed word, then a repeat
        {u"単語", {}},
    };
    for (const Case& c : cases) {
        CLayboardDoc doc;
        doc.m_fixWords = {QStringLiteral("様")};
        doc.m_inputHistory.clear();
        doc.AddToInputHistory(WString(c.text));
        EXPECT_EQ(doc.m_inputHistory, c.added) << QString::fromUtf16(c.text).toStdString();
    }
    CLayboardDoc doc;
    doc.m_inputHistory.clear();
    WString many;
    for (int i = 1; i <= 17; ++i)
        many += QString::number(i).toStdU16String() + u"\r\n";
    doc.AddToInputHistory(many);
    ASSERT_EQ(doc.m_inputHistory.size(), 15);
    EXPECT_EQ(doc.m_inputHistory.first(), QStringLiteral("3"));
    EXPECT_EQ(doc.m_inputHistory.last(), QStringLiteral("17"));
}

TEST_F(FixWordsTest, ListsFromAFileKeepTheirNewestEntriesWithinTheLimits)
{
    CLayboardDoc doc;
    QStringList words, history;
    for (int i = 0; i < 20; ++i) {
        words.append(QString::number(i));
        history.append(QString::number(i));
    }
    doc.TakeWordLists(words, history);
    EXPECT_EQ(doc.m_fixWords, words.mid(15));
    EXPECT_EQ(doc.m_inputHistory, history.mid(5));
    doc.TakeWordLists({QStringLiteral("a")}, {});
    EXPECT_EQ(doc.m_fixWords, QStringList{QStringLiteral("a")});
    EXPECT_TRUE(doc.m_inputHistory.isEmpty());
}

} // namespace
