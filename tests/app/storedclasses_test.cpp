// What a record writes its reader keeps: every class that documents, table
// files and the clipboard store, made with fractional and odd values as the
// program's own operations leave them, is stored, read back into a fresh
// object and stored again, and the two records agree byte for byte.
#include <QSet>
#include <functional>
#include "app/storedclasses.h"
#include "components/grid/spreadsheet.h"
#include "docfiletest.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "objects/drawtemptexts.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "objects/imagelib.h"
#include "objects/kdrawimg.h"
#include "objects/kdrawrect.h"
#include "objects/numtext.h"
#include "objects/recogobj.h"
#include "objects/wstringcoll.h"
#include "platform/archive.h"
#include "table/table.h"
#include "tests/common/dibtest.h"
#include "tests/common/tableobject.h"

namespace {

// Each case builds one object, stores it through an archive into a byte array, loads those bytes
// into a second object and stores that one too; the test then compares the two arrays. The
// fixture's document, with a table installed by SetUp, is given to both the storing and the
// loading archive. The helpers fill objects with uneven values, so that a value written but read
// back wrongly changes the second array. At the end the classes met in the cases are held against
// the list from StoredClasses().
class StoredClassesTest : public DocFileTest {
protected:
    void SetUp() override
    {
        DocFileTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no case is tried without
        // the image library or the table.
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        // The table object's columns are the table's.
        std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
        ASSERT_TRUE(table->NewTable(5, 4));
        // The unique_ptr frees the table if NewTable fails above; from here on it has let go, and
        // the document's raw pointer is what refers to the table.
        doc->m_pTable = table.release();
    }

