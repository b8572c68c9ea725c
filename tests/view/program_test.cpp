// The built program itself (not a test binary, which links more than the
// program does) opening documents given on its command line.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include "programdocs.h"
#include "tests/common/screensession.h"
#include "tests/common/files.h"
#include "tests/common/needs.h"

namespace {

class ProgramRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_session = new ScreenSession; }
    static void TearDownTestSuite()
    {
        delete s_session;
        s_session = nullptr;
    }
    void SetUp() override
    {
        ORV_NEED(s_session->Ok(), s_session->Why().toStdString());
    }
    void TearDown() override { s_session->StopProgram(); }
    static ScreenSession* s_session;
};
ScreenSession* ProgramRun::s_session = nullptr;

} // namespace

TEST_F(ProgramRun, OpensADocumentOfEachStoredKind)
{
    ScreenSession& s = *s_session;
    for (const StoredKindCase& c : kStoredKinds) {
        SCOPED_TRACE(c.name);
        const QString path = s.Path(QStringLiteral("kind-%1.ovm").arg(QLatin1String(c.name)));
        {
            CLayboardDoc doc;
            ASSERT_TRUE(AddStoredKind(doc, c.kind));
            ASSERT_TRUE(doc.OnSaveDocument(path));
        }
        ASSERT_TRUE(s.StartProgram({path}));
        // The title names the file once it is open; a failed open leaves
        // "無題" under a message box and ends the program.
        const QString title = QRegularExpression::escape(QFileInfo(path).fileName());
        EXPECT_FALSE(s.WaitForWindow(QStringLiteral("^%1").arg(title)).isEmpty()) << s.Output().toStdString();
        s.StopProgram();
    }
}

TEST_F(ProgramRun, AFileThatIsNotADocumentIsRefusedWithTheReason)
{
    ScreenSession& s = *s_session;
    for (const char* name : {"picture.bmp", "notes.txt"}) {
        SCOPED_TRACE(name);
        const QString path = s.Path(QString::fromLatin1(name));
        ASSERT_TRUE(WriteAll(path, "not a document"));
        ASSERT_TRUE(s.StartProgram({path}));
        // The message box carries the program's title; answering it ends the
        // program as a damaged document does.
        const QString box = s.WaitForWindow(QStringLiteral("^Orvanta"));
        ASSERT_FALSE(box.isEmpty()) << s.Output().toStdString();
        s.XDo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(s.WaitForProgramEnd());
        EXPECT_NE(s.ExitCode(), 0);
    }
}
