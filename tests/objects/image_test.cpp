// The image object: placement keeping the aspect ratio, the clip figures and
// the transparent colour at known pixels, the placeholder, the picture dialog
// of a new object, and its record at the versions it is gated on.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QTemporaryDir>
#include "objects/imagelib.h"
#include "objects/kdrawimg.h"
#include "objfakes.h"
#include "platform/msgbox.h"
#include "recordbytes.h"
#include "tests/common/render.h"
#include "tests/common/dibtest.h"

namespace {
using namespace records;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Plays the user in the picture dialog. It keeps what the object offered and then fills in the
// prepared answer, so a test can check both directions of the exchange.
class DialogServices : public CObjectServices {
public:
    BOOL RunImageObjDialog(CImageObjDialogValues* v) override
    {
        // Copied before anything is overwritten, and before a cancel returns, so the object's own
        // values are on record either way.
        seen = *v;
        if (!confirm)
            return FALSE;
        v->strPath = path;
        v->nClipShape = clip;
        v->bTrans = trans;
        // The same number must come back through SetImageObjOpenPath, which shows that the object
        // passes the chosen filter on.
        v->nFilterIndex = 2;
        return TRUE;
    }
    void SetImageObjOpenPath(const QString& folder, int filter) override
    {
        lastFolder = folder;
        lastFilter = filter;
    }
    BOOL confirm = TRUE, trans = FALSE;
    int clip = clipEllipse;
    QString path, lastFolder;
    int lastFilter = 0;
    CImageObjDialogValues seen;
};

// Registers the dialog for the length of each test. The pointer refers to a fixture member, so
// TearDown must clear it before the fixture goes. The image library is loaded once for the whole
// suite.
class ImageObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR))); }
    void SetUp() override { SetObjectServices(&services); }
    void TearDown() override { SetObjectServices(nullptr); }
    // A picture of w x h pixels, colour by picture coordinates (top row 0).
    static void SetPicture(CKDrawImg& obj, int w, int h, const std::function<COLORREF(int, int)>& colour)
    {
        // MakeDib counts rows from the bottom, so the row is flipped: with h = 20 its row 0 asks
        // for picture row 19. The colour is turned round too, since a COLORREF has red in its
        // lowest byte and the DIB wants it highest; 0x0000FF becomes 0xFF0000.
        HGLOBAL dib = dibtest::MakeDib(w, h, 24, {}, [&](int x, int y) {
            const COLORREF c = colour(x, h - 1 - y);
            return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        });
        ASSERT_TRUE(obj.m_image.SetDib(dib));
        GlobalFree(dib);
    }
    // Blue stands for untouched background, so test pictures must not use it. The margin around an
    // object at 10 to 110 shows anything drawn outside it.
    static QImage DrawOnBlue(CKDrawImg& obj)
    {
        return Render(140, 140, [&](CDC& dc) {
            dc.FillSolidRect(CRect(0, 0, 140, 140), kBlue);
            obj.Draw(&dc, FALSE);
        });
    }
    ProfileScope profile;
    DialogServices services;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageObject, PlacementKeepsTheAspectRatioCentred)
{
    // The picture is fitted to the tighter side and centred on the other. 200 x 100 in a square of
    // 100 becomes 100 x 50, from 35 to 85. In the 50 x 200 box it is 25 high around 100, and the
    // half of 12.5 comes out as 12 each way: 88 to 112. A rectangle drawn backwards keeps its
    // swapped edges in the result.
    struct Case {
        CRect position;
        int w, h;
        BOOL keep;
        CRect dest;
    } cases[] = {
        // Drawn from the top-left corner downward to the right.
        {{110, 110, 10, 10}, 200, 100, TRUE, {110, 85, 10, 35}},
        {{10, 10, 110, 110}, 200, 100, TRUE, {10, 35, 110, 85}},
        {{10, 10, 110, 110}, 200, 100, FALSE, {10, 10, 110, 110}},
        // Wide into tall, tall into wide.
        {{0, 0, 50, 200}, 100, 50, TRUE, {0, 88, 50, 112}},
        {{0, 0, 200, 50}, 50, 100, TRUE, {88, 0, 112, 50}},
        {{200, 50, 0, 0}, 50, 100, TRUE, {112, 50, 88, 0}},
    };
    for (const Case& c : cases) {
        CKDrawImg obj(c.position, nullptr);
        SetPicture(obj, c.w, c.h, [](int, int) { return kRed; });
        obj.m_bKeepPictureAspect = c.keep;
        // Called directly because nothing is drawn here. The picture and the aspect flag must be
        // set first, as both go into the result.
        obj.CalcDrawRects();
        EXPECT_EQ(obj.m_rcSource, CRect(0, 0, c.w, c.h));
        EXPECT_EQ(obj.m_rcDest, c.dest) << c.position.left << "," << c.position.top;
    }
}