    QByteArray Store(CObject& obj)
    {
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        // The document is attached before Serialize runs, here as in Load, so both directions work
        // against the same document and the same table.
        SetArchiveDocument(ar, doc.get());
        obj.Serialize(ar);
        // The archive is still open when the array is returned, so whatever it may hold back has
        // to reach the array first.
        ar.Flush();
        return bytes;
    }
    // Empty when the bytes read; else why not.
    std::string Load(CObject& obj, const QByteArray& bytes)
    {
        // The archive wants a pointer it could write through. The copy leaves the caller's bytes
        // untouched, which matters because they are compared with the second record afterwards.
        QByteArray in = bytes;
        try {
            CArchive ar(&in, CArchive::load);
            SetArchiveDocument(ar, doc.get());
            obj.Serialize(ar);
            if (ar.Remaining() != 0)
                return std::to_string(ar.Remaining()) + " bytes left unread";
        } catch (const CArchiveException& e) {
            // The cause is given as a number so that the assertion's message tells one refusal
            // from another. An exception of another type is not caught here and goes on to the
            // test runner.
            return "refused (cause " + std::to_string(int(e.m_cause)) + ")";
        }
        return std::string();
    }
};

// Where two records part: the first byte that differs, and the bytes from
// a little before it.
std::string Parting(const QByteArray& a, const QByteArray& b)
{
    // If one record is merely the beginning of the other, the loop stops at the shorter length,
    // which is then the first byte that only the longer one has.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Up to eight equal bytes lead the dump: a difference at byte 20 shows bytes 12 to 35, and one
    // at byte 3 starts at 0 instead of -5. Near the end mid() returns fewer than 24 bytes.
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    return "from byte " + std::to_string(at) + " of " + std::to_string(a.size()) + ": written " +
           a.mid(from, 24).toHex(' ').toStdString() + ", then " + b.mid(from, 24).toHex(' ').toStdString();
}

LOGFONT Font(const char16_t* face, int height, int weight, bool italic)
{
    // The braces zero every member that is not set below, so no stray memory gets into a font that
    // is stored.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_ROMAN;
    SetFaceName(lf, QString::fromUtf16(face));
    return lf;
}

// The base's fields at odd values.
void OddBase(CDrawObj* o)
{
    // Neighbouring numbers differ, so a reader that exchanges two of them is noticed: m_nLine 3
    // and m_nCharDis 1 would come out of the second store as 1 and 3.
    o->m_nHor = 2;
    o->m_nVer = 0;
    o->m_nColumn = 7;
    // Three different channels make a changed byte order visible; as a COLORREF this is
    // 0x007FFE01, red in the lowest byte.
    o->m_color = RGB(1, 254, 127);
    o->m_bTrans = TRUE;
    o->m_bHoriz = TRUE;
    o->m_nLine = 3;
    o->m_nCharDis = 1;
    o->m_nLineDis = 9;
    o->m_nFieldNo = 17;
    o->m_strSpare = QStringLiteral("予備 x");
    o->m_nRoundMode = 2;
    o->m_nDecimals = 3;
    o->m_bReplace = TRUE;
    o->m_logfont = Font(u"ＭＳ Ｐ明朝", 37, 700, true);
    o->m_bKeepAspect = TRUE;
}

// The caller owns the object returned; it is not added to the document.
CDrawRect* Text(CLayboardDoc* doc, const CRect& r, const char16_t* text, const std::function<void(CDrawRect*)>& change)
{
    auto* t = new CDrawRect(r, doc);
    OddBase(t);
    t->m_text = WString(text);
    t->m_nCurrency = ckYen;
    t->m_bThousands = TRUE;
    t->m_bCurrency = TRUE;
    t->m_strDateFormat = QStringLiteral("ggge年M月d日");
    // Runs after the common values so that a case can override them: "number" puts 2 decimals over
    // the 3 of OddBase. It also has to come before the layout is computed, which must see the
    // final fields.
    change(t);
    // As after every change the program makes.
    t->RecalcLayout();
    return t;
}

// Unlike Text, this leaves the base fields as the constructor set them; only the shape's own
// values are made odd.
CKDrawRect* Shape(CLayboardDoc* doc, const CRect& r, int kind, const std::function<void(CKDrawRect*)>& change)
{
    auto* s = new CKDrawRect(r, doc);
    s->SetShape(kind);
    s->m_nStarNum = 7;
    // A LOGPEN keeps its width in the x of a POINT; the y is not used.
    s->m_logpen.lopnWidth.x = 3;
    s->m_logpen.lopnColor = RGB(200, 10, 20);
    s->m_logbrush = LOGBRUSH{BS_HATCHED, RGB(5, 6, 7), HS_DIAGCROSS};
    s->m_nLineStyle = 1;
    s->m_bDash = TRUE;
    s->m_nDashLength = 13;
    s->m_nDashGap = 5;
    // Comes last because the cases turn, drag and resize here, and those operations need the kind
    // of shape and the pen already in place.
    change(s);
    return s;
}

// The caller owns the handle and frees it after SetDib. The colour rises with x and y, so shifted
// rows or columns change the bytes: pixel (0,0) starts from 0x102030, (1,0) from 0x102B3D and
// (0,1) from 0x172335.
HGLOBAL OddDib(int w, int h)
{
    return dibtest::MakeDib24(w, h, [](int x, int y) { return dibtest::Rgb(0x102030 + x * 0x0B0D + y * 0x070305); },
                              3937, 2835);
}

// Holds functions instead of objects because an object needs the fixture's document, which is
// known only inside the test. What either function returns belongs to the caller.
struct Case {
    const char* what;
    std::function<CObject*(CLayboardDoc*)> make;
    // The object the record is read into; the class's own when not given.
    std::function<CObject*(CLayboardDoc*)> fresh = {};
};

std::vector<Case> Cases()
{
    const auto shape = [](const char* what, CRect r, int kind, std::function<void(CKDrawRect*)> change) {
        // Everything is captured by value: the Case outlives this call, and a reference to the
        // rectangle or to the change would dangle by the time the test calls make.
        return Case{what, [=](CLayboardDoc* d) { return Shape(d, r, kind, change); }};
    };
    const auto text = [](const char* what, CRect r, const char16_t* t, std::function<void(CDrawRect*)> change) {
        return Case{what, [=](CLayboardDoc* d) { return Text(d, r, t, change); }};
    };
    std::vector<Case> cases = {
        {"base object drawn up-left", [](CLayboardDoc* d) {
             // Left lies beyond right and top beyond bottom, a width of -213 and a height of -298,
             // so the corners have to come back in the order they were given.
             auto* o = new CDrawObj(CRect(-37, 1201, -250, 903), d);
             OddBase(o);
             // The character U+2000B takes two UTF-16 units, so these six characters are seven
             // units long; a length counted in characters would cut the text short.
             o->m_text = WString(u"A\r\n\U0002000Bｶﾅ");
             return o;
         }},
        {"table range", [](CLayboardDoc* d) {
             auto* o = new CRecogObj(CRect(11, 13, 1017, 777), d);
             OddBase(o);
             return o;
         }},
        text("fixed text", CRect(150, 151, 553, 250), u"文字 text\r\n２行目", [](CDrawRect*) {}),
        text("text drawn up-left", CRect(553, 250, 151, 153), u"左上へ", [](CDrawRect*) {}),
        text("automatic size", CRect(100, 100, 333, 161), u"自動サイズ\r\nの文字", [](CDrawRect* t) {
            t->m_bAutoSize = TRUE;
            t->m_nLine = 2;
        }),
        text("same spacing", CRect(10, 10, 411, 61), u"均等割付", [](CDrawRect* t) { t->m_bSame = TRUE; }),
        text("number", CRect(10, 70, 301, 111), u"-1234567.891", [](CDrawRect* t) {
            t->m_nDecimals = 2;
            t->m_nRoundMode = 1;
        }),
        text("date", CRect(10, 120, 301, 171), u"", [](CDrawRect* t) { t->m_bAutoDateView = TRUE; }),
        text("calculated", CRect(10, 180, 301, 221), u"7.125", [](CDrawRect* t) {
            t->m_strExpression = QStringLiteral("n17*3");
            // Moves the object's own number off the 17 of OddBase, which is the number that stands
            // in its expression.
            t->m_nFieldNo = 18;
        }),
        {"barcode", [](CLayboardDoc* d) {
             auto* b = new CDrawBarcode(CRect(320, 380, 561, 483), d);
             OddBase(b);
             b->m_nType = barcodeNw7;
             b->m_strData = QStringLiteral("A12345B");
             b->m_nStartChar = 1;
             b->m_nStopChar = 3;
             b->m_strTopComment = QStringLiteral("上の注記");
             b->m_strBottomComment = QStringLiteral("下 ｶﾅ");
             b->m_bTopComment = TRUE;
             b->m_nFrame = 3;
             // Side, top and bottom margins are three different numbers, so that none can stand in
             // for another unnoticed.
             b->m_nSideMargin = 7;
             b->m_nTopMargin = 11;
             b->m_nBottomMargin = 13;
             b->m_nBarHeight = 61;
             b->m_nLineWidth = 3;
             return b;
         }},
        {"picture", [](CLayboardDoc* d) {
             auto* p = new CKDrawImg(CRect(150, 500, 301, 603), d);
             OddBase(p);
             // A row of 151 pixels is 453 bytes, padded to 456 in a DIB, so the row length cannot
             // be taken as width times three.
             HGLOBAL dib = OddDib(151, 103);
             p->m_image.SetDib(dib);
             GlobalFree(dib);
             p->m_nClipShape = clipStar;
             p->m_nStarPoints = 9;
             p->m_crTransparent = RGB(250, 251, 252);
             // The opposite of the m_bKeepAspect set by OddBase, so the two flags cannot be
             // exchanged unnoticed.
             p->m_bKeepPictureAspect = FALSE;
             return p;
         }},
        {"picture object without a picture", [](CLayboardDoc* d) { return new CKDrawImg(CRect(1, 2, 31, 43), d); }},
        {"table object", [](CLayboardDoc* d) {
             CDrawBook* b = MakeTableObject(CRect(320, 500, 561, 701), d, 3, 80.3333, 4);
             b->m_nRuleWidth = 3;
             b->m_crRule = RGB(9, 8, 7);
             b->m_dColSpacing = 1.125;
             // Neither 0.1 nor 33.3 has an exact binary form, whereas 1.125 has; a reader that
             // rounded them further would write other bytes.
             b->m_dRowSpacing = 0.1;
             b->m_dRowHeight = 33.3;
             // Columns 1 and 2 get values of their own, so the columns must come back in order.
             // The indexes need the table object to have at least three columns.
             b->m_columns[1].dWidth = 1.0 / 3;
             b->m_columns[2].logfont = Font(u"ＭＳ ゴシック", 15, 400, false);
             b->m_columns[2].nCurrency = ckDollar;
             b->m_columns[2].bCurrency = TRUE;
             return b;
         }},
        {"bulk-text grid", [](CLayboardDoc* d) {
             auto* g = new CDrawTempTexts(CRect(10, 10, 311, 213), d);
             g->m_nRows = 3;
             g->m_nCols = 4;
             // The last value is 4294967286 unsigned and -10 as a signed 32-bit number, so all 32
             // bits have to survive.
             g->m_colLines = {75, 151, 0xFFFFFFF6};
             g->m_rowLines = {67, 135};
             return g;
         }},
        {"vertical guide", [](CLayboardDoc* d) {
             return new CGuideLine(TRUE, 123.456789, d);
         }},
        {"horizontal guide above the picture", [](CLayboardDoc* d) {
             // Negative and fractional at once: cut to a whole number, -0.5 would become 0.
             return new CGuideLine(FALSE, -0.5, d);
         }},
        {"text array", [](CLayboardDoc*) {
             auto* a = new CWStringArray;
             // The empty string comes first, so a length of zero must not end the reading, and the
             // blanks around the last text must stay.
             for (const char16_t* s : {u"", u"定型文", u"\U0002000B\r\nｶﾅ", u" x "})
                 a->Add(WString(s));
             return a;
         }},
        {"text list", [](CLayboardDoc*) {
             auto* l = new CWStringList;
             for (const char16_t* s : {u"履歴1", u"", u"東京都 1-2-3"})
                 l->AddTail(WString(s));
             return l;
         }},
        {"background picture of odd width", [](CLayboardDoc*) {
             auto* img = new CImage;
             // A row of 37 pixels is 111 bytes and is padded to 112.
             HGLOBAL dib = OddDib(37, 11);
             img->SetDib(dib);
             GlobalFree(dib);
             return img;
         }},
        {"table data", [](CLayboardDoc* d) {
             CTable* t = CTable::CreateDetached(d).release();
             t->NewTable(4, 3);
             for (int r = 0; r < 4; ++r)
                 for (int c = 0; c < 3; ++c)
                     t->SetCellText(r, c, QStringLiteral("%1,%2 \"項目\"\r\n").arg(r).arg(c));
             // One cell amid filled ones is emptied, so the reader must not move the later cells
             // up.
             t->SetCellText(2, 1, QString());
             t->SetRowCheck(1, FALSE);
             t->SetRowCheck(3, FALSE);
             t->m_nCurRow = 2;
             t->m_dMarginLeft = 12.7;
             t->m_dMarginRight = 1.0 / 3;
             t->m_dMarginTop = 0.1;
             t->m_dMarginBottom = 25.4;
             t->m_nPaperSize = 9;
             t->m_nOrientation = 2;
             t->m_nPageOrder = 1;
             t->m_bPrintGrid = TRUE;
             t->m_bPrintHeaderColor = TRUE;
             t->m_colBreaks = {2};
             t->m_rowBreaks = {1, 3};
             // These are grid indexes, which count the headers: column 2 is the table's column 0,
             // after the row header and the check column, and row 3 is the table's row 2.
             t->GetGrid()->SetColWidthByHand(2, 13.3333333);
             t->GetGrid()->SetRowHeightByHand(3, 17.25);
             return t;
         },
         [](CLayboardDoc* d) { return CTable::CreateDetached(d).release(); }},
    };
    // Every kind of shape with an odd width and height: its centre lies
    // between pixels.
    for (int kind = shapeLine; kind <= shapeHeart; ++kind)
        cases.push_back(shape("shape of every kind", CRect(150, 380, 301, 483), kind, [](CKDrawRect*) {}));
    const std::vector<Case> shapes = {
        shape("star turned by its handle", CRect(150, 380, 301, 485), shapeStar,
              [](CKDrawRect* s) { s->RotateToPoint(CDPoint(263, 461), nullptr); }),
        shape("turned by degrees", CRect(151, 381, 300, 484), shapeRoundRect, [](CKDrawRect* s) { s->RotateBy(33); }),
        shape("turned, then a corner dragged", CRect(150, 380, 301, 483), shapeEllipse, [](CKDrawRect* s) {
            s->SetAngle(0.3);
            s->MoveCornerHandle(5, CPoint(331, 517), nullptr, FALSE);
        }),
        shape("turned, then made higher", CRect(150, 380, 301, 483), shapeStar, [](CKDrawRect* s) {
            s->RotateBy(-71);
            // Keeps the width and raises the height from 103 to 211 while the shape is already
            // turned; turning it afterwards would be a different case.
            s->SetBounds(150, 380, s->GetWidth(), 211, FALSE);
        }),
        shape("turned, made higher and turned again", CRect(150, 380, 301, 483), shapeDiamond, [](CKDrawRect* s) {
            s->RotateBy(-71);
            s->SetBounds(150, 380, s->GetWidth(), 212, FALSE);
            s->RotateBy(29);
        }),
        shape("turned, then moved", CRect(150, 380, 301, 483), shapeHeart, [](CKDrawRect* s) {
            s->RotateBy(147);
            // A copy is shifted, 3 to the left and 7 down, and handed over, so the position
            // changes through MoveTo and not behind its back.
            CRect r = s->m_position;
            r.OffsetRect(-3, 7);
            s->MoveTo(r, nullptr, CPoint(), FALSE);
        }),
        shape("left of and above the picture", CRect(-91, -43, -10, -2), shapeDiamond,
              [](CKDrawRect* s) { s->RotateBy(10); }),
        shape("rounded corner moved", CRect(150, 380, 301, 483), shapeRoundRect,
              [](CKDrawRect* s) { s->MoveRoundingHandle(11, CPoint(281, 463), nullptr); }),
    };
    cases.insert(cases.end(), shapes.begin(), shapes.end());
    return cases;
}

} // namespace

