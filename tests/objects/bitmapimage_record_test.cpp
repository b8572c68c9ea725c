// The image record in the document: type, byte count, the bytes of a whole file,
// and the kept JPEG copy that carries an unmodified JPEG through unchanged.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include "objects/image.h"
#include "objects/imagelib.h"
#include "platform/archive.h"
#include "platform/tempdir.h"
#include "tests/common/dibtest.h"
#include "tests/common/roundtrip.h"

using namespace dibtest;

namespace {

Rgb Pattern(int x, int y) { return Rgb(0x204060 + x * 0x30 + y * 0x3000); }

struct Record {
    int type = -1;
    int count = -1;
    QByteArray data;
};

Record Parse(const QByteArray& b)
{
    Record r;
    if (b.size() < 8)
        return r;
    std::memcpy(&r.type, b.constData(), 4);
    std::memcpy(&r.count, b.constData() + 4, 4);
    r.data = b.mid(8);
    return r;
}

QByteArray RecordBytes(int type, int count, const QByteArray& data)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &type, 4);
    std::memcpy(b.data() + 4, &count, 4);
    return b + data;
}

// Files in the scratch folder, so that a test can see what was left behind.
QStringList ScratchFiles()
{
    return QDir(GetInstanceTempDir()).entryList(QDir::Files, QDir::Name);
}

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        ASSERT_TRUE(m_dir.isValid());
        m_before = ScratchFiles();
    }
    void TearDown() override
    {
        // Every scratch file a test made is gone once its images are.
        EXPECT_EQ(ScratchFiles(), m_before);
    }
    // A JPEG file made by the library, opened the way the document opens a .jpg
    // as background: loaded, given a kept copy of the file, not modified.
    QByteArray MakeJpeg(int w, int h)
    {
        CImage src;
        HGLOBAL d = MakeDib24(w, h, Pattern, 7874, 7874);
        EXPECT_TRUE(src.SetDib(d));
        GlobalFree(d);
        const QString path = m_dir.filePath(QStringLiteral("in.jpg"));
        EXPECT_TRUE(src.SaveFile(path));
        return ReadAll(path);
    }
    void OpenAsBackground(CImage& img, const QByteArray& jpeg)
    {
        const QString path = m_dir.filePath(QStringLiteral("open.jpg"));
        ASSERT_TRUE(WriteAll(path, jpeg));
        ASSERT_TRUE(img.LoadFile(path));
        img.m_strFileName = CImage::MakeKeptCopyName();
        ASSERT_TRUE(WriteAll(img.m_strFileName, jpeg));
        img.m_bModified = FALSE;
    }
    QTemporaryDir m_dir;
    QStringList m_before;
};

} // namespace

TEST_F(RecordTest, BmpRecordRoundTripsByteForByte)
{
    CImage img;
    HGLOBAL d = MakeDib24(5, 3, Pattern, 7874, 7874);
    ASSERT_TRUE(img.SetDib(d));
    const QByteArray first = StoreRecord(img);
    EXPECT_TRUE(img.GetSerializeResult());
    const Record r = Parse(first);
    EXPECT_EQ(r.type, 0);
    ASSERT_EQ(r.count, r.data.size());
    EXPECT_TRUE(r.data.startsWith("BM"));
    EXPECT_EQ(r.data.mid(14), BlockBytes(d));  // a whole BMP file of the DIB
    GlobalFree(d);

    CImage back;
    LoadRecord(back, first);
    EXPECT_TRUE(back.GetSerializeResult());
    ASSERT_NE(back.GetDib(), nullptr);
    EXPECT_EQ(back.GetType(), imageBmp);
    EXPECT_EQ(BlockBytes(back.GetDib()), BlockBytes(img.GetDib()));
    EXPECT_TRUE(back.m_strFileName.isEmpty());
    EXPECT_EQ(StoreRecord(back), first);
}

