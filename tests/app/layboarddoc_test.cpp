// The layout document: defaults, lifetime, the modified rule, the object list
// with its limit and field numbers.
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "apptestenv.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "platform/profile.h"
#include "table/table.h"

namespace {

// An object of a kind at a rectangle.
CDrawObj* makeObj(WORD kind, const CRect& r = CRect(0, 0, 10, 10))
{
    // Made without a document: AddObject sets m_pDocument when it takes the object. Until then the
    // object belongs to the caller.
    auto* p = new CDrawObj(r, nullptr);
    p->m_nKind = kind;
    return p;
}

TEST(LayboardDoc, DefaultsAndPrintSectionReadAtConstruction)
{
    // The profile is filled before the document is built, since the constructor reads it.
    AppTestEnv env;
    const QString print = QStringLiteral("Print");
    WriteProfileInt(print, QStringLiteral("StretchFormat"), 2);
    WriteProfileString(print, QStringLiteral("WidthRate"), QStringLiteral("1.5"));
    // The number is read up to the unit text behind it, which gives 2.25.
    WriteProfileString(print, QStringLiteral("HorMove"), QStringLiteral("2.25mm"));
    WriteProfileString(print, QStringLiteral("UnitMode"), QStringLiteral("1"));
    // A 3 is not accepted here and reads as 0 below, while the 1 stored for UnitMode is taken.
    WriteProfileString(print, QStringLiteral("ObjUnitMode"), QStringLiteral("3"));
    WriteProfileString(QStringLiteral("FixWord"), QStringLiteral("History"), QStringLiteral("一\n二\n"));

    CLayboardDoc doc;
    EXPECT_EQ(doc.m_nStretchFormat, 2);
    EXPECT_DOUBLE_EQ(doc.m_dWidthRate, 1.5);
    // Not stored, so it shows its default: a scale falls back to 1.0, an offset such as m_dVerMove
    // to 0.0.
    EXPECT_DOUBLE_EQ(doc.m_dHeightRate, 1.0);
    EXPECT_DOUBLE_EQ(doc.m_dHorMove, 2.25);
    EXPECT_DOUBLE_EQ(doc.m_dVerMove, 0.0);
    EXPECT_EQ(doc.m_nUnitMode, 1);
    EXPECT_EQ(doc.m_nObjUnitMode, 0);
    EXPECT_DOUBLE_EQ(doc.m_dObjWidthRate, 1.0);
    // The line break after the last word ends that word and does not add an empty third one.
    EXPECT_EQ(doc.m_fixWords, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_TRUE(doc.m_inputHistory.isEmpty());

    EXPECT_EQ(doc.m_pImage, nullptr);
    EXPECT_EQ(doc.m_pTable, nullptr);
    EXPECT_DOUBLE_EQ(doc.GetVersion(), 2.038);
    // The version of the loaded data is kept apart from the document's own. With both at 2.038,
    // IsCurrentFormat holds.
    EXPECT_DOUBLE_EQ(doc.m_dLoadedVersion, 2.038);
    EXPECT_TRUE(doc.IsCurrentFormat());
    EXPECT_EQ(doc.m_nHandleSize, 3);
    EXPECT_EQ(doc.GetHandleSize(), 3);
    EXPECT_TRUE(doc.IsPrintTableAsShown());
    EXPECT_EQ(doc.GetGridColor(), RGB(50, 100, 50));
    double gx = 0, gy = 0;
    doc.GetGridSpacing(gx, gy);
    EXPECT_DOUBLE_EQ(gx, 10.0);
    EXPECT_DOUBLE_EQ(gy, 10.0);
    EXPECT_EQ(doc.GetGridPosition(), 1);
    EXPECT_EQ(doc.m_nReserved1, 1);
    EXPECT_EQ(doc.m_nReserved2, 5);
    EXPECT_FALSE(doc.IsGridShown() || doc.IsGuidesShown() || doc.IsGuideLocked() || doc.IsRulerShown()
                 || doc.IsSnapToGrid() || doc.IsSnapToGuide());
    EXPECT_EQ(doc.GetSnapCorner(), 0);
    EXPECT_EQ(doc.GetUnit(), 0);
    EXPECT_EQ(doc.m_nNextNumber, 0);
    EXPECT_EQ(doc.m_bPrintBackground, 0);
    EXPECT_FALSE(doc.m_bPrintPosPending);
    EXPECT_NE(doc.m_cfObjects, 0u);
    EXPECT_EQ(doc.m_pPreloadImage, nullptr);
    EXPECT_FALSE(doc.m_bSkipPreloadTable);
    EXPECT_FALSE(doc.IsModified());

    ASSERT_EQ(doc.m_columnNames.size(), 256);
    EXPECT_EQ(doc.m_columnNames[0], QStringLiteral("A"));
    EXPECT_EQ(doc.m_columnNames[25], QStringLiteral("Z"));
    EXPECT_EQ(doc.m_columnNames[26], QStringLiteral("AA"));
    EXPECT_EQ(doc.m_columnNames[51], QStringLiteral("AZ"));
    EXPECT_EQ(doc.m_columnNames[255], QStringLiteral("IV"));
}

TEST(LayboardDoc, PrintValuesOutOfRangeInTheProfileReadAsTheirDefaults)
{
    // The same text is stored for offsets and for scales, which have different ranges, so a case
    // carries one expected value for each.
    struct Case {
        const char* value;
        double move, rate;  // as an offset, as a scale
    };
    // An offset may be negative and may reach 10000, while -10001 falls back to 0. A scale of 0.1
    // or 2.5 is taken, but 0.05 and 12.5 fall back to 1.0. Infinities and nan fail both ways.
    const Case cases[] = {
        {"12.5", 12.5, 1.0}, {"-40", -40, 1.0}, {"2.5", 2.5, 2.5},
        {"10000", 10000, 1.0}, {"-10001", 0, 1.0}, {"1e300", 0, 1.0},
        {"inf", 0, 1.0}, {"-inf", 0, 1.0}, {"nan", 0, 1.0}, {"0.1", 0.1, 0.1}, {"0.05", 0.05, 1.0},
    };
    const QString print = QStringLiteral("Print");
    for (const Case& c : cases) {
        // A new environment for each case, so that no value of the case before is left in the
        // profile.
        AppTestEnv env;
        const QString v = QString::fromLatin1(c.value);
        for (const char* key : {"HorMove", "VerMove", "ObjHorMove", "ObjVerMove", "ObjWidthRate", "ObjHeightRate"})
            WriteProfileString(print, QString::fromLatin1(key), v);
        CLayboardDoc doc;
        EXPECT_DOUBLE_EQ(doc.m_dHorMove, c.move) << c.value;
        EXPECT_DOUBLE_EQ(doc.m_dVerMove, c.move) << c.value;
        EXPECT_DOUBLE_EQ(doc.m_dObjHorMove, c.move) << c.value;
        EXPECT_DOUBLE_EQ(doc.m_dObjVerMove, c.move) << c.value;
        EXPECT_DOUBLE_EQ(doc.m_dObjWidthRate, c.rate) << c.value;
        EXPECT_DOUBLE_EQ(doc.m_dObjHeightRate, c.rate) << c.value;
    }
}

TEST(LayboardDoc, DestructorWritesWordListsAndPrintSection)
{
    AppTestEnv env;
    {
        // The writing is done by the destructor, so the block has to end before the profile is
        // checked.
        CLayboardDoc doc;
        doc.m_fixWords = {QStringLiteral("様"), QStringLiteral("御中")};
        doc.m_inputHistory = {QStringLiteral("東京")};
        doc.m_dHorMove = 1.5;
        doc.m_nUnitMode = 1;
        doc.m_nStretchFormat = 1;
        doc.m_nObjUnitMode = 2;
        // Put in the list directly, without AddObject, and left there for the destructor to deal
        // with.
        doc.m_objects.append(makeObj(kindText));
    }
    // A line break follows each word, the last one too; reading the list back does not turn it
    // into an empty word.
    EXPECT_EQ(GetProfileString(QStringLiteral("FixWord"), QStringLiteral("History")), QStringLiteral("様\n御中\n"));
    EXPECT_EQ(GetProfileString(QStringLiteral("FixWord"), QStringLiteral("Init")), QStringLiteral("東京\n"));
    const QString print = QStringLiteral("Print");
    // Written with six decimals. WidthRate was not changed and is written all the same, with its
    // default.
    EXPECT_EQ(GetProfileString(print, QStringLiteral("HorMove")), QStringLiteral("1.500000"));
    EXPECT_EQ(GetProfileString(print, QStringLiteral("WidthRate")), QStringLiteral("1.000000"));
    EXPECT_EQ(GetProfileString(print, QStringLiteral("UnitMode")), QStringLiteral("1"));
    EXPECT_EQ(GetProfileString(print, QStringLiteral("ObjUnitMode")), QStringLiteral("2"));
    EXPECT_EQ(GetProfileInt(print, QStringLiteral("StretchFormat"), -1), 1);
}

TEST(LayboardDoc, WordListsReadFromTheProfile)
{
    struct Case {
        const char16_t* value;
        bool history; // else the input history (15)
        QStringList expected;
    };
    // The history keeps the last 5 words, so a to g leaves c to g; the input list keeps the last
    // 15, so 1 to 17 leaves 3 to 17. A last word without a line break counts, and a line break at
    // the very start stays part of the first word.
    const Case cases[] = {
        {u"a\nb\nc\nd\ne\nf\ng\n", true, {"c", "d", "e", "f", "g"}},
        {u"a\nlast", true, {"a", "last"}},
        {u"\nleading", true, {"\nleading"}},
        {u"", true, {}},
        {u"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17", false,
         {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17"}},
    };
    AppTestEnv env;
    for (const Case& c : cases) {
        const QString value = QString::fromUtf16(c.value);
        SCOPED_TRACE(value.toStdString());
        WriteProfileString(QStringLiteral("FixWord"), c.history ? QStringLiteral("History") : QStringLiteral("Init"),
                           value);
        // Starts with a word in it to show that loading replaces the list, even when the stored
        // text is empty.
        QStringList words{QStringLiteral("old")};
        if (c.history)
            CLayboardApp::LoadFixWordHistory(words);
        else
            CLayboardApp::LoadFixWordInit(words);
        EXPECT_EQ(words, c.expected);
    }
}

TEST(LayboardDoc, NeverModifiedWhileWithoutImageAndTable)
{
    AppTestEnv env;
    CLayboardDoc doc;
    // Neither an object nor a changed setting is enough to make the document modified; it takes an
    // image or a table.
    ASSERT_TRUE(doc.AddObject(makeObj(kindText)));
    doc.m_dGridX = 20.0;
    doc.SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.IsEmptyDocument());

    doc.m_pImage = new CImage;
    // The answer follows the image pointer directly, with no other call needed after setting it.
    EXPECT_FALSE(doc.IsEmptyDocument());
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(FALSE);
    EXPECT_FALSE(doc.IsModified());
}

TEST(LayboardDoc, ObjectLimitCountsNeitherTableRangesNorOneBulkTextGrid)
{
    AppTestEnv env;
    CLayboardDoc doc;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.AddObject(makeObj(kindTableRange)));
    ASSERT_TRUE(doc.AddObject(makeObj(kindBulkText)));
    EXPECT_EQ(doc.CountTableRanges(), 3);
    EXPECT_TRUE(doc.HasTextGrid());
    // Four objects are in the list, but three table ranges and the one bulk text grid are left out
    // of the count.
    EXPECT_EQ(doc.GetObjectCount(), 0);
    // Texts and shapes take turns, so both kinds are shown to count towards the limit.
    for (int i = 0; i < 1999; ++i)
        ASSERT_TRUE(doc.AddObject(makeObj(i % 2 ? kindShape : kindText))) << i;
    EXPECT_EQ(doc.GetObjectCount(), 1999);
    EXPECT_TRUE(env.messages.isEmpty());

    // The 2000th counted object is taken, the 2001st refused and left to the
    // caller.
    ASSERT_TRUE(doc.AddObject(makeObj(kindText)));
    EXPECT_EQ(doc.GetObjectCount(), 2000);
    // A refused object stays with the caller, and the smart pointer frees it.
    std::unique_ptr<CDrawObj> refused(makeObj(kindText));
    EXPECT_FALSE(doc.AddObject(refused.get()));
    EXPECT_EQ(refused->m_pDocument, nullptr);
    // 2000 counted objects, 3 table ranges and 1 bulk text grid.
    EXPECT_EQ(doc.m_objects.size(), 2004);
    ASSERT_EQ(env.messages.size(), 1);
    EXPECT_EQ(env.messages[0], QStringLiteral("これ以上オブジェクトの作成はできません。"));
    // Table ranges are refused at the limit too: the count is full.
    std::unique_ptr<CDrawObj> range(makeObj(kindTableRange));
    EXPECT_FALSE(doc.AddObject(range.get()));
}

TEST(LayboardDoc, FieldNumbersAreNotReusedUntilTheContentsGo)
{
    AppTestEnv env;
    CLayboardDoc doc;
    CDrawObj* first = makeObj(kindText);
    ASSERT_TRUE(doc.AddObject(first));
    EXPECT_EQ(first->m_nFieldNo, 1);
    EXPECT_EQ(first->m_pDocument, &doc);
    CDrawObj* shape = makeObj(kindShape);
    ASSERT_TRUE(doc.AddObject(shape));
    // Shapes carry no field number and do not use one up.
    EXPECT_EQ(shape->m_nFieldNo, 0);

    doc.RemoveObject(first);
    first->Remove();
    CDrawObj* second = makeObj(kindText);
    ASSERT_TRUE(doc.AddObject(second));
    // Number 1 is free again, but numbering goes on from the last one given.
    EXPECT_EQ(second->m_nFieldNo, 2);

    // A number the object brings counts as taken by itself.
    CDrawObj* brought = makeObj(kindText);
    // Two numbers have been given so far, so 3 would be next.
    brought->m_nFieldNo = 3;
    ASSERT_TRUE(doc.AddObject(brought));
    // The search finds 3 in use by the very object being added and moves on to 4, so a number set
    // beforehand is not kept.
    EXPECT_EQ(brought->m_nFieldNo, 4);
    EXPECT_FALSE(doc.IsFieldNumberFree(4));
    // Zero marks an object without a number and does not count as free.
    EXPECT_FALSE(doc.IsFieldNumberFree(0));
    EXPECT_TRUE(doc.IsFieldNumberFree(1));

    doc.DeleteContents();
    EXPECT_TRUE(doc.m_objects.isEmpty());
    CDrawObj* again = makeObj(kindText);
    ASSERT_TRUE(doc.AddObject(again));
    // DeleteContents sets the counter back to 0, so numbering begins at 1 again.
    EXPECT_EQ(again->m_nFieldNo, 1);
}

TEST(LayboardDoc, FieldNumbersPastTheHighestStartAgainAtTheLowestFree)
{
    AppTestEnv env;
    CLayboardDoc doc;
    CDrawObj* one = makeObj(kindText);
    ASSERT_TRUE(doc.AddObject(one));
    ASSERT_EQ(one->m_nFieldNo, 1);
    CDrawObj* top = makeObj(kindText);
    // Sets the counter just below the top, so that the next object gets kMaxFieldNo without adding
    // thousands of them.
    doc.m_nNextNumber = kMaxFieldNo - 1;
    ASSERT_TRUE(doc.AddObject(top));
    EXPECT_EQ(top->m_nFieldNo, kMaxFieldNo);
    CDrawObj* next = makeObj(kindText);
    ASSERT_TRUE(doc.AddObject(next));
    // Past the top the search starts from the bottom: 1 is still held by the first object, so 2 is
    // the lowest free number.
    EXPECT_EQ(next->m_nFieldNo, 2);
}

TEST(LayboardDoc, ObjectAtGivesTheFirstInListOrder)
{
    AppTestEnv env;
    CLayboardDoc doc;
    CDrawObj* a = makeObj(kindShape, CRect(0, 0, 50, 50));
    CDrawObj* b = makeObj(kindShape, CRect(20, 20, 80, 80));
    ASSERT_TRUE(doc.AddObject(a));
    ASSERT_TRUE(doc.AddObject(b));
    // The point lies in both rectangles, which overlap from 20 to 50, and the object added first
    // wins. (70, 70) lies in the second one alone.
    EXPECT_EQ(doc.ObjectAt(CPoint(30, 30)), a);
    EXPECT_EQ(doc.ObjectAt(CPoint(70, 70)), b);
    EXPECT_EQ(doc.ObjectAt(CPoint(90, 5)), nullptr);
    EXPECT_EQ(doc.GetTableObject(), nullptr);
    CDrawObj* book = makeObj(kindTable);
    ASSERT_TRUE(doc.AddObject(book));
    EXPECT_EQ(doc.GetTableObject(), book);
    EXPECT_TRUE(doc.HasTableObject());
}

TEST(LayboardDoc, DeleteContentsKeepsSettingsWordListsAndVersion)
{
    AppTestEnv env;
    CLayboardDoc doc;
    doc.m_pImage = new CImage;
    // release() hands the table over to the document, which lets go of it in DeleteContents.
    doc.m_pTable = CTable::CreateDetached(&doc).release();
    ASSERT_TRUE(doc.AddObject(makeObj(kindText)));
    doc.m_guides.append(new CGuideLine(TRUE, 12.0, &doc));
    doc.m_undoGroups.append(new CUndoGroup);
    doc.m_redoGroups.append(new CUndoGroup);
    // The size does not matter; the two blocks are there so that DeleteContents has something to
    // drop.
    doc.m_hTextCopy = GlobalAlloc(0, 16);
    doc.m_hPreDeskewDib = GlobalAlloc(0, 16);
    doc.m_dSkewAngle = 1.5;
    doc.m_dGridX = 25.0;
    doc.m_nUnit = 3;
    doc.m_dHorMove = 4.0;
    doc.m_fixWords = {QStringLiteral("様")};
    // An older version than the current one, to show below that clearing the contents does not
    // reset it.
    doc.m_dLoadedVersion = 2.02;

    doc.DeleteContents();
    EXPECT_EQ(doc.m_pImage, nullptr);
    EXPECT_EQ(doc.m_pTable, nullptr);
    EXPECT_TRUE(doc.m_objects.isEmpty());
    EXPECT_TRUE(doc.m_guides.isEmpty());
    EXPECT_TRUE(doc.m_undoGroups.isEmpty());
    EXPECT_TRUE(doc.m_redoGroups.isEmpty());
    EXPECT_EQ(doc.m_hTextCopy, nullptr);
    EXPECT_EQ(doc.m_hPreDeskewDib, nullptr);
    EXPECT_DOUBLE_EQ(doc.m_dSkewAngle, 0.0);
    EXPECT_EQ(doc.m_nNextNumber, 0);
    EXPECT_DOUBLE_EQ(doc.m_dGridX, 25.0);
    EXPECT_EQ(doc.GetUnit(), 3);
    EXPECT_DOUBLE_EQ(doc.m_dHorMove, 4.0);
    EXPECT_EQ(doc.m_fixWords, QStringList{QStringLiteral("様")});
    EXPECT_DOUBLE_EQ(doc.m_dLoadedVersion, 2.02);
    EXPECT_FALSE(doc.IsCurrentFormat());
}

TEST(LayboardDoc, NewDocumentKeepsSettingsAndTakesTheCurrentVersion)
{
    AppTestEnv env;
    CLayboardDoc doc;
    doc.m_pImage = new CImage;
    doc.SetModifiedFlag(TRUE);
    // Both version fields are set back to an older value. OnNewDocument has to restore the two of
    // them, while DeleteContents alone leaves the loaded version as it was.
    doc.m_dVersion = 2.02;
    doc.m_dLoadedVersion = 2.02;
    doc.m_bGridShown = TRUE;
    doc.m_dWidthRate = 0.9;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("無題"));
    EXPECT_DOUBLE_EQ(doc.GetVersion(), 2.038);
    EXPECT_DOUBLE_EQ(doc.m_dLoadedVersion, 2.038);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_pImage, nullptr);
    // The grid and the print scale are settings and not contents, so they carry over into the new
    // document.
    EXPECT_TRUE(doc.IsGridShown());
    EXPECT_DOUBLE_EQ(doc.m_dWidthRate, 0.9);
}

TEST(LayboardDoc, ObjectsReachTheTableDataThroughTheDocument)
{
    AppTestEnv env;
    CLayboardDoc doc;
    // Null while the document has no table, so callers have to check before using it.
    EXPECT_EQ(doc.GetObjectTable(), nullptr);
    doc.m_pTable = CTable::CreateDetached(&doc).release();
    ASSERT_TRUE(doc.m_pTable->NewTable(3, 2));
    // The calls through CObjectTable name just a column; the row is the current one set here.
    doc.m_pTable->SetCurrentRow(1);
    CObjectTable* t = doc.GetObjectTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetColCount(), 2);
    t->SetCurrentRowCell(1, WString(u"値"));
    // Read back from the table itself, which shows that the write went to the document's data and
    // not to a copy.
    EXPECT_EQ(doc.m_pTable->GetCell(1, 1), WString(u"値"));
    EXPECT_EQ(t->GetCurrentRowCell(1), WString(u"値"));
    CSize size;
    // The document has a table but no image, so there is no size to give.
    EXPECT_FALSE(doc.GetImageSize(&size));
}

} // namespace