TEST_F(ImageObject, PictureIsUprightWhicheverWayTheObjectWasDrawn)
{
    // Both rectangles cover the same pixels, so the same expectations hold for each. Following the
    // swapped edges blindly would mirror the picture and put red on the right.
    for (const CRect pos : {CRect(10, 10, 110, 110), CRect(110, 110, 10, 10)}) {
        CKDrawImg obj(pos, nullptr);
        // A new object starts with the placeholder shape, so a real shape must be chosen before
        // the picture shows.
        obj.m_nClipShape = clipNone;
        obj.m_bKeepPictureAspect = FALSE;
        // Red on the left, green at the top right.
        SetPicture(obj, 20, 20, [](int x, int y) { return x < 10 ? kRed : y < 10 ? kGreen : RGB(255, 255, 0); });
        const QImage img = DrawOnBlue(obj);
        // The 20 pixel picture is stretched five times: x = 20 falls on picture column 2, in the
        // red half, and (100, 20) on column 18, row 2, in the green quarter.
        EXPECT_EQ(At(img, 20, 60), kRed);
        EXPECT_EQ(At(img, 100, 20), kGreen);
        EXPECT_EQ(At(img, 100, 100), RGB(255, 255, 0));
        EXPECT_EQ(At(img, 5, 5), kBlue);
    }
}

