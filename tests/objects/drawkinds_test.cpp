// The table of object kinds: each row's maker, stored class and numbers agree
// with each other and with the other rows.
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include "objects/drawkinds.h"
#include "objfakes.h"
#include "platform/archive.h"

namespace {

class DrawKinds : public ::testing::Test {
protected:
    ProfileScope profile;
    FakeDoc doc;
};

} // namespace

// What a kind's maker makes is of the kind's class and stays of its kind
// through a record: the document, the clipboard and the undo history store
// objects by their class and find the kind again in it.
TEST_F(DrawKinds, MakerStoredClassAndKindAgree)
{
    for (const DrawKindInfo& kind : ::DrawKinds()) {
        SCOPED_TRACE(kind.nKind);
        EXPECT_EQ(FindDrawKind(kind.nKind), &kind);
        const CRect rect(10, 20, 110, 70);
        std::unique_ptr<CDrawObj> obj(CreateDrawObjOfKind(kind.nKind, rect, &doc));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->m_nKind, kind.nKind);
        EXPECT_EQ(obj->GetRuntimeClass(), kind.pClass);
        EXPECT_EQ(obj->m_position, rect);
        EXPECT_EQ(FindDrawKindOfClass(obj->GetRuntimeClass()), &kind);
        EXPECT_EQ(CRuntimeClass::FromName(kind.pClass->m_lpszClassName), kind.pClass) << "registered at start";

        QByteArray bytes;
        {
            CArchive ar(&bytes, CArchive::store);
            SetArchiveDocument(ar, &doc);
            ar.WriteObject(obj.get());
        }
        CArchive ar(&bytes, CArchive::load);
        SetArchiveDocument(ar, &doc);
        std::unique_ptr<CObject> back(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetRuntimeClass(), kind.pClass);
        EXPECT_EQ(static_cast<CDrawObj*>(back.get())->m_nKind, kind.nKind);
    }
    EXPECT_EQ(CreateDrawObjOfKind(kDrawKindCount, CRect(), &doc), nullptr);
    EXPECT_EQ(CreateDrawObjOfKind(-1, CRect(), &doc), nullptr);
}

// The first seven kinds' creation tools keep the numbers 1 to 7 after their
// kinds (a kind added later takes a number after the guide and zoom tools'),
// and no two kinds share a tool, a command or a class.
TEST_F(DrawKinds, NumbersAndCommandsAreEachKindsOwn)
{
    std::set<int> tools;
    std::set<UINT> commands;
    std::set<const CRuntimeClass*> classes;
    for (const DrawKindInfo& kind : ::DrawKinds()) {
        SCOPED_TRACE(kind.nKind);
        if (kind.nKind <= kindBulkText) {
            EXPECT_EQ(kind.nTool, kind.nKind + 1);
        }
        EXPECT_EQ(FindDrawKindOfTool(kind.nTool), &kind);
        EXPECT_TRUE(tools.insert(kind.nTool).second);
        EXPECT_NE(kind.nToolCommand, 0u);
        EXPECT_TRUE(commands.insert(kind.nToolCommand).second);
        if (kind.nSelectCommand) {
            EXPECT_TRUE(commands.insert(kind.nSelectCommand).second);
            ASSERT_NE(kind.pszSelectName, nullptr);
            EXPECT_FALSE(QString::fromUtf8(kind.pszSelectName).isEmpty());
        } else {
            EXPECT_EQ(kind.pszSelectName, nullptr);
        }
        EXPECT_NE(kind.nToolCursor, 0u);
        EXPECT_TRUE(classes.insert(kind.pClass).second);
    }
    EXPECT_EQ(FindDrawKindOfTool(0), nullptr) << "the select tool makes nothing";
}

// A mirrored rectangle (drawn right to left) mirrors its sizing cursors, so
// that each handle shows the way it moves; handles 4 and 8 stay left-right.
// Shapes turn their cursors with their angle instead.
TEST_F(DrawKinds, MirroredRectanglesMirrorTheSizingCursors)
{
    const std::pair<int, Qt::CursorShape> mirrored[] = {
        {1, Qt::SizeBDiagCursor}, {2, Qt::SizeVerCursor}, {3, Qt::SizeFDiagCursor}, {4, Qt::SizeHorCursor},
        {5, Qt::SizeBDiagCursor}, {6, Qt::SizeVerCursor}, {7, Qt::SizeFDiagCursor}, {8, Qt::SizeHorCursor},
    };
    for (const DrawKindInfo& kind : ::DrawKinds()) {
        if (kind.nKind == kindShape)
            continue;
        SCOPED_TRACE(kind.nKind);
        std::unique_ptr<CDrawObj> obj(CreateDrawObjOfKind(kind.nKind, CRect(110, 20, 10, 70), &doc));
        ASSERT_FALSE(obj->IsCornerOrderNormal());
        for (const auto& [handle, shape] : mirrored)
            EXPECT_EQ(obj->GetHandleCursor(handle)->shape(), shape) << "handle " << handle;
    }
}
