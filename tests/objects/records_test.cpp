// Object records at every document version, from byte fixtures made by hand.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/kdrawrect.h"
#include "objects/recogobj.h"
#include "objects/drawtemptexts.h"
#include "objfakes.h"
#include "recordbytes.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "tests/common/bytes.h"

namespace {
using namespace records;

// Reading the record as an object of the class fails as a whole.
void ExpectRefused(const CRuntimeClass* cls, const QByteArray& record)
{
    // Puts a class tag in front of the record, so the object is created from the class name in the
    // data, as when a document is read, and not by the test.
    FakeDoc doc;
    QByteArray data;
    {
        // The inner scope closes the archive, which brings the tag into data before the record is
        // appended.
        CArchive ar(&data, CArchive::store);
        ar.WriteClass(cls);
    }
    data.append(record);
    CArchive ar(&data, CArchive::load);
    SetArchiveDocument(ar, &doc);
    // If the record is accepted by mistake, delete frees the object and the missing exception
    // fails the test.
    EXPECT_THROW(delete ar.ReadObject(RUNTIME_CLASS(CDrawObj)), CArchiveException);
}

// Holds each version at which a field group appears, and with it the state just before the next
// one. For example 2.02 has the keep-aspect flag but no date format, which comes with 2.021.
const double kVersions[] = {0.9, 1.0, 2.0, 2.001, 2.01, 2.02, 2.021, 2.03, 2.038};

// Each test gets a new fixture and so an empty profile of its own, in place before the test makes
// its first object.
class Records : public ::testing::Test {
protected:
    ProfileScope profile;
};

} // namespace

TEST_F(Records, BaseRecordAtEveryVersion)
{
    for (double version : kVersions) {
        SCOPED_TRACE(version);
        // This class adds nothing to the base part: load finds no bytes left over after baseRecord
        // alone.
        CRecogObj obj;
        load(obj, baseRecord(BaseValues(), version), version);
        const BaseValues expect = expectedBase(version);
        expectBase(obj, expect, "read");
        EXPECT_EQ(obj.m_nKind, kindTableRange);
        // Written at the current version: every field, byte for byte.
        const QByteArray written = store(obj);
        // The comparison uses the expected values, not the fixture's. A 0.9 record comes back with
        // the later fields present and filled with their defaults, such as field number 0 and
        // empty expressions.
        EXPECT_EQ(written, baseRecord(expect, 2.038));
        CRecogObj again;
        // Reading the written bytes once more shows that a converted old record has become a
        // stable current one.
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
            // Records before 2.0 have no currency part: both flags are off and the kind is -1,
            // which is none of the stored kinds.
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
        // Covers base and text part together, so a field written in the wrong place fails here
        // even if reading makes the same mistake.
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
        // The two counts come first, 3 rows and 4 columns. The numbers of lines are not stored but
        // follow from them: 4 - 1 = 3 column lines and 3 - 1 = 2 row lines. 0xFFFFFFF6 is -10 as
        // an unsigned 32-bit number.
        grid.i32(3).i32(4).i32(25).i32(50).i32(0xFFFFFFF6).i32(70).i32(140);  // 3 column lines, 2 row lines
        QByteArray fixture = baseRecord(BaseValues(), version);
        // Before 2.03 the record ends after the base part, and a reader that still looked for
        // counts would run past the end.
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
        // An object from an older version is written with a grid part too, so the second load at
        // 2.038 must find zero counts and no lines.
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
    // A 32-bit 1 for vertical, then the position as a double, which keeps its fraction.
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
        // Storing a guide line needs no document on the archive. The scope closes it before the
        // bytes are compared.
        CArchive ar(&out, CArchive::store);
        g.Serialize(ar);
    }
    EXPECT_EQ(out, b.b);
}

