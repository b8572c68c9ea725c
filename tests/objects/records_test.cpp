// Object records at every document version, from byte fixtures made by hand.
#include <gtest/gtest.h>
#include <cstring>
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/recogobj.h"
#include "objects/temptexts.h"
#include "objfakes.h"
#include "recordbytes.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "tests/common/bytes.h"

namespace {
using namespace records;

const double kVersions[] = {0.9, 1.0, 2.0, 2.001, 2.01, 2.02, 2.021, 2.03, 2.038};

class Records : public ::testing::Test {
protected:
    ProfileScope profile;
};

} // namespace

TEST_F(Records, BaseRecordAtEveryVersion)
{
    for (double version : kVersions) {
        SCOPED_TRACE(version);
        CRecogObj obj;
        load(obj, baseRecord(BaseValues(), version), version);
        const BaseValues expect = expectedBase(version);
        expectBase(obj, expect, "read");
        EXPECT_EQ(obj.m_nKind, kindTableRange);
        // Written at the current version: every field, byte for byte.
        const QByteArray written = store(obj);
        EXPECT_EQ(written, baseRecord(expect, 2.038));
        CRecogObj again;
        load(again, written, 2.038);
        expectBase(again, expect, "read again");
    }
}

TEST_F(Records, TextRecordAtEveryVersion)
{
    for (double version : kVersions) {
        SCOPED_TRACE(version);
        CDrawRect obj;
        const QByteArray fixture = baseRecord(BaseValues(), version) + textPart(TextValues(), version);
        load(obj, fixture, version);
        const BaseValues base = expectedBase(version);
        expectBase(obj, base, "read");
        TextValues t;
        if (version < 2.0) {
            t.currency = t.thousands = 0;
            t.currencyKind = -1;
        }
        if (version < 2.021) {
            t.autoDate = 0;
            t.dateFormat = "yyyy";  // the default constructor's
        }
        EXPECT_EQ(obj.m_bCurrency, t.currency);
        EXPECT_EQ(obj.m_bThousands, t.thousands);
        EXPECT_EQ(obj.m_nCurrency, t.currencyKind);
        EXPECT_EQ(obj.m_bAutoDateView, t.autoDate);
        EXPECT_EQ(obj.m_strDateFormat, QString::fromLatin1(t.dateFormat));
        EXPECT_EQ(obj.m_nKind, kindText);
        // Loading lays the text out.
        EXPECT_GT(obj.m_lines.GetSize(), 0);

        const QByteArray written = store(obj);
        EXPECT_EQ(written, baseRecord(base, 2.038) + textPart(t, 2.038));
        CDrawRect again;
        load(again, written, 2.038);
        expectBase(again, base, "read again");
        EXPECT_EQ(again.m_nCurrency, t.currencyKind);
        EXPECT_EQ(again.m_strDateFormat, QString::fromLatin1(t.dateFormat));
    }
}

TEST_F(Records, BulkTextGridAtEveryVersion)
{
    for (double version : kVersions) {
        SCOPED_TRACE(version);
        Bytes grid;
        grid.i32(3).i32(4).i32(25).i32(50).i32(0xFFFFFFF6).i32(70).i32(140);  // 3 column lines, 2 row lines
        QByteArray fixture = baseRecord(BaseValues(), version);
        if (version >= 2.03)
            fixture += grid.b;
        CDrawTempTexts obj;
        load(obj, fixture, version);
        expectBase(obj, expectedBase(version), "read");
        EXPECT_EQ(obj.m_nKind, kindBulkText);
        if (version >= 2.03) {
            EXPECT_EQ(obj.m_nRows, 3);
            EXPECT_EQ(obj.m_nCols, 4);
            EXPECT_EQ(obj.m_colLines, (std::vector<DWORD>{25, 50, 0xFFFFFFF6}));
            EXPECT_EQ(obj.m_rowLines, (std::vector<DWORD>{70, 140}));
            // A line dragged out of the rectangle is kept, but invalid.
            EXPECT_FALSE(obj.IsColumnLineValid(2));
            EXPECT_TRUE(obj.IsColumnLineValid(0));
            EXPECT_EQ(obj.GetHandleCount(), 13);
        } else {
            EXPECT_EQ(obj.m_nRows, 0);
            EXPECT_TRUE(obj.m_colLines.empty() && obj.m_rowLines.empty());
        }
        const QByteArray written = store(obj);
        CDrawTempTexts again;
        load(again, written, 2.038);
        EXPECT_EQ(again.m_nRows, obj.m_nRows);
        EXPECT_EQ(again.m_nCols, obj.m_nCols);
        EXPECT_EQ(again.m_colLines, obj.m_colLines);
        EXPECT_EQ(again.m_rowLines, obj.m_rowLines);
    }
}

TEST_F(Records, GuideLineRecord)
{
    Bytes b;
    b.i32(1).f64(10.7);
    CGuideLine g;
    FakeDoc doc;
    QByteArray data = b.b;
    {
        CArchive ar(&data, CArchive::load);
        SetArchiveDocument(ar, &doc);
        g.Serialize(ar);
    }
    EXPECT_TRUE(g.IsVertical());
    EXPECT_DOUBLE_EQ(g.GetPosition(), 10.7);
    EXPECT_EQ(g.m_pDocument, &doc);
    QByteArray out;
    {
        CArchive ar(&out, CArchive::store);
        g.Serialize(ar);
    }
    EXPECT_EQ(out, b.b);
}