TEST_F(StoredClassesTest, EveryClassReadsBackAsWritten)
{
    // The address is enough as a key, since a class has a single CRuntimeClass object.
    QSet<const CRuntimeClass*> covered;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CObject> obj(c.make(doc.get()));
        covered.insert(obj->GetRuntimeClass());
        const QByteArray written = Store(*obj);
        // Only the table brings its own way to make a fresh object, because CreateDetached wants
        // the document; the others are made from their runtime class alone.
        std::unique_ptr<CObject> back(c.fresh ? c.fresh(doc.get()) : obj->GetRuntimeClass()->CreateObject());
        const std::string why = Load(*back, written);
        // Ends the whole test, because an object read halfway is not worth storing again; a mere
        // difference in bytes below lets the remaining cases run.
        ASSERT_EQ(why, std::string()) << "the record does not read";
        const QByteArray again = Store(*back);
        // Comparing inside EXPECT_TRUE keeps both records from being printed whole, and Parting is
        // evaluated only when they differ.
        EXPECT_TRUE(written == again) << "read back otherwise than written, " << Parting(written, again);
        // The record keeps a shape's centre in whole pixels: an unturned
        // shape comes back unturned, its handle level with its centre.
        if (auto* shape = dynamic_cast<CKDrawRect*>(obj.get()); shape && shape->GetAngle() == 0)
            EXPECT_EQ(static_cast<CKDrawRect*>(back.get())->GetAngle(), 0.0);
    }
    // The table holds every class that is stored by name.
    for (const CRuntimeClass* cls : StoredClasses())
        EXPECT_TRUE(covered.contains(cls)) << cls->m_lpszClassName << " has no case";
}