// The class tags the archive writes name the classes and schemas of the format.
TEST_F(Records, ClassNamesAndSchemas)
{
    // The names and schema numbers are part of the file format: renaming a class or changing its
    // schema would make files already saved unreadable.
    struct Case {
        CObject* obj;
        QByteArray name;
        int schema;
    } cases[] = {
        {new CDrawRect, "CDrawRect", 0},
        {new CDrawTempTexts, "CDrawTempTexts", 0},
        {new CKDrawRect, "CKDrawRect", 0},
        {new CGuideLine, "CGuideLine", 1},
        {new CRecogObj, "CRecogObj", 1},
        {new CDrawObj, "CDrawObj", 1},
    };
    // Each object gets an archive of its own, so its class description stands at the very start of
    // the data, where startsWith looks for it.
    for (Case& c : cases) {
        FakeDoc doc;
        QByteArray data;
        {
            CArchive ar(&data, CArchive::store);
            SetArchiveDocument(ar, &doc);
            ar.WriteObject(c.obj);
        }
        Bytes head;
        // The tag is the 16-bit marker 0xFFFF, the schema, the length of the name and the name
        // without a terminator.
        head.u16(0xFFFF).u16(unsigned(c.schema)).u16(unsigned(c.name.size())).raw(c.name);
        EXPECT_TRUE(data.startsWith(head.b)) << c.name.constData();
        CArchive ar(&data, CArchive::load);
        SetArchiveDocument(ar, &doc);
        // With no class asked for, the name in the data alone decides what is created.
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
        // 32 letters fill the name field completely, so the reader would find no end of the string
        // inside it.
        v.face = QByteArray(32, 'A');
        return baseRecord(v, 2.038) + textPart(TextValues(), 2.038);
    };
    // One value is changed in an otherwise good record of full length, so a refusal can come from
    // that value and not from missing bytes.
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
    // The cases go past one limit at a time, at both ends where a field has two. The short record
    // loses 3 bytes from the date format, its last field, so there the reader meets the end of the
    // data inside a string.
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
        ExpectRefused(RUNTIME_CLASS(CDrawRect), c.bytes);
    }

    // A text record that names another kind.
    QByteArray kind = baseRecord(BaseValues(), 2.038);
    // Same layout as textPart at 2.038, but with 2 in the kind word, the number that shape records
    // carry.
    kind += Bytes().u16(2).i32(0).i32(0).i32(0).i32(0).str("yyyy").b;
    CDrawRect obj;
    QByteArray data = kind;
    CArchive ar(&data, CArchive::load);
    EXPECT_THROW(obj.Serialize(ar), CArchiveException);
}

TEST_F(Records, UnsoundGridCountsAreRefusedBeforeReading)
{
    // The counts decide how much is allocated and read, so they are tested against the range and
    // against the bytes left. 2000 by 2000 promises 1999 + 1999 = 3998 lines, or 15992 bytes,
    // while 4 bytes follow.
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
        // After a refusal the object has neither counts nor lines, so no count is left that points
        // at lines which were not read.
        EXPECT_EQ(obj.m_nRows, 0);
        EXPECT_TRUE(obj.m_rowLines.empty());
    }
    Bytes nan;
    // A position that is not a number would make every later comparison with it false, so the
    // guide line refuses it on reading.
    nan.i32(0).f64(std::nan(""));
    CGuideLine g;
    QByteArray data = nan.b;
    CArchive ar(&data, CArchive::load);
    EXPECT_THROW(g.Serialize(ar), CArchiveException);
}

// --- shape records ---

