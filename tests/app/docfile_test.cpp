// The document file: the record byte for byte, the version gates, failed
// saves and opens, and the file commands with the lock.
#include <QApplication>
#include <cctype>
#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QProcess>
#include <QSaveFile>
#include <cstdio>
#include <iostream>
#include <string>
#include "docfiletest.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/recogobj.h"
#include <unistd.h>
#include "platform/archive.h"
#include "platform/codepage.h"
#include "platform/filelock.h"
#include "platform/printutil.h"
#include "table/table.h"
#include "tests/common/roundtrip.h"
#include "tests/common/docfixture.h"

namespace {
// No printer here: the machine's print system stays out of these tests.
// A child started with ORV_TEST_HOLD_LOCK holds that document's lock until
// its input closes (a second instance of the program).
const bool s_setup = [] {
    // The lambda runs while static objects are initialised, ahead of main, so the variable is set
    // before a test can ask the print system for its queues.
    qputenv("CUPS_SERVER", "/nonexistent-orvanta-test/cups.sock");
    const QByteArray hold = qgetenv("ORV_TEST_HOLD_LOCK");
    // An ordinary run finds the variable unset and goes on to the tests. In a child the branch
    // ends in _Exit, so main and the tests are not reached there.
    if (!hold.isEmpty()) {
        DWORD err = 0;
        HDOCLOCK lock = AcquireDocLock(QString::fromUtf8(hold), &err);
        std::printf(lock ? "locked\n" : "failed\n");
        // Output to a pipe is buffered, and the loop below blocks on input. Without the flush the
        // parent would wait for an answer still sitting in the child's buffer.
        std::fflush(stdout);
        std::string line;
        // What arrives is ignored; the loop ends when the other side closes the pipe.
        while (std::getline(std::cin, line)) {
        }
        // Leaves without static destructors or exit handlers. The lock is not released by a call
        // here: it goes with the process.
        std::_Exit(0);
    }
    return true;
}();

// Red sits in the low byte as in a COLORREF: red 50, green 100, blue 50 give 0x326432.
const int kGridColour = 50 | (100 << 8) | (50 << 16);

// Fields 1 to 9: a document printed on the PDF file output (no queue: no
// device name, A4 portrait) and with empty word lists.
Bytes Head(const QByteArray& version = "2.038000")
{
    // The version is stored as a length byte and its characters, so "2.038000" fills offsets 0 to
    // 8 and the next number begins at offset 9. A test that needs another next number patches that
    // byte. The two closing zeros are the counts of the fixed words and the input history.
    Bytes x;
    x.str(version).i32(0).i32(0).i32(0).str("").i32(9).i32(1).u16(0).u16(0);
    return x;
}
// Fields 14 to 29 at their defaults.
void Settings(Bytes& x)
{
    // This line is fields 14 to 21, with the zoom denominator (15) ahead of the numerator (16),
    // the next is 22 to 24 and the last 25 to 29. The breaks follow the version gates: files older
    // than a gate lack that whole line.
    x.i32(0).i32(1).i32(1).f64(1).f64(1).f64(0).f64(0).i32(0);
    x.f64(0).f64(0).i32(0);
    x.f64(1).f64(1).f64(0).f64(0).i32(0);
}
// Fields 31 to 45 at their defaults.
void Tail(Bytes& x)
{
    // Field 31 has a gate of its own, so it stands apart from 32 to 45. The guide list, field 46,
    // is not written here: the caller adds it, even if only as a zero count.
    x.i32(1);
    x.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    x.i32(kGridColour).i32(1).f64(10).f64(10).i32(1).i32(0).i32(0).i32(5);
}

// The wide-string form of a table cell.
void Cell(Bytes& x, const QString& s)
{
    // The count is in UTF-16 units, not bytes, and no terminator follows. "品名" becomes the number
    // 2 and two 16-bit units, 8 bytes in all; an empty cell is just the number 0.
    x.i32(s.size());
    for (QChar c : s)
        x.u16(c.unicode());
}

// Base for the record tests. They build the expected bytes by hand and compare them with Save, or
// hand such bytes to Open and look at the document. Both go through real files and the document's
// own save and open handlers.
class DocRecordTest : public DocFileTest {
protected:
    // The file name is fixed, so a second call overwrites the first file; keep the returned bytes,
    // not the path. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    QByteArray Save()
    {
        const QString path = Path("out.ovm");
        EXPECT_TRUE(doc->OnSaveDocument(path));
        return ReadAll(path);
    }
    // Reads bytes as a document file; TRUE when the open succeeded.
    BOOL Open(const QByteArray& bytes, const char* name = "in.ovm")
    {
        const QString path = Path(name);
        WriteAll(path, bytes);
        // Opening the path a document already has returns TRUE without reading anything. Clearing
        // the path first makes sure the bytes just written are really read.
        doc->SetPathName(QString(), FALSE);
        return doc->OnOpenDocument(path);
    }
    // The document keeps the object from AddObject on, so callers must not delete the returned
    // pointer. AddObject also hands out the field number (1 for the first text, 2 for the second)
    // and leaves the document modified.
    CDrawRect* AddText(const CRect& r, const char16_t* text)
    {
        auto* obj = new CDrawRect(r, doc.get());
        obj->m_text = WString(text);
        EXPECT_TRUE(doc->AddObject(obj));
        return obj;
    }
};

TEST_F(DocRecordTest, EmptyDocumentIsTheFieldTableWithoutImageTableObjectsOrGuides)
{
    Bytes x = Head();
    // The image flag and the table flag. A zero means that no record follows, so the settings come
    // straight after.
    x.i32(0).i32(0);
    Settings(x);
    // The object count, field 30, stands between the settings and the tail. It is written even
    // when there are no objects.
    x.u16(0);
    Tail(x);
    x.u16(0);
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(Save().toHex(), x.b.toHex());
}

TEST_F(DocRecordTest, ClassTagsAreNumberedAcrossObjectsAndGuides)
{
    CDrawRect* a = AddText(CRect(10, 20, 110, 60), u"甲");
    CDrawRect* b = AddText(CRect(5, 5, 50, 30), u"乙");
    auto* range = new CRecogObj(CRect(0, 0, 10, 10), doc.get());
    range->m_nKind = kindTableRange;
    // Appended directly instead of through AddObject, so it takes no field number: the next number
    // stays at 2. Saving leaves table ranges out, which is why the count below is 2 for a list of
    // three.
    doc->m_objects.append(range);
    doc->m_guides.append(new CGuideLine(TRUE, 120.5, doc.get()));
    doc->m_guides.append(new CGuideLine(FALSE, 33.25, doc.get()));

    Bytes x = Head();
    x.i32(0).i32(0);
    Settings(x);
    // m_nNextNumber after two text objects is 2.
    x.b[9] = 2;
    // Classes and objects share one numbering in the archive. CDrawRect is 1 and the first text 2;
    // the second text names its class by 0x8000 | 1 and becomes 3.
    x.u16(2).newClass(0, "CDrawRect").raw(StoreRecord(*a)).u16(0x8001).raw(StoreRecord(*b));
    Tail(x);
    // The numbering runs on from the objects: CGuideLine is 4 and the first guide 5, so the second
    // guide refers to its class as 0x8004. A guide record is the vertical flag and the position.
    x.u16(2).newClass(1, "CGuideLine").i32(1).f64(120.5).u16(0x8004).i32(0).f64(33.25);
    EXPECT_EQ(Save().toHex(), x.b.toHex());
}

TEST_F(DocRecordTest, ImageAndTableRecordsFollowTheirFlags)
{
    // The image code needs the library to produce its record; it is given back at the end of the
    // test.
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    auto image = std::make_unique<CImage>();
    QImage pixels(3, 2, QImage::Format_RGB888);
    pixels.fill(Qt::white);
    ASSERT_TRUE(image->CreateFromBitmap(pixels, 200, 200));
    image->SetType(imageBmp);
    // Taken before the document gets the image. The expected bytes come from the image's own
    // record, so the test fixes where that record lies in the file, not how its pixels are
    // encoded.
    const QByteArray imageRecord = StoreRecord(*image);
    // The document holds plain pointers to its image and table, so the smart pointers let go of
    // them here and below.
    doc->m_pImage = image.release();

    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(2, 2));
    table->SetCell(0, 0, WString(u"品名"));
    table->SetCell(1, 1, WString(u"12"));
    // Row 1 is unchecked so that the check flags of the two rows differ in the record: 1 for row
    // 0, 0 for row 1.
    table->SetRowCheck(1, FALSE);
    table->SetHeaderRow();
    doc->m_pTable = table.release();

