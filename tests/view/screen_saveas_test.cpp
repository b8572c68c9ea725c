// Save As in the real program on a real X server, driven with xdotool as a
// person drives it: a document of an earlier edition, opened from the
// command line out of a folder of its own, is saved beside itself when the
// proposed name is taken as it stands.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "programdocs.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

TEST(SeenAsAPerson, SaveOfALiteDocumentProposesItsOwnFolder)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    // A form with table data in a folder that is neither the table folder
    // nor the program's start folder.
    const QString folder = s.Path(QStringLiteral("desk/docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/lite.ovd");
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1200, 1600)));
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(2, 2));
        table->SetCell(1, 1, WString(u"b"));
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }

    ASSERT_TRUE(s.StartProgram({path}));
    // The lite edition is announced first.
    const QString box = s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"));
    ASSERT_FALSE(box.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(box));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    const QString win = s.WaitForWindow(QStringLiteral("^lite\\.ovd"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(win));

    // A cell changed, then Ctrl+S.
    ASSERT_TRUE(TypeIntoCurrentRecord(s, {QStringLiteral("Z")})) << "no table on the screen";
    ASSERT_TRUE(s.Keys({QStringLiteral("Return"), QStringLiteral("ctrl+s")}));

    // The proposed name taken as it stands: the file lands beside the
    // document, under the current format's extension.
    const QString save = s.WaitForWindow(QStringLiteral("^名前を付けて保存$"));
    ASSERT_FALSE(save.isEmpty()) << "no save dialog; " << s.Output().toStdString();
    ASSERT_TRUE(s.Focus(save));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    const QString saved = folder + QStringLiteral("/lite.ovm");
    ASSERT_TRUE(WaitUntil(s, [&] { return QFileInfo::exists(saved); }, 15000))
        << "not saved beside the document; " << s.Output().toStdString();
    ASSERT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    s.StopProgram();
    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(saved));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(doc.m_pTable->GetCell(0, 0), WString(u"Z"));
}