TEST_F(RecordTest, RecordIsFollowedByWhatComesNext)
{
    // The record delimits itself: what the document writes after it reads back.
    CImage img;
    HGLOBAL d = MakeDib24(3, 3, Pattern);
    ASSERT_TRUE(img.SetDib(d));
    GlobalFree(d);
    QByteArray buf;
    {
        CArchive ar(&buf, CArchive::store);
        img.Serialize(ar);
        ar << int(12345);
        ar.Flush();
    }
    CImage back;
    CArchive ar(&buf, CArchive::load);
    back.Serialize(ar);
    int tail = 0;
    ar >> tail;
    EXPECT_EQ(tail, 12345);
    EXPECT_EQ(ar.Remaining(), 0);
}

TEST_F(RecordTest, UnmodifiedJpegIsWrittenBackByteForByte)
{
    const QByteArray jpeg = MakeJpeg(16, 8);
    CImage img;
    OpenAsBackground(img, jpeg);
    const QByteArray saved = StoreRecord(img);
    EXPECT_TRUE(img.GetSerializeResult());
    const Record r = Parse(saved);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.data, jpeg);

    // The document is loaded again: its image keeps a kept copy of its own and
    // writes the same bytes at the next save, and again after that.
    CImage loaded;
    LoadRecord(loaded, saved);
    ASSERT_TRUE(loaded.GetSerializeResult());
    ASSERT_NE(loaded.GetDib(), nullptr);
    EXPECT_EQ(loaded.GetType(), imageJpeg);
    EXPECT_FALSE(loaded.m_bModified);
    ASSERT_FALSE(loaded.m_strFileName.isEmpty());
    EXPECT_NE(loaded.m_strFileName, img.m_strFileName);
    EXPECT_EQ(ReadAll(loaded.m_strFileName), jpeg);
    EXPECT_EQ(QFileInfo(loaded.m_strFileName).absolutePath(), GetInstanceTempDir());
    EXPECT_TRUE(QFileInfo(loaded.m_strFileName).fileName().startsWith(QStringLiteral("Orvn2ForJpg")));
    EXPECT_EQ(StoreRecord(loaded), saved);
    CImage again;
    LoadRecord(again, StoreRecord(loaded));
    EXPECT_EQ(Parse(StoreRecord(again)).data, jpeg);
}

TEST_F(RecordTest, ChangedJpegIsEncodedAgainAndTheKeptCopyStays)
{
    const QByteArray jpeg = MakeJpeg(6, 4);
    CImage img;
    OpenAsBackground(img, jpeg);
    const QString kept = img.m_strFileName;
    ASSERT_TRUE(img.Rotate90(90));
    EXPECT_TRUE(img.m_bModified);
    const Record r = Parse(StoreRecord(img));
    EXPECT_TRUE(img.GetSerializeResult());
    EXPECT_EQ(r.type, 1);
    EXPECT_NE(r.data, jpeg);
    EXPECT_TRUE(r.data.startsWith("\xFF\xD8"));
    EXPECT_EQ(ReadAll(kept), jpeg);
    CImage back;
    LoadRecord(back, StoreRecord(img));
    EXPECT_EQ(back.GetWidth(), 4);
    EXPECT_EQ(back.GetHeight(), 6);
}

TEST_F(RecordTest, BitmapChosenForAnUnmodifiedJpegGivesBmpBytes)
{
    const QByteArray jpeg = MakeJpeg(6, 4);
    CImage img;
    OpenAsBackground(img, jpeg);
    img.SetType(imageBmp);
    const Record r = Parse(StoreRecord(img));
    EXPECT_EQ(r.type, 0);
    EXPECT_TRUE(r.data.startsWith("BM"));
    EXPECT_TRUE(QFileInfo::exists(img.m_strFileName));
}

TEST_F(RecordTest, KeptCopyRemovedBehindOurBackIsEncodedAgain)
{
    const QByteArray jpeg = MakeJpeg(6, 4);
    CImage img;
    OpenAsBackground(img, jpeg);
    QFile::remove(img.m_strFileName);
    const Record r = Parse(StoreRecord(img));
    EXPECT_TRUE(img.GetSerializeResult());
    EXPECT_EQ(r.type, 1);
    EXPECT_TRUE(r.data.startsWith("\xFF\xD8"));
    EXPECT_EQ(r.count, r.data.size());
}

