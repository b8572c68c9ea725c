// The document file and the object kinds: every kind but the table range
// (found in the image again) comes back from the file as itself; the table
// range is left out on saving and refused on reading.
#include "app/layboarddoc_format.h"
#include "docfiletest.h"
#include "objects/drawkinds.h"
#include "platform/archive.h"
#include "table/table.h"

namespace {

class KindsDocFileTest : public DocFileTest {};

} // namespace

TEST_F(KindsDocFileTest, EveryKindButTheTableRangeComesBackFromTheFile)
{
    std::unique_ptr<CTable> table = CTable::CreateDetached(doc.get());
    ASSERT_TRUE(table->NewTable(3, 2));
    doc->m_pTable = table.release();
    std::vector<const DrawKindInfo*> stored;
    for (const DrawKindInfo& kind : DrawKinds()) {
        CDrawObj* obj = CreateDrawObjOfKind(kind.nKind, CRect(10, 20 + 40 * kind.nKind, 110, 50 + 40 * kind.nKind),
                                            doc.get());
        obj->m_pDocument = doc.get();
        doc->m_objects.append(obj);
        if (kind.nKind != kindTableRange)
            stored.push_back(&kind);
    }
    const QString path = Path("kinds.ovm");
    ASSERT_TRUE(doc->OnSaveDocument(path));

    doc = std::make_unique<CLayboardDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(path)) << messages.join(u'\n').toStdString();
    ASSERT_EQ(doc->m_objects.size(), qsizetype(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i]->nKind);
        CDrawObj* obj = doc->m_objects[qsizetype(i)];
        EXPECT_EQ(obj->m_nKind, stored[i]->nKind);
        EXPECT_EQ(obj->GetRuntimeClass(), stored[i]->pClass);
        EXPECT_EQ(obj->m_position.top, 20 + 40 * stored[i]->nKind);
    }

    // An object list naming the table range is not ours (the clipboard reads
    // the same list).
    {
        std::unique_ptr<CDrawObj> obj(CreateDrawObjOfKind(kindTableRange, CRect(0, 0, 10, 10), doc.get()));
        QByteArray block;
        {
            CArchive ar(&block, CArchive::store);
            SetArchiveDocument(ar, doc.get());
            ar.WriteCount(1);
            ar.WriteObject(obj.get());
        }
        CArchive ar(&block, CArchive::load);
        SetArchiveDocument(ar, doc.get());
        EXPECT_THROW(ReadDrawObjectList(ar), CArchiveException);
    }
}