namespace {
// One set of values for a shape record, used for every shape kind. The slopes do not fit the
// corners, whose sides run parallel to the axes; the checks thus show that stored values are kept
// as read and not worked out again.
struct ShapeValues {
    int kind = 2, shape = shapeStar;
    // Whole numbers, while the corners have their middle at (200.5, 100.25).
    int centreX = 200, centreY = 100;
    int cornerX = 30, cornerY = 20;
    double height = 100.0, width = 200.5, radius = 50.125;
    CDPoint corners[4] = {{300.5, 50.25}, {100.5, 50.25}, {100.5, 150.25}, {300.5, 150.25}};
    double slope[4] = {0.5, -2, 0.5, -2};
    // Both points have fractions, but reading treats them differently: the rotation handle loses
    // them and the rounding handle keeps them.
    CDPoint rotation{250.7, 100.2}, rounding{285.5, 135.25};
    int starNum = 7;
    int penStyle = 0, penWidth = 3, penWidthY = 0;
    DWORD penColor = RGB(255, 0, 0);
    int brushStyle = BS_HATCHED;
    DWORD brushColor = RGB(0, 255, 0);
    int hatch = HS_BDIAGONAL;
    int lineStyle = 1;
    int showOutline = 1, dash = 0, dashLength = 12, dashGap = 4;
};

// The shape part follows directly on the base part, and as there the order of the calls is the
// format.
QByteArray shapePart(const ShapeValues& s, double version)
{
    Bytes r;
    // The centre has just 16 unsigned bits for each coordinate, so a negative one wraps around:
    // -50 is stored as 65486.
    r.u16(s.kind).u16(s.shape).u16(s.centreX).u16(s.centreY).i32(s.cornerX).i32(s.cornerY);
    r.f64(s.height).f64(s.width).f64(s.radius);
    for (const CDPoint& p : s.corners)
        r.f64(p.x).f64(p.y);
    for (double m : s.slope)
        r.f64(m);
    r.f64(s.rotation.x).f64(s.rotation.y).f64(s.rounding.x).f64(s.rounding.y);
    r.i32(s.starNum);
    // The pen width takes two numbers, x and y, as in the Windows LOGPEN.
    r.i32(s.penStyle).i32(s.penWidth).i32(s.penWidthY).i32(s.penColor);
    r.i32(s.brushStyle).i32(s.brushColor).i32(s.hatch);
    if (version >= 2.0)
        r.i32(s.lineStyle);
    if (version >= 2.01)
        r.i32(s.showOutline).i32(s.dash).i32(s.dashLength).i32(s.dashGap);
    return r.b;
}

// What reading a shape part of that version gives.
ShapeValues expectedShape(ShapeValues s, double version)
{
    // Cut towards zero: (250.7, 100.2) becomes (250, 100). The written record then holds the whole
    // numbers.
    s.rotation = CDPoint(std::trunc(s.rotation.x), std::trunc(s.rotation.y));
    if (s.brushStyle == BS_SOLID)
        s.hatch = -1;
    // Has to come before the next step, which derives the dash flag from the line style. At 1.0
    // the style becomes 0 and the dash is off; at 2.0 the stored 1 turns it on.
    if (version < 2.0)
        s.lineStyle = 0;
    if (version < 2.01) {
        // Older records have no outline flag, so a pen width above 0 stands for it: width 3 gives
        // an outline, width 0 none.
        s.showOutline = s.penWidth > 0;
        s.dash = s.lineStyle == 1;
        s.dashLength = 10;
        s.dashGap = 3;
    }
    return s;
}

// Pen style and the second pen width are not compared here. The tests that compare the written
// bytes cover them.
void expectShape(const CKDrawRect& o, const ShapeValues& s)
{
    EXPECT_EQ(o.m_nKind, kindShape);
    EXPECT_EQ(o.m_nShape, s.shape);
    EXPECT_EQ(o.m_ptCenter, CDPoint(s.centreX, s.centreY));
    EXPECT_EQ(o.m_sizeCorner, CSize(s.cornerX, s.cornerY));
    // Exact equality is right for these doubles, as their 64 bits are stored and read without any
    // calculation.
    EXPECT_EQ(o.m_dHeight, s.height);
    EXPECT_EQ(o.m_dWidth, s.width);
    EXPECT_EQ(o.m_dRotateRadius, s.radius);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(o.m_ptCorner[k], s.corners[k]) << k;
        EXPECT_EQ(o.m_dSlope[k], s.slope[k]) << k;
    }
    EXPECT_EQ(o.m_ptRotation, s.rotation);
    EXPECT_EQ(o.m_ptRounding, s.rounding);
    EXPECT_EQ(o.m_nStarNum, s.starNum);
    EXPECT_EQ(o.m_logpen.lopnWidth.x, s.penWidth);
    EXPECT_EQ(o.m_logpen.lopnColor, s.penColor);
    EXPECT_EQ(o.m_logbrush.lbStyle, UINT(s.brushStyle));
    EXPECT_EQ(o.m_logbrush.lbColor, s.brushColor);
    EXPECT_EQ(o.m_logbrush.lbHatch, s.hatch);
    EXPECT_EQ(o.m_nLineStyle, s.lineStyle);
    EXPECT_EQ(o.m_bShowOutline, s.showOutline);
    EXPECT_EQ(o.m_bDash, s.dash);
    EXPECT_EQ(o.m_nDashLength, s.dashLength);
    EXPECT_EQ(o.m_nDashGap, s.dashGap);
}
} // namespace

TEST_F(Records, ShapeRecordOfEveryKindAtEveryVersion)
{
    // Relies on the shape constants being consecutive. A new shape after shapeHeart needs the end
    // of the loop moved, and the unknown shape in the refusal test as well.
    for (int kind = shapeLine; kind <= shapeHeart; ++kind) {
        // The shape part changes at 2.0 and 2.01 alone, so one version before, one at each step
        // and the current one are enough.
        for (double version : {1.0, 2.0, 2.01, 2.038}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " version " << version);
            ShapeValues s;
            s.shape = kind;
            CKDrawRect obj;
            load(obj, baseRecord(BaseValues(), version) + shapePart(s, version), version);
            const BaseValues base = expectedBase(version);
            expectBase(obj, base, "read");
            const ShapeValues expect = expectedShape(s, version);
            expectShape(obj, expect);
            const QByteArray written = store(obj);
            // Both parts are brought to the current version, so an old shape gains the line style,
            // outline and dash fields with the values derived for it.
            EXPECT_EQ(written, baseRecord(base, 2.038) + shapePart(expect, 2.038));
            CKDrawRect again;
            load(again, written, 2.038);
            expectShape(again, expect);
        }
    }
}

