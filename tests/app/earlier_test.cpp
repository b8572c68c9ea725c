// The earlier editions' documents: hand-made files of each layout, their
// named image and table files, the missing-file dialogs and damaged files.
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <functional>
#include <cstring>
#include "app/earlier.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/codepage.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "table/table.h"
#include "docfiletest.h"

namespace {

Bytes& F32(Bytes& x, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return x.i32(bits);
}

class EarlierTest : public DocFileTest {
protected:
    void SetUp() override
    {
        DocFileTest::SetUp();
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(Path("form.bmp"), "BMP"));
        WriteAll(Path("data.csv"), toAnsi(QStringLiteral(u"品名,数\r\nりんご,3\r\nみかん,5\r\n")));
    }
    void TearDown() override
    {
        SetEarlierEditionDialogs({});
        DocFileTest::TearDown();
    }
    // Fields 23 to 29 with Windows folders that do not exist here: the files
    // are found beside the document.
    void Tail(Bytes& x, const char* table = "data.csv", const char* image = "form.bmp")
    {
        x.str(table).str("C:\\Forms").str(image);
        x.i32(0x10000).i32(2).i32(3);  // field info on, zoom 3/2
        x.u16(0);                       // no objects
    }
    Bytes Version10(const char* table = "data.csv", const char* image = "form.bmp")
    {
        Bytes x;
        x.str("1.0").i32(12).i32(-1).i32(2);   // next number, worksheet, current record
        x.i32(2).i32(1).i32(3);                // row numbers 1 and 3 print
        x.i32(1).i32(1);                       // item-name row, stretch format
        F32(x, 3.0f);
        F32(x, 1.0f);
        F32(x, 2.0f);
        F32(x, 0.0f);                          // width 3/2, height 1/0
        x.i32(1).i32(0).str("").i32(9).i32(1); // fit page, no background print, printer
        x.i32(250).i32(-100).i32(2);           // offsets, unit
        x.i32(1).str(toAnsi(QStringLiteral(u"定型"))).i32(0);
        x.str("D:\\Old Data");
        Tail(x, table, image);
        return x;
    }
    BOOL Open(const QString& name, const QByteArray& bytes)
    {
        const QString path = Path(name);
        WriteAll(path, bytes);
        if (!doc->PrepareOpen(path))
            return FALSE;
        return doc->OnOpenDocument(path);
    }
    // Clicks the button of the given id in the next modal dialog.
    void Answer(int buttonId)
    {
        QTimer::singleShot(0, [buttonId] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_TRUE(dlg);
            auto* b = dlg->findChild<QPushButton*>(QString::number(buttonId));
            ASSERT_TRUE(b) << buttonId;
            b->click();
        });
    }
};

TEST_F(EarlierTest, Version10FileWithItsFilesOpensWithoutDialogs)
{
    ASSERT_TRUE(Open("old.ovp", Version10().b));
    EXPECT_EQ(messages, QStringList{LoadResString(62043)});
    ASSERT_TRUE(doc->GetImage());
    ASSERT_TRUE(doc->GetTable());
    CTable* t = doc->GetTable();
    EXPECT_EQ(t->GetRowCount(), 3);
    EXPECT_TRUE(t->HasHeaderRow());
    EXPECT_EQ(t->GetCurrentRow(), 2);
    EXPECT_TRUE(t->GetRowCheck(0));
    EXPECT_FALSE(t->GetRowCheck(1));
    EXPECT_TRUE(t->GetRowCheck(2));
    EXPECT_EQ(doc->m_nNextNumber, 12);
    EXPECT_DOUBLE_EQ(doc->GetWidthRate(), 1.5);
    EXPECT_DOUBLE_EQ(doc->GetHeightRate(), 1.0);  // a zero denominator scales nothing
    EXPECT_DOUBLE_EQ(doc->m_dHorMove, -2.5);
    EXPECT_DOUBLE_EQ(doc->m_dConfirmedVerMove, 1.0);
    EXPECT_EQ(doc->m_fixWords, QStringList{QStringLiteral(u"定型")});
    EXPECT_TRUE(doc->IsShowFieldInfo());
    EXPECT_EQ(doc->m_nZoomNum, 3);
    EXPECT_DOUBLE_EQ(doc->GetVersion(), kCurrentDocVersion);
    EXPECT_FALSE(doc->IsCurrentFormat());  // saved only through Save As
    EXPECT_EQ(doc->m_pPreloadImage, nullptr);
    EXPECT_EQ(doc->m_pPreloadTable, nullptr);
}