    Bytes x = Head();
    x.i32(1).raw(imageRecord);
    // The image record opens with its type, 0 for a bitmap. A JPEG has 1 here.
    ASSERT_EQ(imageRecord.left(4).toHex(), QByteArray("00000000"));
    x.i32(1);
    // The table record: item-name row, current record (row 1: row 0 holds
    // the item names), 2 x 2, rows.
    x.i32(1).i32(1).i32(2).i32(2);
    // A row is its check flag followed by its cells from left to right, with empty cells written
    // too.
    x.i32(1);
    Cell(x, QStringLiteral("品名"));
    Cell(x, QString());
    x.i32(0);
    Cell(x, QString());
    Cell(x, QStringLiteral("12"));
    // Sheet options reversed, orientation, page order, paper, margins.
    x.i32(1).i32(0).i32(1).i32(1).i32(1).i32(1).i32(1).u16(9);
    x.f64(25.4).f64(25.4).f64(25.4).f64(25.4);
    x.i32(0).i32(0).u8(0).u8(0);
    Settings(x);
    x.u16(0);
    Tail(x);
    x.u16(0);
    EXPECT_EQ(Save().toHex(), x.b.toHex());
    FreeImageLibrary();
}

// Which optional fields each version reads.
struct GateCase {
    // The text as stored in the file. It is also the source of the test name.
    const char* version;
    // What the text must read as. The flags below serve twice: they choose the bytes that are
    // written and the values that are expected.
    double number;
    bool confirmed;    // 22-24
    bool objectRates;  // 25-29
    bool tableShown;   // 31
    bool gridGuides;   // 32-46
};

// How the test names show a case (not its bytes, which hold a pointer).
void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.version;
}

// Takes Save and Open from the record tests and runs once for each GateCase in the list below.
class VersionGateTest : public DocRecordTest, public ::testing::WithParamInterface<GateCase> {
};