TEST_F(Records, ShapeRecordDerivedValues)
{
    // Version 2.0, dashed line style, no pen width: dashed without outline.
    ShapeValues s;
    s.lineStyle = 1;
    s.penWidth = 0;
    CKDrawRect old;
    // Line style 1 and pen width 0 are looked at separately, so a record can ask for dashes and
    // still show no outline. Dash length and gap are not stored at 2.0 and get the fixed values 10
    // and 3.
    load(old, baseRecord(BaseValues(), 2.0) + shapePart(s, 2.0), 2.0);
    EXPECT_TRUE(old.m_bDash);
    EXPECT_FALSE(old.m_bShowOutline);
    EXPECT_EQ(old.m_nDashLength, 10);
    EXPECT_EQ(old.m_nDashGap, 3);

    // A solid brush has no hatch, whatever was stored.
    ShapeValues solid;
    solid.brushStyle = BS_SOLID;
    solid.hatch = 4;
    CKDrawRect filled;
    load(filled, baseRecord(BaseValues(), 2.038) + shapePart(solid, 2.038), 2.038);
    EXPECT_EQ(filled.m_logbrush.lbHatch, -1);

    // A centre left of the image comes back from the corners, not near 65535.
    ShapeValues left;
    // The middle of these corners is ((-10 - 90) / 2, (20 + 40) / 2) = (-50, 30), which tells the
    // reader that the stored 65486 means -50.
    left.corners[0] = {-10, 20};
    left.corners[1] = {-90, 20};
    left.corners[2] = {-90, 40};
    left.corners[3] = {-10, 40};
    left.centreX = 0x10000 - 50;  // -50 as the record's unsigned 16 bits
    left.centreY = 30;
    CKDrawRect off;
    load(off, baseRecord(BaseValues(), 2.038) + shapePart(left, 2.038), 2.038);
    EXPECT_EQ(off.m_ptCenter, CDPoint(-50, 30));
    // Writing wraps -50 to 65486 again, so the record keeps its bytes although the object held a
    // negative centre.
    EXPECT_EQ(store(off), baseRecord(expectedBase(2.038), 2.038) + shapePart(expectedShape(left, 2.038), 2.038));
}

TEST_F(Records, UnsoundShapeRecordsAreRefused)
{
    // As with the text records, one value differs from a good record, so each refusal can be
    // traced to that value.
    const auto with = [](auto change) {
        ShapeValues s;
        change(s);
        return baseRecord(BaseValues(), 2.038) + shapePart(s, 2.038);
    };
    // A value can pass one limit and fail another. With corner 1 at x -200000 the point itself is
    // within the coordinate range of 10 000 000, but the side to x 300.5 is 200300.5 long, more
    // than the 100 000 allowed. The short record loses half of its last number, the dash gap.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"another kind", with([](ShapeValues& s) { s.kind = 0; })},
        {"unknown shape", with([](ShapeValues& s) { s.shape = 8; })},
        {"no star points", with([](ShapeValues& s) { s.starNum = 0; })},
        {"negative star points", with([](ShapeValues& s) { s.starNum = -5; })},
        {"too many star points", with([](ShapeValues& s) { s.starNum = 100000; })},
        {"dash length 0", with([](ShapeValues& s) { s.dashLength = 0; })},
        {"negative dash gap", with([](ShapeValues& s) { s.dashGap = -1; })},
        {"negative corner size", with([](ShapeValues& s) { s.cornerY = -1; })},
        {"huge corner size", with([](ShapeValues& s) { s.cornerX = 200000; })},
        {"width not a number", with([](ShapeValues& s) { s.width = std::nan(""); })},
        {"height infinite", with([](ShapeValues& s) { s.height = INFINITY; })},
        {"negative width", with([](ShapeValues& s) { s.width = -1; })},
        {"width beyond the limits", with([](ShapeValues& s) { s.width = 1e12; })},
        {"corner far away", with([](ShapeValues& s) { s.corners[2].x = -1e9; })},
        {"sides beyond the limits", with([](ShapeValues& s) { s.corners[1].x = -200000; })},
        {"slope not a number", with([](ShapeValues& s) { s.slope[1] = std::nan(""); })},
        {"rotation handle infinite", with([](ShapeValues& s) { s.rotation.y = -INFINITY; })},
        {"brush style", with([](ShapeValues& s) { s.brushStyle = 3; })},
        {"hatch style", with([](ShapeValues& s) { s.hatch = 6; })},
        {"pen width", with([](ShapeValues& s) { s.penWidth = -2; })},
        {"short record", with([](ShapeValues&) {}).chopped(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes through the class tag, so the exception must also get out of ReadObject and not
        // just out of the shape's own Serialize.
        ExpectRefused(RUNTIME_CLASS(CKDrawRect), c.bytes);
    }
}