TEST_F(EarlierTest, FileWithoutVersionTakesItsFirstStringAsTheTableFolder)
{
    Bytes x;
    x.str("C:\\Data");
    Tail(x);
    ASSERT_TRUE(Open("plain.ovb", x.b));
    EXPECT_DOUBLE_EQ(doc->m_dLoadedVersion, 0.0);
    ASSERT_TRUE(doc->GetTable());
    EXPECT_FALSE(doc->GetTable()->HasHeaderRow());
    EXPECT_EQ(doc->GetTable()->GetCurrentRow(), 0);
    EXPECT_TRUE(doc->GetTable()->GetRowCheck(1));
}

TEST_F(EarlierTest, LiteEditionOfTheCurrentVersionIsOnlyAnnounced)
{
    Bytes x;
    x.str("2.038");
    WriteAll(Path("lite.ovd"), x.b);
    EXPECT_TRUE(doc->PrepareOpen(Path("lite.ovd")));
    EXPECT_EQ(messages, QStringList{LoadResString(62078)});
    EXPECT_EQ(doc->m_pPreloadTable, nullptr);
}

TEST_F(EarlierTest, MissingImageAbandonedLeavesTheDocument)
{
    Answer(IDCANCEL);  // 中止
    EXPECT_FALSE(Open("noimg.ovp", Version10("data.csv", "gone.bmp").b));
    EXPECT_EQ(doc->m_pPreloadImage, nullptr);
    EXPECT_EQ(doc->m_pPreloadTable, nullptr);
    EXPECT_EQ(doc->GetImage(), nullptr);

    // 開く: the picked image takes the missing one's place.
    SetEarlierEditionDialogs({[this](const QString&) { return Path("form.bmp"); }, nullptr});
    Answer(IDOK);
    ASSERT_TRUE(Open("noimg.ovp", Version10("data.csv", "gone.bmp").b));
    EXPECT_TRUE(doc->GetImage());
}

TEST_F(EarlierTest, MissingTableIsSkippedPickedOrAbandoned)
{
    Answer(IDCANCEL);  // ｷｬﾝｾﾙ: on without the table
    ASSERT_TRUE(Open("notab.ovp", Version10("gone.csv").b));
    EXPECT_TRUE(doc->GetImage());
    EXPECT_EQ(doc->GetTable(), nullptr);
    EXPECT_FALSE(doc->m_bSkipPreloadTable);

    WriteAll(Path("other.csv"), "x,y\r\n");
    SetEarlierEditionDialogs({nullptr, [this](const QString&) { return Path("other.csv"); }});
    Answer(IDOK);  // 開く
    ASSERT_TRUE(Open("notab2.ovp", Version10("gone.csv").b));
    ASSERT_TRUE(doc->GetTable());
    EXPECT_EQ(doc->GetTable()->GetColCount(), 2);

    Answer(IDABORT);  // 中止
    EXPECT_FALSE(doc->PrepareOpen(Path("notab.ovp")));
    EXPECT_EQ(doc->m_pPreloadImage, nullptr);
}

