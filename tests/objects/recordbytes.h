/*
 * Builds the bytes of a record field by field from plain values, so that a reader can be tested
 * without the program's own writer. A test changes values in BaseValues or TextValues, turns them
 * into bytes for a version, loads them into an object and compares it with expectBase.
 * expectedBase gives the values that should result when an old version lacks some fields. store
 * then writes the object again, and the bytes can be compared with a record built for the current
 * version. The order of the calls in the builders is the record format itself.
 */
#pragma once
// Hand-made object records: the base part at every version, and loading and
// storing one object through an archive that carries a fake document.
#include <gtest/gtest.h>
#include "objects/drawobj.h"
#include "objfakes.h"
#include "platform/archive.h"
#include "platform/codepage.h"
#include "tests/common/bytes.h"

namespace records {


// The values of a base record; those a version does not carry keep the
// defaults of the default constructor or the gates.
struct BaseValues {
    CRect pos{110, 220, 10, 20};  // drawn up-left: un-normalised
    int hor = 2, ver = 0, column = 3;
    DWORD color = RGB(1, 2, 3);
    BOOL fix = TRUE, same = FALSE, trans = TRUE, horiz = FALSE;
    int autoSize = 0, lines = 2, charDis = 4;
    int lineDis = 5, fieldNo = 12;
    // expectBase counts two field references for a non-empty expression, so another expression
    // here needs two fields as well.
    QByteArray expr = "n1+n2", spare = "sp";
    int round = 1, decimals = 2, replace = 1;
    int lfHeight = 24, lfWeight = 700;
    QByteArray face = toAnsi(QStringLiteral("ＭＳ ゴシック"));
    QString text = QStringLiteral("AB");
    int keep = 1;
};

// The font is laid out as the Windows LOGFONTA: five 32-bit numbers, eight single bytes and a
// 32-byte face name, 60 bytes together.
inline QByteArray logFontBytes(const BaseValues& v)
{
    Bytes f;
    f.i32(v.lfHeight).i32(0).i32(0).i32(0).i32(v.lfWeight);
    f.u8(1).u8(0).u8(0).u8(128).u8(0).u8(0).u8(0).u8(50);
    QByteArray face = v.face;
    // Pads a shorter name with zeros. A name of 32 bytes fills the field and leaves no terminator,
    // which the tests use as a bad record.
    face.resize(32, '\0');
    f.raw(face);
    return f.b;
}

inline QByteArray baseRecord(const BaseValues& v, double version)
{
    Bytes r;
    r.i32(v.pos.left).i32(v.pos.top).i32(v.pos.right).i32(v.pos.bottom);
    r.i32(v.hor).i32(v.ver).i32(v.column).i32(v.color);
    // Two flags share one 32-bit number, the first in the upper half: fix TRUE and same FALSE give
    // 0x00010000.
    r.i32((DWORD(v.fix) << 16) | DWORD(v.same)).i32((DWORD(v.trans) << 16) | DWORD(v.horiz));
    r.i32(v.autoSize).i32(v.lines).i32(v.charDis);
    // The version gates must match those of the reader. One wrong gate shifts all the bytes after
    // it.
    if (version >= 1.0)
        r.i32(v.lineDis).i32(v.fieldNo).str(v.expr).str(v.spare).i32(v.round).i32(v.decimals).i32(v.replace);
    r.raw(logFontBytes(v));
    // From 2.001 the text is stored as wide characters, before that in the ANSI code page.
    if (version >= 2.001)
        r.wstr(v.text);
    else
        r.str(toAnsi(v.text));
    if (version >= 2.02)
        r.i32(v.keep);
    return r.b;
}

struct TextValues {
    int currency = 1, thousands = 1, currencyKind = 2;
    int autoDate = 1;
    QByteArray dateFormat = "yyyy/MM/dd";
};

inline QByteArray textPart(const TextValues& t, double version)
{
    Bytes r;
    // The leading 16-bit word names the object kind, 0 for a text record.
    r.u16(0);
    if (version >= 2.0)
        r.i32(t.currency).i32(t.thousands).i32(t.currencyKind);
    if (version >= 2.021)
        r.i32(t.autoDate).str(t.dateFormat);
    return r.b;
}

// What loading a base record of that version gives.
inline BaseValues expectedBase(double version)
{
    BaseValues v;
    if (version < 1.0) {
        // Fields missing before 1.0 keep what a new object starts with. They are read from such an
        // object, not written here as numbers, so the expectation follows the defaults in force.
        CDrawObj fresh;
        v.lineDis = fresh.m_nLineDis;
        v.fieldNo = 0;
        v.expr = v.spare = "";
        v.round = fresh.m_nRoundMode;
        v.decimals = fresh.m_nDecimals;
        v.replace = fresh.m_bReplace;
    }
    // An older record leaves the flag off, although BaseValues has it on.
    if (version < 2.02)
        v.keep = 0;
    return v;
}

inline void expectBase(const CDrawObj& o, const BaseValues& v, const char* where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(o.m_position, v.pos);
    EXPECT_EQ(o.m_nHor, v.hor);
    EXPECT_EQ(o.m_nVer, v.ver);
    EXPECT_EQ(o.m_nColumn, v.column);
    EXPECT_EQ(o.m_color, v.color);
    EXPECT_EQ(o.m_bFix, v.fix);
    EXPECT_EQ(o.m_bSame, v.same);
    EXPECT_EQ(o.m_bTrans, v.trans);
    EXPECT_EQ(o.m_bHoriz, v.horiz);
    EXPECT_EQ(o.m_bAutoSize, v.autoSize);
    EXPECT_EQ(o.m_nLine, v.lines);
    EXPECT_EQ(o.m_nCharDis, v.charDis);
    EXPECT_EQ(o.m_nLineDis, v.lineDis);
    EXPECT_EQ(o.m_nFieldNo, v.fieldNo);
    EXPECT_EQ(o.m_strExpression, QString::fromLatin1(v.expr));
    EXPECT_EQ(o.m_strSpare, QString::fromLatin1(v.spare));
    EXPECT_EQ(o.m_nRoundMode, v.round);
    EXPECT_EQ(o.m_nDecimals, v.decimals);
    EXPECT_EQ(o.m_bReplace, v.replace);
    EXPECT_EQ(o.m_logfont.lfHeight, v.lfHeight);
    EXPECT_EQ(o.m_logfont.lfWeight, v.lfWeight);
    // Italic and character set are fixed in logFontBytes, so they are compared with constants and
    // not with the values.
    EXPECT_EQ(o.m_logfont.lfItalic, 1);
    EXPECT_EQ(o.m_logfont.lfCharSet, 128);
    EXPECT_EQ(GetFaceName(o.m_logfont), fromAnsi(v.face));
    EXPECT_EQ(QString::fromStdU16String(o.m_text), v.text);
    EXPECT_EQ(o.m_bKeepAspect, v.keep != 0);
    // Loading an expression marks the object for calculation and resolves its fields; without one
    // there is nothing pending and no reference.
    const bool calculated = !v.expr.isEmpty();
    EXPECT_EQ(o.m_bCalcPending, calculated);
    EXPECT_EQ(o.m_fieldRefs.size(), calculated ? 2u : 0u);
}

template <class T> void load(T& obj, const QByteArray& bytes, double version)
{
    FakeDoc doc;
    doc.version = version;
    QByteArray data = bytes;
    CArchive ar(&data, CArchive::load);
    SetArchiveDocument(ar, &doc);
    obj.Serialize(ar);
    // Left-over bytes mean that the reader skipped a field which this version carries.
    EXPECT_EQ(ar.Remaining(), 0) << "the whole record is read";
    EXPECT_EQ(obj.m_pDocument, &doc);
    // The document is a local of this function, so the pointer would dangle after the return.
    obj.m_pDocument = nullptr;
}

template <class T> QByteArray store(T& obj)
{
    // Keeps the default version 2.038, so storing produces the current format whatever version was
    // loaded.
    FakeDoc doc;
    QByteArray data;
    CArchive ar(&data, CArchive::store);
    SetArchiveDocument(ar, &doc);
    obj.m_pDocument = &doc;
    obj.Serialize(ar);
    // The archive is still open when the bytes are returned, so its buffer has to be written out
    // first.
    ar.Flush();
    obj.m_pDocument = nullptr;
    return data;
}

} // namespace records