// The class tags the archive writes name the classes and schemas of the format.
TEST_F(Records, ClassNamesAndSchemas)
{
    struct Case {
        CObject* obj;
        QByteArray name;
        int schema;
    } cases[] = {
        {new CDrawRect, "CDrawRect", 0},
        {new CDrawTempTexts, "CDrawTempTexts", 0},
        {new CGuideLine, "CGuideLine", 1},
        {new CRecogObj, "CRecogObj", 1},
        {new CDrawObj, "CDrawObj", 1},
    };
    for (Case& c : cases) {
        FakeDoc doc;
        QByteArray data;
        {
            CArchive ar(&data, CArchive::store);
            SetArchiveDocument(ar, &doc);
            ar.WriteObject(c.obj);
        }
        Bytes head;
        head.u16(0xFFFF).u16(unsigned(c.schema)).u16(unsigned(c.name.size())).raw(c.name);
        EXPECT_TRUE(data.startsWith(head.b)) << c.name.constData();
        CArchive ar(&data, CArchive::load);
        SetArchiveDocument(ar, &doc);
        std::unique_ptr<CObject> back(ar.ReadObject(nullptr));
        EXPECT_STREQ(back->GetRuntimeClass()->m_lpszClassName, c.name.constData());
        delete c.obj;
    }
}

// Values from a file are checked before use; a record that fails is refused
// as a whole.
TEST_F(Records, UnsoundRecordsAreRefused)
{
    const auto faceUnterminated = [] {
        BaseValues v;
        v.face = QByteArray(32, 'A');
        return baseRecord(v, 2.038) + textPart(TextValues(), 2.038);
    };
    const auto withBase = [](auto change) {
        BaseValues v;
        change(v);
        return baseRecord(v, 2.038) + textPart(TextValues(), 2.038);
    };
    const auto withText = [](auto change) {
        TextValues t;
        change(t);
        return baseRecord(BaseValues(), 2.038) + textPart(t, 2.038);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"face name of 32 bytes", faceUnterminated()},
        {"font height", withBase([](BaseValues& v) { v.lfHeight = 5000000; })},
        {"lines", withBase([](BaseValues& v) { v.lines = 10000; })},
        {"negative lines", withBase([](BaseValues& v) { v.lines = -1; })},
        {"alignment", withBase([](BaseValues& v) { v.hor = 3; })},
        {"field number", withBase([](BaseValues& v) { v.fieldNo = 10000; })},
        {"decimals", withBase([](BaseValues& v) { v.decimals = 5; })},
        {"negative column", withBase([](BaseValues& v) { v.column = -2; })},
        {"negative spacing", withBase([](BaseValues& v) { v.charDis = -5; })},
        {"position", withBase([](BaseValues& v) { v.pos.right = 2000000000; })},
        {"currency kind", withText([](TextValues& t) { t.currencyKind = 3; })},
        {"short record", (baseRecord(BaseValues(), 2.038) + textPart(TextValues(), 2.038)).chopped(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDoc doc;
        QByteArray data;
        {
            CArchive ar(&data, CArchive::store);
            ar.WriteClass(RUNTIME_CLASS(CDrawRect));
        }
        data.append(c.bytes);
        CArchive ar(&data, CArchive::load);
        SetArchiveDocument(ar, &doc);
        EXPECT_THROW(delete ar.ReadObject(RUNTIME_CLASS(CDrawObj)), CArchiveException);
    }

    // A text record that names another kind.
    QByteArray kind = baseRecord(BaseValues(), 2.038);
    kind += Bytes().u16(2).i32(0).i32(0).i32(0).i32(0).str("yyyy").b;
    CDrawRect obj;
    QByteArray data = kind;
    CArchive ar(&data, CArchive::load);
    EXPECT_THROW(obj.Serialize(ar), CArchiveException);
}

TEST_F(Records, UnsoundGridCountsAreRefusedBeforeReading)
{
    struct Case {
        const char* what;
        QByteArray grid;
    } cases[] = {
        {"rows beyond the range", Bytes().i32(10000).i32(1).b},
        {"negative columns", Bytes().i32(1).i32(-3).b},
        {"lines missing", Bytes().i32(2000).i32(2000).i32(5).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawTempTexts obj;
        FakeDoc doc;
        QByteArray data = baseRecord(BaseValues(), 2.038) + c.grid;
        CArchive ar(&data, CArchive::load);
        SetArchiveDocument(ar, &doc);
        EXPECT_THROW(obj.Serialize(ar), CArchiveException);
        EXPECT_EQ(obj.m_nRows, 0);
        EXPECT_TRUE(obj.m_rowLines.empty());
    }
    Bytes nan;
    nan.i32(0).f64(std::nan(""));
    CGuideLine g;
    QByteArray data = nan.b;
    CArchive ar(&data, CArchive::load);
    EXPECT_THROW(g.Serialize(ar), CArchiveException);
}
