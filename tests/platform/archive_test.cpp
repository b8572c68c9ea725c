/*
 * Checks the archive's byte format from single numbers up to object graphs, and that damaged data
 * ends in a CArchiveException. Most tests write through stored() into a buffer, compare the bytes
 * and read them back with a second archive. Objects carry their class name in the data, so the two
 * small test classes are registered by an initialiser at namespace scope before ReadObject has to
 * find them.
 */
#include <QBuffer>
#include <gtest/gtest.h>
#include "platform/archive.h"

namespace {

// Runs fn on a storing archive and returns the bytes once that archive is destroyed.
QByteArray stored(auto&& fn)
{
    QByteArray buf;
    {
        CArchive ar(&buf, CArchive::store);
        fn(ar);
    }
    return buf;
}

// Its schema number is 0 and CTestB's is 1, so the number written beside each class name can be
// told apart in the bytes.
class CTestA : public CObject {
    ORV_DECLARE_SERIAL(CTestA)
public:
    int m_v = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << m_v; else ar >> m_v;
    }
};
ORV_IMPLEMENT_SERIAL(CTestA, CObject, 0)

class CTestB : public CObject {
    ORV_DECLARE_SERIAL(CTestB)
public:
    double m_d = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) ar << m_d; else ar >> m_d;
    }
};
ORV_IMPLEMENT_SERIAL(CTestB, CObject, 1)

const bool kTestClassesRegistered = (CRuntimeClass::Register(RUNTIME_CLASS(CTestA)),
                                     CRuntimeClass::Register(RUNTIME_CLASS(CTestB)), true);

} // namespace

TEST(Archive, IntegersAndDoublesAreLittleEndian)
{
    // In order: 01, then 03 02, then FE FF FF FF for -2, then the eight bytes of 1.0 with 3F last.
    QByteArray b = stored([](CArchive& ar) { ar << BYTE(1) << WORD(0x0203) << int(-2) << 1.0; });
    EXPECT_EQ(b.toHex(), QByteArray("010302feffffff000000000000f03f"));
    CArchive ar(&b, CArchive::load);
    BYTE x; WORD w; int i; double d;
    ar >> x >> w >> i >> d;
    EXPECT_EQ(x, 1); EXPECT_EQ(w, 0x0203); EXPECT_EQ(i, -2); EXPECT_EQ(d, 1.0);
    // The 15 bytes are used up, so one more read must throw instead of returning a made-up value.
    EXPECT_THROW(ar >> x, CArchiveException);
}

TEST(Archive, StringPrefixBoundaries)
{
    struct Case { int len; QByteArray prefix; };
    // The prefixes are hex text, two digits to a byte. Lengths up to 254 take one byte and up to
    // 0xFFFD three. 0xFFFE is the marker of the wide form, so a text of that length already needs
    // the seven-byte prefix.
    const Case cases[] = {
        {0, "00"}, {254, "fe"}, {255, "ffff00"}, {0xFFFD, "fffdff"},
        {0xFFFE, "ffffffFEFF0000"}, {0x10000, "ffffff00000100"},
    };
    for (const Case& c : cases) {
        QByteArray text(c.len, 'a');
        QByteArray b = stored([&](CArchive& ar) { ar.WriteStringBytes(text); });
        EXPECT_EQ(b.left(c.prefix.size() / 2).toHex(), c.prefix.toLower()) << c.len;
        EXPECT_EQ(b.size(), c.prefix.size() / 2 + c.len);
        CArchive ar(&b, CArchive::load);
        EXPECT_EQ(ar.ReadStringBytes(), text) << c.len;
    }
}

TEST(Archive, StringsAreCodePage932AndWideFormIsRead)
{
    QByteArray b = stored([](CArchive& ar) { ar << QStringLiteral("ｱ表"); });
    // The length counts bytes, not characters: one for the half-width kana and two for the kanji
    // make 3.
    EXPECT_EQ(b.toHex(), QByteArray("03b1955c"));
    // The wide form: 0xFF, marker 0xFFFE, then the length in characters.
    QByteArray wide = QByteArray::fromHex("fffeff0271ff6888");
    // Here the length 2 counts 16-bit units, and each unit follows low byte first: 71 FF, 68 88.
    CArchive ar(&wide, CArchive::load);
    QString s;
    ar >> s;
    EXPECT_EQ(s, QStringLiteral("ｱ表"));
}

TEST(Archive, UnconvertibleCharactersBecomeQuestionMarks)
{
    QByteArray b;
    CArchive ar(&b, CArchive::store);
    ar << QString::fromUtf8("a𠮷");
    EXPECT_TRUE(ar.m_bLossyText);
    // The character outside the code page is a surrogate pair in the QString but becomes one
    // question mark, so the length is 2. The buffer is read while the archive is still open.
    EXPECT_EQ(b.toHex(), QByteArray("02613f"));
}