TEST_P(VersionGateTest, OptionalFieldsAreReadFromTheirVersionOn)
{
    const GateCase& c = GetParam();
    // Values of the "Print" section stand for the absent fields (the old
    // document writes its own back as it goes).
    doc.reset();
    // 1.25 and 2 differ from the 0.5 and 1 that the file carries, so the checks can tell which
    // source a value came from. The old document had to go first: assigning a new one would
    // construct it before the old one is destroyed.
    WriteProfileString(QStringLiteral("Print"), QStringLiteral("ObjWidthRate"), QStringLiteral("1.25"));
    WriteProfileInt(QStringLiteral("Print"), QStringLiteral("StretchFormat"), 2);
    doc = std::make_unique<CLayboardDoc>();

    Bytes x;
    // Next number 7, fit to page and print background, with values unlike those in Head so that
    // fields not read would show.
    x.str(c.version).i32(7).i32(1).i32(1).str("").i32(-1).i32(-1);
    x.u16(1).str(toAnsi(QStringLiteral("定型"))).u16(0);
    x.i32(0).i32(0);
    // Neighbouring fields get different numbers, 3 and 4 for the zoom, 2.5 and -3.5 for the moves,
    // so that two fields read in the wrong order are noticed.
    x.i32(1).i32(3).i32(4).f64(1.5).f64(1.75).f64(2.5).f64(-3.5).i32(1);
    // The fields carry no tags. A field written for a version that does not expect it, or left out
    // where it is expected, would shift everything after it.
    if (c.confirmed)
        x.f64(4.5).f64(5.5).i32(1);
    if (c.objectRates)
        x.f64(0.5).f64(0.75).f64(6.0).f64(7.0).i32(1);
    // The object count has no gate: it is present in all the versions tried.
    x.u16(0);
    if (c.tableShown)
        x.i32(0);
    if (c.gridGuides) {
        x.i32(1).i32(1).i32(1).i32(1).i32(1).i32(1);
        x.i32(0x123456).i32(1).f64(12.0).f64(14.0).i32(0).i32(3).i32(2).i32(5);
        x.u16(1).newClass(1, "CGuideLine").i32(1).f64(40.0);
    }
    ASSERT_TRUE(Open(x.b)) << messages.join(u'|').toStdString();

    // Two versions are kept apart. The loaded one remembers the file's format and decides whether
    // Save may write in place; GetVersion gives the current format whatever was opened.
    EXPECT_DOUBLE_EQ(doc->m_dLoadedVersion, c.number);
    EXPECT_DOUBLE_EQ(doc->GetVersion(), kCurrentDocVersion);
    EXPECT_EQ(doc->m_nNextNumber, 7);
    EXPECT_EQ(doc->m_bFitPage, TRUE);
    EXPECT_EQ(doc->m_bPrintBackground, 1);
    EXPECT_EQ(doc->m_fixWords, QStringList{QStringLiteral("定型")});
    EXPECT_EQ(doc->m_nZoomDen, 3);
    EXPECT_EQ(doc->m_nZoomNum, 4);
    EXPECT_DOUBLE_EQ(doc->m_dVerMove, -3.5);
    EXPECT_DOUBLE_EQ(doc->m_dConfirmedHorMove, c.confirmed ? 4.5 : 0.0);
    EXPECT_EQ(doc->m_nConfirmedUnitMode, c.confirmed ? 1 : 0);
    EXPECT_DOUBLE_EQ(doc->m_dObjWidthRate, c.objectRates ? 0.5 : 1.25);
    EXPECT_EQ(doc->m_nStretchFormat, c.objectRates ? 1 : 2);
    // Checked only when it was in the file, because no profile value was set for it above.
    if (c.objectRates) {
        EXPECT_EQ(doc->m_nObjUnitMode, 1);
    }
    EXPECT_EQ(doc->m_bPrintTableAsShown, c.tableShown ? FALSE : TRUE);
    EXPECT_EQ(doc->m_bGridShown, c.gridGuides ? TRUE : FALSE);
    EXPECT_EQ(doc->m_clrGrid, c.gridGuides ? COLORREF(0x123456) : COLORREF(kGridColour));
    EXPECT_DOUBLE_EQ(doc->m_dGridX, c.gridGuides ? 12.0 : 10.0);
    EXPECT_EQ(doc->m_nUnit, c.gridGuides ? 3 : 0);
    ASSERT_EQ(doc->m_guides.size(), c.gridGuides ? 1 : 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionGateTest,
                         ::testing::Values(GateCase{"2.000000", 2.0, false, false, false, false},
                                           GateCase{"2.002000", 2.002, false, false, true, false},
                                           GateCase{"2.010000", 2.01, false, false, true, false},
                                           GateCase{"2.020000", 2.02, false, false, true, true},
                                           GateCase{"2.035000", 2.035, false, true, true, true},
                                           GateCase{"2.038000", 2.038, true, true, true, true},
                                           // A longer number still reads as its value.
                                           GateCase{"2010\\x", 2010.0, true, true, true, true}),
                         // Named by version, so that the names stay the same at every discovery.
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "2.038000" becomes v2_038000 and the last case v2010_x. Two cases
                             // with the same version text would clash.
                             std::string name;
                             for (const char* p = info.param.version; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return "v" + name;
                         });

TEST_F(DocRecordTest, WriteThenReadKeepsSettingsObjectsAndGuidesButNotTableRanges)
{
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(3, 2));
    // Cells are stored as UTF-16 units without a code page in between, so the yen sign and the
    // backslash must come back as two different characters.
    table->SetCell(2, 1, WString(u"ｶﾅ¥\\"));
    doc->m_pTable = table.release();
    AddText(CRect(10, 20, 110, 60), u"一行目\r\n二行目");
    AddText(CRect(200, 20, 300, 60), u"B");
    auto* range = new CRecogObj(CRect(0, 0, 10, 10), doc.get());
    range->m_nKind = kindTableRange;
    doc->m_objects.append(range);
    doc->m_guides.append(new CGuideLine(TRUE, 99.5, doc.get()));
    // From here on the settings get values that a new document does not have; one that was not
    // saved or not read would fall back and be caught below.
    doc->m_fixWords = {QStringLiteral("株式会社"), QStringLiteral("様")};
    doc->m_inputHistory = {QStringLiteral("ｱｲｳ")};
    doc->m_bShowFieldInfo = TRUE;
    doc->m_dConfirmedHorMove = 1.5;
    doc->m_bSnapToGuide = TRUE;
    doc->m_nSnapCorner = 3;
    doc->m_dGridY = 7.25;
    doc->m_nZoomNum = 3;
    const QByteArray first = Save();

    // A fresh document, so that what is checked can only have come from the file.
    doc = std::make_unique<CLayboardDoc>();
    ASSERT_TRUE(Open(first));
    // Three objects were in the list. The table range is not in the file, so two come back.
    ASSERT_EQ(doc->m_objects.size(), 2);
    EXPECT_EQ(doc->m_objects[0]->m_text, WString(u"一行目\r\n二行目"));
    EXPECT_EQ(doc->m_objects[1]->m_nFieldNo, 2);
    EXPECT_EQ(doc->m_objects[1]->m_position, CRect(200, 20, 300, 60));
    ASSERT_EQ(doc->m_guides.size(), 1);
    EXPECT_TRUE(doc->m_guides[0]->IsVertical());
    EXPECT_DOUBLE_EQ(doc->m_guides[0]->GetPosition(), 99.5);
    ASSERT_NE(doc->GetTable(), nullptr);
    EXPECT_EQ(doc->GetTable()->GetCell(2, 1), WString(u"ｶﾅ¥\\"));
    EXPECT_EQ(doc->m_fixWords, (QStringList{QStringLiteral("株式会社"), QStringLiteral("様")}));
    EXPECT_EQ(doc->m_inputHistory, QStringList{QStringLiteral("ｱｲｳ")});
    EXPECT_EQ(doc->m_bShowFieldInfo, TRUE);
    EXPECT_EQ(doc->m_bSnapToGuide, TRUE);
    EXPECT_EQ(doc->m_nSnapCorner, 3);
    EXPECT_DOUBLE_EQ(doc->m_dGridY, 7.25);
    EXPECT_EQ(doc->m_nZoomNum, 3);
    // Reading the file fills the document without marking it as changed.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("in.ovm"));
}