TEST_F(RecordTest, TwoJpegsLoadedAtOnceKeepCopiesOfTheirOwn)
{
    QByteArray a;
    {
        CImage src;
        OpenAsBackground(src, MakeJpeg(4, 4));
        a = StoreRecord(src);
    }
    CImage* one = new CImage;
    CImage two;
    LoadRecord(*one, a);
    LoadRecord(two, a);
    ASSERT_FALSE(one->m_strFileName.isEmpty());
    ASSERT_NE(one->m_strFileName, two.m_strFileName);
    const QString first = one->m_strFileName;
    delete one;  // its kept copy goes with it, the other's stays
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(two.m_strFileName));
    EXPECT_EQ(Parse(StoreRecord(two)).data, Parse(a).data);
}

TEST_F(RecordTest, EmptyAndDamagedRecords)
{
    {
        // Count 0: nothing to read, the image stays empty, the result is TRUE.
        CImage img;
        LoadRecord(img, RecordBytes(1, 0, {}));
        EXPECT_TRUE(img.GetSerializeResult());
        EXPECT_EQ(img.GetDib(), nullptr);
        EXPECT_EQ(img.GetType(), imageJpeg);
    }
    {
        // Bytes that are no picture: FALSE, nothing left behind.
        CImage img;
        LoadRecord(img, RecordBytes(1, 5, "junk!"));
        EXPECT_FALSE(img.GetSerializeResult());
        EXPECT_EQ(img.GetDib(), nullptr);
        EXPECT_TRUE(img.m_strFileName.isEmpty());
    }
    {
        // A type no writer makes: its bytes are passed over and the image stays empty.
        CImage bmp;
        HGLOBAL d = MakeDib24(2, 2, Pattern);
        ASSERT_TRUE(bmp.SetDib(d));
        GlobalFree(d);
        const Record r = Parse(StoreRecord(bmp));
        QByteArray buf = RecordBytes(7, r.count, r.data);
        buf += QByteArray("\x01\x02\x03\x04", 4);
        CImage img;
        CArchive ar(&buf, CArchive::load);
        img.Serialize(ar);
        EXPECT_FALSE(img.GetSerializeResult());
        EXPECT_EQ(img.GetDib(), nullptr);
        EXPECT_EQ(ar.Remaining(), 4);
    }
    // A count beyond the data or below zero fails the whole read.
    for (const QByteArray& bad : {RecordBytes(0, 100, "BM12"), RecordBytes(0, -1, {}), QByteArray("\0\0\0", 3)}) {
        CImage img;
        EXPECT_THROW(LoadRecord(img, bad), CArchiveException);
        EXPECT_FALSE(img.GetSerializeResult());
        EXPECT_EQ(img.GetDib(), nullptr);
    }
}

TEST_F(RecordTest, FailedStoreWritesAWellFormedEmptyRecord)
{
    // An image without a picture (an image object whose file could not be read)
    // and an image while the library is missing.
    CImage empty;
    empty.SetType(imageJpeg);
    const QByteArray e = StoreRecord(empty);
    EXPECT_FALSE(empty.GetSerializeResult());
    EXPECT_EQ(e, RecordBytes(1, 0, {}));

    CImage img;
    HGLOBAL d = MakeDib24(2, 2, Pattern);
    ASSERT_TRUE(img.SetDib(d));
    GlobalFree(d);
    FreeImageLibrary();
    const QByteArray f = StoreRecord(img);
    EXPECT_FALSE(img.GetSerializeResult());
    EXPECT_EQ(f, RecordBytes(0, 0, {}));
    CImage back;
    LoadRecord(back, StoreRecord(img));
    EXPECT_TRUE(back.GetSerializeResult());
    EXPECT_EQ(back.GetDib(), nullptr);
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
}