// Esc and the title bar's close button on the missing-table question answer
// as ｷｬﾝｾﾙ does: no table file dialog, the document opens without a table.
TEST_F(EarlierTest, MissingTableClosedByEscOrTheCloseButtonIsCancelled)
{
    int picks = 0;
    SetEarlierEditionDialogs({nullptr, [&picks](const QString&) {
                                  ++picks;
                                  return QString();
                              }});
    struct Case {
        const char* how;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"Esc", [](QWidget* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); }},
        {"close button", [](QWidget* dlg) { dlg->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            ASSERT_TRUE(dlg);
            seen = dlg->objectName() == QString::number(CMissingTableDlg::IDD);
            c.close(dlg);
        });
        ASSERT_TRUE(Open(QStringLiteral("esc%1.ovp").arg(&c - cases), Version10("gone.csv").b));
        EXPECT_TRUE(seen) << "the missing-table question was not asked";
        EXPECT_EQ(picks, 0) << "the table file dialog was opened";
        EXPECT_TRUE(doc->GetImage());
        EXPECT_EQ(doc->GetTable(), nullptr);
    }
}

TEST_F(EarlierTest, TruncatedFilesAreRefusedCleanly)
{
    const QByteArray good = Version10().b;
    for (qsizetype n = 4; n < good.size(); n += 7) {
        doc = std::make_unique<CLayboardDoc>();
        const QString path = Path("cut.ovp");
        WriteAll(path, good.left(n));
        if (!doc->PrepareOpen(path))
            continue;
        EXPECT_FALSE(doc->OnOpenDocument(path)) << n;
        EXPECT_EQ(doc->GetTable(), nullptr) << n;
        EXPECT_EQ(doc->m_pPreloadTable, nullptr) << n;
    }
    // A count past the end fails the same way.
    Bytes x;
    x.str("1.0").i32(0).i32(0).i32(0).i32(0x7FFFFFFF);
    WriteAll(Path("huge.ovp"), x.b);
    doc = std::make_unique<CLayboardDoc>();
    EXPECT_FALSE(doc->OnOpenDocument(Path("huge.ovp")));
}

// Bytes that no earlier edition wrote are not taken for one: no announcement
// of the old format, no question for a picture, only the load failure. A
// file that could be one still asks for its missing picture.
TEST_F(EarlierTest, FilesThatAreNoEarlierEditionAreOnlyRefused)
{
    Bytes noise;
    QRandomGenerator random(31);
    for (int i = 0; i < 4096; ++i)
        noise.u8(int(random.bounded(256)));
    const auto versionless = [this](const QByteArray& first, const char* image = "gone.bmp") {
        Bytes x;
        x.str(first);
        Tail(x, "data.csv", image);
        return x.b;
    };
    Bytes zoomZero;
    zoomZero.str("C:\\Data").str("data.csv").str("C:\\Forms").str("gone.bmp");
    zoomZero.i32(0x10000).i32(0).i32(0).u16(0);
    const struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"random bytes", noise.b},
        {"a first string that is no folder", versionless("Forms")},
        {"a control character in the folder", versionless("C:\\Da\x01ta")},
        {"bytes that are no code page 932", versionless("C:\\\x81")},
        {"a picture name with a folder in it", versionless("C:\\Data", "old\\gone.bmp")},
        {"a zoom of nothing", zoomZero.b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc = std::make_unique<CLayboardDoc>();
        messages.clear();
        int questions = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&questions] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++questions;
                modal->close();
            }
        });
        closer.start(20);
        EXPECT_FALSE(Open("noise.ovm", c.bytes));
        closer.stop();
        EXPECT_EQ(questions, 0);
        EXPECT_EQ(messages, QStringList{Path("noise.ovm") + u'\n' + LoadResString(IDS_LOAD_FAILED)});
        EXPECT_EQ(doc->GetImage(), nullptr);
        EXPECT_EQ(doc->m_pPreloadImage, nullptr);
    }

    // The same layout with a folder and a name: announced, and the missing
    // picture is asked for (中止 here).
    doc = std::make_unique<CLayboardDoc>();
    messages.clear();
    Answer(IDCANCEL);
    EXPECT_FALSE(Open("plain.ovm", versionless("C:\\Data")));
    EXPECT_EQ(messages, QStringList{LoadResString(62043)});
}

} // namespace