TEST_F(DocRecordTest, TextsCodePage932CannotHoldAreSavedAsQuestionMarksAndSaid)
{
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(1, 1));
    doc->m_pTable = table.release();
    // A word that the code page can hold, to show that an ordinary save says nothing.
    doc->m_fixWords = {QStringLiteral("様")};
    messages.clear();
    Save();
    EXPECT_TRUE(messages.isEmpty());
    // The first character lies outside the code page. The save still succeeds, as Save itself
    // checks; the message is a notice and not a failure.
    doc->m_fixWords = {QString::fromUtf8("𠮷野家")};
    Save();
    EXPECT_EQ(messages, QStringList{QStringLiteral("一部の文字はファイルに保存できないため「?」に置き換えて保存しました。")});
}

// ---- failed saves and opens

TEST_F(DocRecordTest, FailedSavesLeaveThePreviousFileAndTheDocumentModified)
{
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    // Large enough to run into the limit below: 250 cells need 4 bytes each for their lengths
    // alone, 1000 bytes against a limit of 100.
    ASSERT_TRUE(table->NewTable(50, 5));
    doc->m_pTable = table.release();
    const QString path = Path("keep.ovm");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->SetPathName(path, FALSE);
    const QByteArray before = ReadAll(path);

    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure);
        messages.clear();
        if (failure == 0) {
            SetDocWriteLimitForTest(100);  // the disk runs full
        } else {
            // Lifts the limit, so that the second failure comes from the image alone.
            SetDocWriteLimitForTest(-1);
            doc->m_pImage = new CImage;  // an image whose record cannot be written
        }
        // Something must have changed, since saving an unmodified document reports success without
        // writing and neither failure would be reached.
        AddText(CRect(1, 1, 20, 20), u"変更");
        ASSERT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->DoFileSave(), kSaveFailed);
        EXPECT_EQ(messages, QStringList{QStringLiteral("ﾌｧｲﾙを保存することができません。")});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(ReadAll(path), before);
        // A file half written under a temporary name would show up here beside the real one.
        EXPECT_EQ(QDir(Path("")).entryList(QDir::Files).filter(QStringLiteral("keep")),
                  QStringList{QStringLiteral("keep.ovm")});
    }
}