TEST(Archive, StringLongerThanDataFailsBeforeAllocating)
{
    // The prefix announces 0x7FFFFFFF bytes and one follows.
    QByteArray b = QByteArray::fromHex("ffffffffffff7f61");
    CArchive ar(&b, CArchive::load);
    EXPECT_THROW(ar.ReadStringBytes(), CArchiveException);
}

TEST(Archive, CountBoundaries)
{
    for (DWORD n : {DWORD(0), DWORD(0xFFFE), DWORD(0xFFFF), DWORD(0x12345)}) {
        QByteArray b = stored([&](CArchive& ar) { ar.WriteCount(n); });
        // 0xFFFF is the escape for a 32-bit count, so it cannot be stored in two bytes itself.
        EXPECT_EQ(b.size(), n < 0xFFFF ? 2 : 6);
        CArchive ar(&b, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), n);
    }
}

TEST(Archive, ClassTagsAreNumberedAcrossTheArchive)
{
    // Classes and objects share one sequence of numbers starting at 1. The high bit marks a class
    // reference, so 0x8001 means a new object of class 1, while a plain 3 means object 3 again.
    CTestA a1, a2;
    CTestB b1;
    a1.m_v = 7;
    QByteArray b = stored([&](CArchive& ar) {
        ar.WriteObject(&a1); // class 1, object 2
        ar.WriteObject(&a2); // 0x8001, object 3
        ar.WriteObject(&b1); // class 4, object 5
        ar.WriteObject(&a2); // reference to object 3
    });
    // A new class is written as FFFF, schema, name length and name, followed by the object's own
    // data.
    QByteArray expect = QByteArray::fromHex("ffff00000600") + "CTestA" + QByteArray::fromHex("07000000")
        + QByteArray::fromHex("018000000000") + QByteArray::fromHex("ffff01000600") + "CTestB"
        + QByteArray::fromHex("0000000000000000") + QByteArray::fromHex("0300");
    EXPECT_EQ(b.toHex(), expect.toHex());

    CArchive ar(&b, CArchive::load);
    std::unique_ptr<CObject> r1(ar.ReadObject(RUNTIME_CLASS(CTestA)));
    std::unique_ptr<CObject> r2(ar.ReadObject(RUNTIME_CLASS(CTestA)));
    std::unique_ptr<CObject> r3(ar.ReadObject(nullptr));
    // Not wrapped in a unique_ptr: it is the object r2 already owns, and a second owner would
    // delete it twice.
    CObject* ref = ar.ReadObject(nullptr);
    EXPECT_EQ(static_cast<CTestA*>(r1.get())->m_v, 7);
    EXPECT_TRUE(r3->IsKindOf(RUNTIME_CLASS(CTestB)));
    EXPECT_EQ(ref, r2.get());
}

TEST(Archive, BadClassSchemaAndIndexFail)
{
    struct Case { const char* name; QByteArray bytes; CArchiveException::Cause cause; };
    // 0x8005 is class index 5 with the high bit set; 0x0009 is an object index. Nothing has been
    // numbered yet, so neither can be resolved.
    const Case cases[] = {
        {"unknown class", QByteArray::fromHex("ffff00000600") + "CNoSuch", CArchiveException::badClass},
        {"wrong schema", QByteArray::fromHex("ffff05000600") + "CTestA" + QByteArray(4, 0), CArchiveException::badSchema},
        {"class index never seen", QByteArray::fromHex("0580"), CArchiveException::badIndex},
        {"object index never seen", QByteArray::fromHex("0900"), CArchiveException::badIndex},
        {"truncated name", QByteArray::fromHex("ffff00000600") + "CTe", CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        QByteArray b = c.bytes;
        CArchive ar(&b, CArchive::load);
        // Caught by hand because the cause inside the exception is compared, not just its type.
        try {
            delete ar.ReadObject(nullptr);
            ADD_FAILURE() << c.name;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.name;
        }
    }
}

TEST(Archive, ExpectedClassIsChecked)
{
    CTestB b1;
    QByteArray b = stored([&](CArchive& ar) { ar.WriteObject(&b1); });
    CArchive ar(&b, CArchive::load);
    // CTestB does not derive from CTestA, so a valid object is still refused when the caller names
    // CTestA.
    EXPECT_THROW(ar.ReadObject(RUNTIME_CLASS(CTestA)), CArchiveException);
}

TEST(Archive, FailedWriteThrows)
{
    QBuffer dev;
    // A device opened for reading refuses the write, and the archive must report that rather than
    // lose the data silently.
    dev.open(QIODevice::ReadOnly);
    CArchive ar(&dev, CArchive::store);
    EXPECT_THROW(ar << int(1), CArchiveException);
}