TEST_F(ImageObject, EachClipShapeAtKnownPixels)
{
    // The points lie close to the outlines around the centre (60, 60) with reach 50. For the
    // diamond, (14, 60) is 46 away and inside, while (20, 20) adds up to 80. For the ellipse, (13,
    // 60) is 47 away, but (16, 16) is about 62. The heart's notch ends near y = 30, so (60, 22) is
    // still background.
    struct Case {
        int shape;
        std::vector<CPoint> inside, outside;
    } cases[] = {
        {clipNone, {{11, 11}, {108, 108}, {60, 60}}, {{5, 5}}},
        {clipDiamond, {{60, 60}, {14, 60}, {60, 14}}, {{20, 20}, {100, 100}, {20, 100}}},
        {clipEllipse, {{60, 60}, {13, 60}, {60, 107}}, {{16, 16}, {104, 104}}},
        // The notch a fifth of the height below the top, the tip at the bottom.
        {clipHeart, {{60, 60}, {35, 20}, {60, 105}}, {{60, 22}, {12, 105}, {108, 105}}},
        {clipStar, {{60, 60}, {60, 14}}, {{20, 20}, {100, 20}, {60, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Drawn from bottom right to top left, so the heart and the star also prove that the
        // outline isn't turned upside down with the rectangle.
        CKDrawImg obj(CRect(110, 110, 10, 10), nullptr);
        obj.m_nClipShape = c.shape;
        obj.m_bKeepPictureAspect = FALSE;
        SetPicture(obj, 10, 10, [](int, int) { return kRed; });
        const QImage img = DrawOnBlue(obj);
        for (CPoint p : c.inside)
            EXPECT_EQ(At(img, p.x, p.y), kRed) << p.x << "," << p.y;
        for (CPoint p : c.outside)
            EXPECT_EQ(At(img, p.x, p.y), kBlue) << p.x << "," << p.y;
    }
}

TEST_F(ImageObject, TransparentKeyLeavesTheBackgroundExactlyWhereTheKeyIs)
{
    // Picture and object are both 100 x 100, so each picture pixel lands on one device pixel. Any
    // stretching could blend neighbours and blur the exact comparison with the key.
    CKDrawImg obj(CRect(10, 10, 110, 110), nullptr);
    obj.m_nClipShape = clipNone;
    obj.m_bKeepPictureAspect = FALSE;
    obj.m_bTrans = TRUE;
    obj.m_crTransparent = kGreen;
    // Checkers of 10 x 10 pixels: the key and a colour one unit away from it.
    SetPicture(obj, 100, 100, [](int x, int y) { return ((x / 10 + y / 10) % 2) ? kGreen : RGB(0, 254, 0); });
    const QImage img = DrawOnBlue(obj);
    // A step of 3 shares no factor with the cell size of 10, so the samples fall on every column
    // and row offset within a cell, borders included.
    for (int y = 10; y < 110; y += 3)
        for (int x = 10; x < 110; x += 3) {
            const bool key = (((x - 10) / 10 + (y - 10) / 10) % 2) != 0;
            ASSERT_EQ(At(img, x, y), key ? kBlue : RGB(0, 254, 0)) << x << "," << y;
        }
    obj.m_bTrans = FALSE;
    // (25, 15) lies in cell (1, 0), which is a key cell; with the flag off its green must be
    // painted like any other colour.
    EXPECT_EQ(At(DrawOnBlue(obj), 25, 15), kGreen);
}

TEST_F(ImageObject, NewObjectShowsThePlaceholderSmallOrEmptyDrawsNothing)
{
    for (const CRect pos : {CRect(10, 10, 110, 110), CRect(110, 110, 10, 10)}) {
        CKDrawImg obj(pos, nullptr);
        EXPECT_EQ(obj.m_nClipShape, clipNoPicture);
        const QImage img = DrawOnBlue(obj);
        // Points just inside two opposite corners, so the placeholder has to fill the rectangle
        // whichever way it was drawn.
        EXPECT_NE(At(img, 11, 11), kBlue);
        EXPECT_NE(At(img, 108, 108), kBlue);
        EXPECT_EQ(At(img, 112, 112), kBlue);
    }
    // Only 2 units wide: too small to draw, even with a picture and a shape set.
    CKDrawImg thin(CRect(10, 10, 12, 110), nullptr);
    thin.m_nClipShape = clipNone;
    SetPicture(thin, 4, 4, [](int, int) { return kRed; });
    EXPECT_EQ(At(DrawOnBlue(thin), 10, 50), kBlue);
    // The placeholder belongs to the clipNoPicture shape, not to a missing picture. With another
    // shape and no picture there is nothing to paint.
    CKDrawImg empty(CRect(10, 10, 110, 110), nullptr);
    empty.m_nClipShape = clipNone;
    EXPECT_EQ(At(DrawOnBlue(empty), 50, 50), kBlue);
}

TEST_F(ImageObject, ChosenBmpStaysBmpAndCancelRemovesTheNewObject)
{
    const QString bmp = dir.filePath(QStringLiteral("pic.bmp"));
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(bmp));
    FakeView view;
    FakeDoc doc;
    doc.view = &view;
    // On the heap, since a new object whose dialog fails deletes itself.
    auto* obj = new CKDrawImg(CRect(0, 0, 100, 100), &doc);
    doc.AddObject(obj);
    services.path = bmp;
    obj->OnEditProperties();
    // These are the values offered before the answer was filled in: no picture and hence no
    // preview.
    EXPECT_EQ(services.seen.nClipShape, clipNoPicture);
    EXPECT_EQ(services.seen.hPreviewDib, nullptr);
    EXPECT_EQ(doc.created, std::vector<CDrawObj*>{obj});
    EXPECT_EQ(obj->m_nClipShape, clipEllipse);
    EXPECT_EQ(obj->m_image.GetWidth(), 30);
    EXPECT_EQ(obj->m_image.GetType(), imageBmp);
    EXPECT_EQ(services.lastFolder, dir.path() + u'/');
    EXPECT_EQ(services.lastFilter, 2);
    EXPECT_TRUE(doc.modified);
    // The record ends with the picture: type 0 and the bytes of a BMP file,
    // so the red stays exactly red.
    const QByteArray rec = store(*obj);
    // The search runs from the end, because the picture is the last part of the record. The 8
    // bytes before it are the type and the byte count, and the count must reach exactly to the
    // end.
    const qsizetype at = rec.lastIndexOf(QByteArray("BM"));
    ASSERT_GT(at, 8);
    EXPECT_EQ(rec.mid(at - 8, 8), Bytes().i32(imageBmp).i32(rec.size() - at).b);

    // Confirming again with another file keeps the creation recorded once.
    obj->OnEditProperties();
    EXPECT_EQ(doc.created.size(), 1u);

    // Cancel and an unreadable file both leave no new object and no undo entry.
    std::vector<QString> messages;
    // Answers message boxes at once and keeps their texts, so a failed read doesn't stop the test
    // at a window.
    SetMessageBoxHook([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    // The first pass cancels; the second confirms a file that doesn't exist. The object is
    // selected each time, so the view has to let go of it too. Afterwards its pointer is only
    // compared, as the object is gone.
    for (BOOL confirm : {FALSE, TRUE}) {
        auto* dropped = new CKDrawImg(CRect(0, 0, 100, 100), &doc);
        doc.AddObject(dropped);
        view.Select(dropped, TRUE);
        services.confirm = confirm;
        services.path = dir.filePath(QStringLiteral("missing.jpg"));
        dropped->OnEditProperties();
        EXPECT_EQ(doc.objects, std::vector<CDrawObj*>{obj});
        EXPECT_FALSE(view.IsSelected(dropped, FALSE));
        EXPECT_EQ(doc.created.size(), 1u);
    }
    // One message for two passes: cancelling is silent and only the failed read is reported.
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("ﾌｧｲﾙを読み込むことができません。")});
    // The hook holds a reference to the local list, so it must be removed before the test returns.
    SetMessageBoxHook(nullptr);
    delete obj;
}

namespace {
// The image's own part in record order: a 16-bit kind, then five 32-bit values. The picture is
// left out, since its form depends on the case, and callers append it.
QByteArray imagePart(int clip, int points, int trans, COLORREF key, int keep)
{
    Bytes r;
    r.u16(kindImage).i32(clip).i32(points).i32(trans).i32(key).i32(keep);
    return r.b;
}
} // namespace

TEST_F(ImageObject, RecordWithAnUnmodifiedJpegIsWrittenBackByteForByte)
{
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(10, 200, 30));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    // JPEG loses detail at each encoding, so a picture encoded afresh could hardly give the same
    // bytes. Equality at the end requires the object to write back the bytes it read.
    ASSERT_TRUE(pic.save(&buf, "JPG", 80));
    Bytes picture;
    picture.i32(imageJpeg).i32(jpeg.size()).raw(jpeg);
    const QByteArray fixture = baseRecord(BaseValues(), 2.038) + imagePart(clipStar, 7, 1, RGB(1, 2, 3), 0) + picture.b;
    CKDrawImg obj;
    load(obj, fixture, 2.038);
    expectBase(obj, BaseValues(), "read");
    EXPECT_EQ(obj.m_nClipShape, clipStar);
    EXPECT_EQ(obj.m_nStarPoints, 7);
    EXPECT_TRUE(obj.m_bTrans);
    EXPECT_EQ(obj.m_crTransparent, RGB(1, 2, 3));
    EXPECT_FALSE(obj.m_bKeepPictureAspect);
    EXPECT_EQ(obj.m_image.GetWidth(), 40);
    EXPECT_EQ(store(obj), fixture);
}

TEST_F(ImageObject, OldRecordsCarryAFileNameAndARawDib)
{
    HGLOBAL dib = dibtest::MakeDib(3, 2, 24, {}, [](int, int) { return 0xFF0000u; });
    // The count stored in the old record is the size of the memory block, and the bytes are copied
    // out before the block is freed.
    const qint64 n = qint64(GlobalSize(dib));
    const QByteArray raw(static_cast<const char*>(GlobalLock(dib)), n);
    GlobalUnlock(dib);
    GlobalFree(dib);
    for (double version : {0.9, 1.0}) {
        SCOPED_TRACE(version);
        Bytes old;
        // The old form has a file name between the kind and the values, and a bare DIB after its
        // length, with no picture type.
        old.raw(baseRecord(BaseValues(), version)).u16(kindImage).str("C:\\logo.bmp");
        old.i32(clipDiamond).i32(5).i32(0).i32(RGB(255, 255, 255)).i32(1).i32(n).raw(raw);
        CKDrawImg obj;
        load(obj, old.b, version);
        EXPECT_EQ(obj.m_nClipShape, clipDiamond);
        EXPECT_EQ(obj.m_image.GetWidth(), 3);
        EXPECT_EQ(obj.m_image.GetHeight(), 2);
        // Stored again in the current form: no file name, an image record.
        const QByteArray again = store(obj);
        // The kind's own transparent flag (off) is the one the object keeps.
        BaseValues base = expectedBase(version);
        base.trans = FALSE;
        const QByteArray head = baseRecord(base, 2.038) + imagePart(clipDiamond, 5, 0, RGB(255, 255, 255), 1);
        // Only the front is compared byte for byte. The picture has changed from a raw DIB to a
        // typed record, so it is checked by loading the result again.
        ASSERT_TRUE(again.startsWith(head));
        CKDrawImg back;
        load(back, again, 2.038);
        EXPECT_EQ(back.m_image.GetWidth(), 3);
    }
    // A byte count of 0: no picture.
    Bytes none;
    none.raw(baseRecord(BaseValues(), 1.0)).u16(kindImage).str("x").i32(0).i32(5).i32(0).i32(0).i32(1).i32(0);
    CKDrawImg obj;
    load(obj, none.b, 1.0);
    EXPECT_EQ(obj.m_image.GetDib(), nullptr);
}

TEST_F(ImageObject, UnsoundRecordsAreRefused)
{
    const QByteArray base = baseRecord(BaseValues(), 2.038);
    // An empty picture completes each record, so a refusal comes from the one bad value and not
    // from a missing end.
    Bytes empty;
    empty.i32(imageJpeg).i32(0);
    // Shapes just outside the range, too few and too many star points, and a wrong kind. In the
    // last case mid(2) cuts off the two bytes of the right kind so that kindShape takes their
    // place.
    const QByteArray cases[] = {
        base + imagePart(6, 5, 0, 0, 1) + empty.b,
        base + imagePart(-1, 5, 0, 0, 1) + empty.b,
        base + imagePart(clipStar, 1, 0, 0, 1) + empty.b,
        base + imagePart(clipStar, 100000, 0, 0, 1) + empty.b,
        base + Bytes().u16(kindShape).b + imagePart(0, 5, 0, 0, 1).mid(2) + empty.b,
    };
    for (const QByteArray& bytes : cases) {
        CKDrawImg obj;
        EXPECT_THROW(load(obj, bytes, 2.038), CArchiveException);
    }
    // A raw picture longer than the record.
    Bytes old;
    // Announces 5000 bytes of picture and then ends, so the length must be checked against what is
    // left to read.
    old.raw(baseRecord(BaseValues(), 1.0)).u16(kindImage).str("x").i32(0).i32(5).i32(0).i32(0).i32(1).i32(5000);
    CKDrawImg obj;
    EXPECT_THROW(load(obj, old.b, 1.0), CArchiveException);
}

TEST_F(ImageObject, ClippedPictureUnderAZoomedMapping)
{
    // At half size the object covers device pixels 10 to 110.
    CKDrawImg obj(CRect(220, 220, 20, 20), nullptr);
    obj.m_nClipShape = clipEllipse;
    obj.m_bKeepPictureAspect = FALSE;
    SetPicture(obj, 8, 8, [](int, int) { return kRed; });
    const QImage img = Render(140, 140, [&](CDC& dc) {
        dc.FillSolidRect(CRect(0, 0, 140, 140), kBlue);
        Zoom(dc, 1, 2);
        obj.Draw(&dc, TRUE);
    });
    EXPECT_EQ(At(img, 60, 60), kRed);
    // This point tells the two coordinate systems apart. It is 49 from the centre and inside the
    // scaled ellipse, but a clip left in logical units would begin at 20 and cut it off.
    EXPECT_EQ(At(img, 11, 60), kRed);
    EXPECT_EQ(At(img, 13, 13), kBlue);
    EXPECT_EQ(At(img, 111, 60), kBlue);
}