TEST_F(DocRecordTest, DamagedFilesFailTheOpenAndLeaveTheDocumentAsItWas)
{
    doc->m_guides.append(new CGuideLine(TRUE, 5.0, doc.get()));
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(2, 2));
    doc->m_pTable = table.release();
    AddText(CRect(10, 20, 110, 60), u"文字");
    const QByteArray good = Save();
    // A new class is announced by 0xFFFF, its schema and the length of its name, two bytes each.
    // The tag therefore starts 6 bytes before the name, and the list's 16-bit count ends right
    // there.
    const qsizetype objects = good.indexOf("CDrawRect") - 6;
    const qsizetype guides = good.indexOf("CGuideLine") - 6;
    ASSERT_GT(objects, 0);

    QList<QPair<QString, QByteArray>> cases;
    // In order: an empty file, a cut inside the version text, one straight after the object count,
    // one 5 bytes into the first object's record (6 + 9 bytes of tag come first), one inside the
    // guide's class tag, and a file short of its last byte.
    for (qsizetype n : {qsizetype(0), qsizetype(5), objects, objects + 20, guides + 3, good.size() - 1})
        cases.append({QStringLiteral("cut at %1").arg(n), good.left(n)});
    QByteArray schema = good;
    schema[guides + 2] = 0;  // "CGuideLine" is of schema 1
    cases.append({QStringLiteral("wrong schema"), schema});
    QByteArray unknown = good;
    // The replacement has the same 9 letters' length, so the stored name length still fits and the
    // name itself is the one thing wrong.
    unknown.replace("CDrawRect", "CDrawRecX");
    cases.append({QStringLiteral("unknown class"), unknown});
    QByteArray notOurs = good;
    // CRecogObj is a class the program has, again 9 letters long. Knowing the name is not enough:
    // the open must refuse a class that does not belong in the list.
    notOurs.replace("CDrawRect", "CRecogObj");
    cases.append({QStringLiteral("class not stored in documents"), notOurs});
    QByteArray count = good;
    // A 16-bit count of 0xFFFF announces a 32-bit one, inserted below as 0x7FFFFFFF, or 2147483647
    // objects. The file ends long before that, and the open must fail in the ordinary way.
    count[objects - 2] = char(0xFF);
    count[objects - 1] = char(0xFF);
    count.insert(objects, QByteArray("\xFF\xFF\xFF\x7F", 4));
    cases.append({QStringLiteral("absurd object count"), count});
    QByteArray words = good;
    words.replace(good.indexOf(QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)) + 8, 2,
                  QByteArray("\xFF\xFF\xFF\xFF\xFF\x7F", 6));
    cases.append({QStringLiteral("absurd word count"), words});
    // The second element refers to the first instead of being one of its own.
    CDrawRect one(CRect(1, 1, 9, 9), doc.get());
    Bytes twice = Head();
    twice.i32(0).i32(0);
    Settings(twice);
    // The class is number 1 and the first object number 2. The closing 2 has no high bit, so it
    // names that object again; if accepted, the list would hold one pointer twice.
    twice.u16(2).newClass(0, "CDrawRect").raw(StoreRecord(one)).u16(2);
    Tail(twice);
    twice.u16(0);
    cases.append({QStringLiteral("object referenced twice"), twice.b});

    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        messages.clear();
        doc = std::make_unique<CLayboardDoc>();
        // Marks that differ from the file's vertical guide at 5.0 and from the default grid of 10,
        // to show that a failed open put nothing in their place.
        doc->m_guides.append(new CGuideLine(FALSE, 1.0, doc.get()));
        doc->m_dGridX = 7.0;
        EXPECT_FALSE(Open(bytes));
        EXPECT_EQ(messages, QStringList{Path("in.ovm") + QStringLiteral("\nﾌｧｲﾙを読み込むことができません。")});
        // Nothing of the file, and all of what the document held.
        EXPECT_TRUE(doc->m_objects.isEmpty());
        ASSERT_EQ(doc->m_guides.size(), 1);
        EXPECT_EQ(doc->m_guides[0]->GetPosition(), 1.0);
        EXPECT_EQ(doc->m_dGridX, 7.0);
        EXPECT_EQ(doc->GetTable(), nullptr);
        EXPECT_EQ(doc->GetImage(), nullptr);
        EXPECT_DOUBLE_EQ(doc->GetVersion(), kCurrentDocVersion);
        // The lock taken for the open must not outlive the failure, or the file would stay
        // blocked.
        EXPECT_EQ(app->m_hDocMutex, nullptr);
    }
}

TEST_F(DocRecordTest, TableWhoseCurrentRecordLiesPastItsRowsOpens)
{
    // What row deletion can leave behind: the current record past the rows.
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(2, 1));
    table->SetCell(1, 0, WString(u"二"));
    // With two rows the valid rows are 0 and 1. On opening, 5 is brought back to the last row, 1.
    table->SetCurrentRow(5);
    doc->m_pTable = table.release();
    // The objects come after the table in the file, so finding this one again shows that reading
    // stayed in step past the table record.
    AddText(CRect(0, 0, 5, 5), u"x");
    const QByteArray bytes = Save();

    doc = std::make_unique<CLayboardDoc>();
    ASSERT_TRUE(Open(bytes));
    ASSERT_NE(doc->GetTable(), nullptr);
    EXPECT_EQ(doc->GetTable()->GetCurrentRow(), 1);
    EXPECT_EQ(doc->GetTable()->GetCell(1, 0), WString(u"二"));
    EXPECT_EQ(doc->m_objects.size(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(DocRecordTest, ImageRecordWithoutPictureFailsTheOpen)
{
    Bytes x = Head();
    x.i32(1).i32(0).i32(0);  // an image record of no bytes
    // Everything after the image record is well formed, so the missing picture is the only reason
    // for the open to fail.
    x.i32(0);
    Settings(x);
    x.u16(0);
    Tail(x);
    x.u16(0);
    EXPECT_FALSE(Open(x.b));
    EXPECT_EQ(messages, QStringList{Path("in.ovm") + QStringLiteral("\nﾌｧｲﾙを読み込むことができません。")});
}

// ---- commands and the lock

class DocCommandTest : public DocRecordTest {
protected:
    void SetUp() override
    {
        DocRecordTest::SetUp();
        DocFileDialogs d;
        // Stands in for the Save As dialog: it notes the proposed path and returns the prepared
        // answer, where an empty one means cancelled. The image format pointer is left alone.
        d.saveAs = [this](QWidget*, const QString& proposed, const QString&, int*) {
            proposals.append(proposed);
            return saveAsAnswer;
        };
        d.open = [this](QWidget*, const QString&, int) { return openAnswer; };
        SetDocFileDialogs(d);
    }
    // A document with table data (so it can be modified) saved at path.
    void MakeSaved(const QString& path)
    {
        // This only writes the file. A test that needs the document to have the path calls
        // SetPathName afterwards.
        std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
        ASSERT_TRUE(table->NewTable(1, 1));
        doc->m_pTable = table.release();
        // An ASSERT in a helper returns from the helper, not from the test that called it.
        ASSERT_TRUE(doc->OnSaveDocument(path));
    }
    bool LockedHere(const QString& path)
    {
        DWORD err = 0;
        // Tries to take the lock and gives it straight back. It relies on the lock refusing a
        // second holder within the same process too. A probe that fails for another reason also
        // counts as locked.
        HDOCLOCK probe = AcquireDocLock(path, &err);
        if (probe)
            ReleaseDocLock(probe);
        return probe == nullptr;
    }
    // Paths proposed by Save As, oldest first. An empty list proves that the dialog was not shown.
    QStringList proposals;
    QString saveAsAnswer;
    QString openAnswer;
};

TEST_F(DocCommandTest, SaveWritesInPlaceOnlyCurrentFormatFilesNotOvd)
{
    struct Case {
        const char* name;
        double loaded;
        const char* proposed;  // empty: written in place
    };
    // b is refused for its older format, c for its extension despite the current format, in
    // capitals as well, and d for both. Each proposal keeps the base name and changes the
    // extension to ovm.
    for (const Case& c : {Case{"a.ovm", 2.038, ""}, Case{"b.ovm", 2.035, "b.ovm"}, Case{"c.OVD", 2.038, "c.ovm"},
                          Case{"d.ovp", 1.0, "d.ovm"}}) {
        SCOPED_TRACE(c.name);
        doc = std::make_unique<CLayboardDoc>();
        const QString path = Path(c.name);
        MakeSaved(path);
        doc->SetPathName(path, FALSE);
        // MakeSaved writes the current format in all four cases; the older origin is set by hand.
        doc->m_dLoadedVersion = c.loaded;
        const QByteArray before = ReadAll(path);
        proposals.clear();
        saveAsAnswer.clear();

        // An unmodified document is done at once, even in an old format. The single proposal
        // expected below shows that this call did not bring up the dialog.
        EXPECT_EQ(doc->DoFileSave(), kSaveDone) << "nothing to save";
        doc->SetModifiedFlag(TRUE);
        const int result = doc->DoFileSave();
        if (!*c.proposed) {
            EXPECT_EQ(result, kSaveDone);
            EXPECT_TRUE(proposals.isEmpty());
        } else {
            EXPECT_EQ(result, kSaveCancelled);
            EXPECT_EQ(proposals, QStringList{Path(c.proposed)});
            EXPECT_EQ(ReadAll(path), before);
            EXPECT_TRUE(doc->IsModified());
        }
    }
}

TEST_F(DocCommandTest, SaveAsMovesTheLockAndLaterSavesWriteInPlace)
{
    const QString old = Path("old.ovm");
    MakeSaved(old);
    // Without a path the open really reads the file and takes its lock; MakeSaved did not take
    // one.
    doc->SetPathName(QString(), FALSE);
    ASSERT_TRUE(doc->OnOpenDocument(old));
    doc->SetPathName(old, FALSE);
    // An older format makes the Save below go through Save As.
    doc->m_dLoadedVersion = 2.035;
    EXPECT_TRUE(LockedHere(old));
    doc->SetModifiedFlag(TRUE);

    saveAsAnswer = Path("new.ovm");
    EXPECT_EQ(doc->DoFileSave(), kSaveDone);
    EXPECT_EQ(doc->GetPathName(), saveAsAnswer);
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("new.ovm"));
    EXPECT_TRUE(doc->IsCurrentFormat());
    EXPECT_FALSE(LockedHere(old));
    EXPECT_TRUE(LockedHere(saveAsAnswer));
    // The length byte 8 and the version text. The literal is in two parts because the digit 2
    // would otherwise be read as part of the hex escape.
    ASSERT_EQ(ReadAll(saveAsAnswer).left(9), QByteArray("\x08" "2.038000"));

    // A hard link names the same file, and is held with it.
    const auto hardLink = [](const QString& from, const QString& to) {
        // Returns TRUE when the link was made; the paths go to the system call in the file
        // system's own encoding.
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    ASSERT_TRUE(hardLink(saveAsAnswer, Path("before.ovm")));
    EXPECT_TRUE(LockedHere(Path("before.ovm")));

    proposals.clear();
    doc->SetModifiedFlag(TRUE);
    EXPECT_EQ(doc->DoFileSave(), kSaveDone);
    EXPECT_TRUE(proposals.isEmpty());
    // Written in place, the document is a new file: the old one, still under
    // the link made before, is free, and the lock follows the new one.
    EXPECT_FALSE(LockedHere(Path("before.ovm")));
    ASSERT_TRUE(hardLink(saveAsAnswer, Path("after.ovm")));
    EXPECT_TRUE(LockedHere(Path("after.ovm")));
}

TEST_F(DocCommandTest, AnotherInstanceHoldingTheFileRefusesOpenAndSaveAs)
{
    const QString held = Path("held.ovm");
    MakeSaved(held);
    const QByteArray before = ReadAll(held);
    LockHolder other(held);
    ASSERT_TRUE(other.locked());

    doc = std::make_unique<CLayboardDoc>();
    // An object of the document's own, to show that the refused open leaves it in place.
    AddText(CRect(0, 0, 5, 5), u"x");
    EXPECT_FALSE(doc->OnOpenDocument(held));
    EXPECT_EQ(messages, QStringList{QStringLiteral("このファイルは既に開いています。")});
    EXPECT_EQ(doc->m_objects.size(), 1);

    messages.clear();
    // Gives the document table data, without which it could not be marked as modified.
    MakeSaved(Path("mine.ovm"));
    doc->SetModifiedFlag(TRUE);
    saveAsAnswer = held;
    EXPECT_EQ(doc->DoSaveAs(), kSaveFailed);
    EXPECT_EQ(messages, QStringList{QStringLiteral("このファイルは既に開いています。")});
    // The lock has to be asked for before the first byte is written, or the other instance's file
    // would be damaged by then.
    EXPECT_EQ(ReadAll(held), before);
    EXPECT_TRUE(doc->IsModified());

    other.release();
    // Once the other instance has ended the file opens.
    messages.clear();
    EXPECT_TRUE(doc->OnOpenDocument(held));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DocCommandTest, OpeningTheCurrentFileDoesNothingAndCancelKeepsChanges)
{
    const QString path = Path("cur.ovm");
    MakeSaved(path);
    doc->SetPathName(path, FALSE);
    AddText(CRect(0, 0, 5, 5), u"x");
    // Reports success but reads nothing: the text added since the save is still there, which a
    // real read would have dropped.
    EXPECT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(doc->m_objects.size(), 1);

    // No to the save question, then the dialog cancelled: still modified.
    answers = {IDNO};
    openAnswer.clear();
    doc->OnFileOpen();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Orvantaﾌｧｲﾙが変更されました。保存しますか？")});
    // Answering No does not clear the flag by itself, so cancelling the dialog afterwards loses no
    // changes.
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocCommandTest, ClosingAsksAccordingToTheModifiedFlag)
{
    // Unmodified: the quit question; No keeps the program running.
    answers = {IDNO};
    EXPECT_FALSE(doc->CanCloseFrame(nullptr));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Orvanta Vista対応版を終了しますか？")});

    const QString path = Path("close.ovm");
    MakeSaved(path);
    doc->SetPathName(path, FALSE);
    doc->SetModifiedFlag(TRUE);
    messages.clear();
    answers = {IDCANCEL};
    // Cancel keeps the window open without saving. With Yes, below, the document is saved in place
    // and the window may close.
    EXPECT_FALSE(doc->CanCloseFrame(nullptr));
    answers = {IDYES};
    EXPECT_TRUE(doc->CanCloseFrame(nullptr));
    EXPECT_FALSE(doc->IsModified());
    // The document was never opened from this path, so it is the save that leaves it holding the
    // lock.
    EXPECT_TRUE(LockedHere(path));
}

TEST_F(DocCommandTest, SaveAsIsOfferedOnlyWithImageOrTable)
{
    CCmdUI ui(ID_FILE_SAVE_AS);
    // With a CCmdUI the command is not carried out; the call asks for its state and puts the
    // answer in ui.
    doc->OnCmdMsg(ID_FILE_SAVE_AS, &ui);
    EXPECT_FALSE(ui.m_bEnabled);
    MakeSaved(Path("t.ovm"));
    CCmdUI ui2(ID_FILE_SAVE_AS);
    doc->OnCmdMsg(ID_FILE_SAVE_AS, &ui2);
    EXPECT_TRUE(ui2.m_bEnabled);
}

// The main window as the document drives it.
class RecordingFrame : public CFrameWnd {
public:
    RecordingFrame()
    {
        // Autofit is registered although it is never expected: were the document to send it, it
        // would turn up in the list and fail the comparison. The id is captured by value because
        // the loop variable is gone when a handler runs.
        for (UINT id : {ID_LAYOUT_WINDOW, ID_BOTH_WINDOWS, ID_AUTOFIT_CELLS})
            AddCommand(id, [this, id] { sent.append(id); });
    }
    QList<UINT> sent;
};

TEST_F(DocCommandTest, OpeningArrangesTheWindowsForTheTableData)
{
    RecordingFrame frame;
    app->m_pMainWnd = &frame;
    MakeSaved(Path("with.ovm"));
    doc = std::make_unique<CLayboardDoc>();
    ASSERT_TRUE(doc->OnSaveDocument(Path("without.ovm")));

    doc->SetPathName(QString(), FALSE);
    ASSERT_TRUE(doc->OnOpenDocument(Path("with.ovm")));
    // The fit that follows is the table view's own, not the user's command.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.sent, QList<UINT>{ID_BOTH_WINDOWS});

    frame.sent.clear();
    ASSERT_TRUE(doc->OnOpenDocument(Path("without.ovm")));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.sent, QList<UINT>{ID_LAYOUT_WINDOW});
    // The lock went from the first file to the second.
    EXPECT_FALSE(LockedHere(Path("with.ovm")));
    EXPECT_TRUE(LockedHere(Path("without.ovm")));
    // The frame lives on this function's stack, so the application must let go of it before the
    // function ends.
    app->m_pMainWnd = nullptr;
}

TEST_F(DocRecordTest, SaveAsDialogChoosesNameAndImageFormat)
{
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    ASSERT_TRUE(SetBackground(*doc, PlainPicture(8, 8, Qt::red)));
    doc->SetPathName(Path("old.ovp"), FALSE);
    // The table folder elsewhere: the dialog opens beside the document.
    ASSERT_TRUE(QDir().mkpath(Path("table")));
    app->m_strTablePath = Path("table/");

    QString proposed, shown;
    // DoSaveAs blocks in the dialog's own event loop. The work is therefore queued beforehand and
    // runs inside that loop, once the dialog is up.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("名前を付けて保存"));
        // The object name belongs to Qt's own file dialog; a native system dialog has no such
        // child.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposed = name->text();
        shown = dlg->directory().absolutePath();
        for (QComboBox* combo : dlg->findChildren<QComboBox*>())
            if (combo->findText(QStringLiteral("JPEG 形式")) >= 0)
                combo->setCurrentIndex(1);
        // Typed without an extension; the saved path below shows that ovm is added.
        name->setText(QStringLiteral("chosen"));
        // Called by name because accept is not public in QFileDialog.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    EXPECT_EQ(doc->DoSaveAs(), kSaveDone);
    EXPECT_EQ(proposed, QStringLiteral("old.ovm"));
    EXPECT_EQ(shown.toStdString(), QFileInfo(Path("old.ovp")).absolutePath().toStdString());
    EXPECT_EQ(doc->GetImage()->GetType(), imageJpeg);
    EXPECT_EQ(doc->GetPathName(), Path("chosen.ovm"));
    const QByteArray file = ReadAll(Path("chosen.ovm"));
    ASSERT_FALSE(file.isEmpty());
    // The image record of a JPEG: type 1, then a JPEG file.
    const qsizetype at = file.indexOf(QByteArray("\xFF\xD8\xFF", 3));
    ASSERT_GT(at, 12);
    // Counting back from the JPEG data: the image flag at 12 bytes, the type at 8 and the data
    // length at 4. Flag and type are both 1 here.
    EXPECT_EQ(file.mid(at - 12, 4).toHex(), QByteArray("01000000"));
    EXPECT_EQ(file.mid(at - 8, 4).toHex(), QByteArray("01000000"));

    // A document without a file yet: the table folder (which the save just
    // made the document's).
    app->m_strTablePath = Path("table/");
    doc->SetPathName(QString(), FALSE);
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = dlg->directory().absolutePath();
        QMetaObject::invokeMethod(dlg, "reject");
    });
    EXPECT_EQ(doc->DoSaveAs(), kSaveCancelled);
    // Only the folder part is used, so x need not exist; going through QFileInfo drops the closing
    // slash and makes both sides comparable.
    EXPECT_EQ(shown.toStdString(), QFileInfo(Path("table/x")).absolutePath().toStdString());
    FreeImageLibrary();
}

TEST(DialogFilter, PairsBecomeQtFilters)
{
    // The input is pairs of description and pattern separated by bars, with a double bar at the
    // end. A pattern already given in the description's parentheses is not added a second time.
    EXPECT_EQ(DialogFilterList(QStringLiteral("Orvantaﾌｧｲﾙ (*.ovm)|*.ovm||")),
              QStringList{QStringLiteral("Orvantaﾌｧｲﾙ (*.ovm)")});
    // Qt separates patterns by spaces, so the semicolons go. The second description has no pattern
    // of its own and gets one in parentheses.
    EXPECT_EQ(DialogFilterList(QStringLiteral("全て(*.ovm;*.ovd)|*.ovm;*.ovd|X|*.x||")),
              (QStringList{QStringLiteral("全て (*.ovm *.ovd)"), QStringLiteral("X (*.x)")}));
    // A name with parentheses of its own keeps them.
    EXPECT_EQ(DialogFilterList(QStringLiteral("表(CSV)|*.csv||")), QStringList{QStringLiteral("表(CSV) (*.csv)")});
}
} // namespace
