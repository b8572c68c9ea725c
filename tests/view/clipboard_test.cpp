// The object clipboard and the edit commands on the real view: objects
// travel between documents through the system clipboard in our own format
// with their texts as plain text, damaged or foreign blocks paste nothing,
// and each change of the object list is one undo step.
#include <QClipboard>
#include <QMimeData>
#include "objects/drawbarcode.h"
#include "objects/guideline.h"
#include "objects/kdrawrect.h"
#include "objects/drawkinds.h"
#include "objects/wstring.h"
#include "platform/archive.h"
#include "platform/clipformat.h"
#include "platform/cmdtarget.h"
#include "platform/stringtable.h"
#include "viewfixture.h"

namespace {

class ClipboardTest : public ActiveViewTest {
protected:
    void SetUp() override
    {
        ActiveViewTest::SetUp();
        QApplication::clipboard()->clear();
    }
    BOOL Enabled(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnCmdMsg(id, &ui)) << id;
        return ui.m_bEnabled;
    }
    void Run(UINT id)
    {
        ASSERT_TRUE(Enabled(id)) << id;
        view->OnCmdMsg(id, nullptr);
    }
    static QByteArray Record(CDrawObj* obj)
    {
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        obj->Serialize(ar);
        ar.Flush();
        return bytes;
    }
    void OfferBlock(const QByteArray& block)
    {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kDrawObjClipFormat), block);
        QApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(ClipboardTest, ObjectsTravelToAnotherDocumentWithTheirRecordsAndTextsAsPlainText)
{
    CDrawObj* text = AddText(doc.get(), CRect(10, 10, 100, 40));
    text->SetText(WStringFromCString(QStringLiteral("𠮷野家 한글")), FALSE);
    CKDrawRect* shape = AddShape(CRect(200, 50, 260, 90));
    auto* barcode = new CDrawBarcode(CRect(300, 100, 400, 150), doc.get());
    ASSERT_TRUE(doc->AddObject(barcode));
    CDrawObj* table = AddText(doc.get(), CRect(0, 300, 100, 400));
    table->m_nKind = kindTable;
    // A table range is found in its own document's picture again: it stays
    // behind too, and does not keep the others from being pasted.
    CDrawObj* range = CreateDrawObjOfKind(kindTableRange, CRect(500, 300, 600, 400), doc.get());
    ASSERT_TRUE(doc->AddObject(range));
    SelectInOrder({table});
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));  // a table object alone
    SelectInOrder({range});
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));  // a table range alone
    SelectInOrder({text, shape, range, barcode, table});
    Run(ID_EDIT_COPY);
    // Other programs get the texts in UTF-8, characters beyond code page 932 too.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("𠮷野家 한글"));

    // Into a new document with a view of its own.
    auto doc2 = std::make_unique<CLayboardDoc>();
    CLayboardView view2;
    doc2->AddView(&view2);
    view2.resize(200, 200);
    view2.show();
    view2.OnInitialUpdate();
    GiveImage(doc2.get(), 800, 600);
    AddText(doc2.get(), CRect(0, 0, 5, 5));  // takes field number 1
    CCmdUI ui(ID_EDIT_PASTE);
    view2.OnCmdMsg(ID_EDIT_PASTE, &ui);
    ASSERT_TRUE(ui.m_bEnabled);
    view2.OnCmdMsg(ID_EDIT_PASTE, nullptr);
    ASSERT_EQ(doc2->GetObjects().size(), 4);  // the table object and the range stay behind
    const QList<CDrawObj*> pasted = doc2->GetObjects().mid(1);
    EXPECT_EQ(QList<CDrawObj*>(view2.m_selection), pasted);
    EXPECT_EQ(pasted[0]->m_nFieldNo, 2);
    pasted[0]->m_nFieldNo = text->m_nFieldNo;
    const CDrawObj* originals[] = {text, shape, barcode};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(pasted[i]->GetRuntimeClass()->m_lpszClassName, originals[i]->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(Record(pasted[i]), Record(const_cast<CDrawObj*>(originals[i]))) << i;
    }
    view2.m_selection.clear();
    doc2->RemoveView(&view2);
}

TEST_F(ClipboardTest, PasteLandsOnTheCopiesOrAtTheClickWithNewNumbersAsOneUndoStep)
{
    CDrawObj* a = AddText(doc.get(), CRect(10, 10, 100, 40));
    CKDrawRect* s = AddShape(CRect(200, 50, 260, 90));
    SelectInOrder({a, s});
    Run(ID_EDIT_COPY);
    Run(ID_EDIT_PASTE);
    ASSERT_EQ(doc->GetObjects().size(), 4);
    CDrawObj* a2 = doc->GetObjects()[2];
    CDrawObj* s2 = doc->GetObjects()[3];
    EXPECT_EQ(a2->m_position, a->m_position);
    EXPECT_EQ(s2->m_position, s->m_position);
    EXPECT_NE(a2->m_nFieldNo, a->m_nFieldNo);
    EXPECT_GT(a2->m_nFieldNo, 0);
    EXPECT_EQ(QList<CDrawObj*>(view->m_selection), (QList<CDrawObj*>{a2, s2}));
    ASSERT_EQ(doc->GetUndoGroups().size(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetObjects().size(), 2);
    doc->OnEditRedo();
    EXPECT_EQ(doc->GetObjects().size(), 4);
    EXPECT_EQ(doc->GetObjects().last(), s2);

    // After a click the common rectangle's corner is at the click; the shape's
    // outline moves with it.
    view->SetLastClickPoint(CPoint(400, 300));
    Run(ID_EDIT_PASTE);
    CDrawObj* a3 = doc->GetObjects()[4];
    auto* s3 = doc->GetObjects()[5];
    EXPECT_EQ(a3->m_position, CRect(400, 300, 490, 330));
    EXPECT_EQ(s3->m_position, CRect(590, 340, 650, 380));
    EXPECT_EQ(s3->m_ptCorner[0].x - s->m_ptCorner[0].x, 390);
    EXPECT_EQ(s3->m_ptCorner[0].y - s->m_ptCorner[0].y, 290);
    EXPECT_TRUE(messages.isEmpty());
}

// A click point at the far ends of the integers (however it came) moves the
// pasted block only as far as the coordinates a record may hold: its size and
// shape stay, nothing wraps round.
TEST_F(ClipboardTest, PasteAtAClickFarOutKeepsTheBlockWithinTheCoordinateLimits)
{
    CKDrawRect* shape = AddShape(CRect(200, 50, 260, 90));
    SelectInOrder({shape});
    Run(ID_EDIT_COPY);
    const struct {
        CPoint click;
        CPoint topLeft;
    } cases[] = {
        {CPoint(INT_MAX - 5, INT_MAX - 5), CPoint(kMaxCoord - 60, kMaxCoord - 40)},
        // The new shape's rounding point lies 15 above and left of its box:
        // the block stops where that point reaches the edge.
        {CPoint(INT_MIN + 5, INT_MIN + 5), CPoint(-kMaxCoord + 15, -kMaxCoord + 15)},
        {CPoint(INT_MAX, 7), CPoint(kMaxCoord - 60, 7)},
        {CPoint(kMaxCoord - 100, -kMaxCoord + 1), CPoint(kMaxCoord - 100, -kMaxCoord + 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.click.x << "," << c.click.y);
        view->SetLastClickPoint(c.click);
        Run(ID_EDIT_PASTE);
        auto* pasted = dynamic_cast<CKDrawRect*>(doc->GetObjects().last());
        ASSERT_NE(pasted, shape);
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->m_position, CRect(c.topLeft.x, c.topLeft.y, c.topLeft.x + 60, c.topLeft.y + 40));
        const double dx = c.topLeft.x - 200.0, dy = c.topLeft.y - 50.0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pasted->m_ptCorner[i].x, shape->m_ptCorner[i].x + dx) << i;
            EXPECT_EQ(pasted->m_ptCorner[i].y, shape->m_ptCorner[i].y + dy) << i;
        }
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ClipboardTest, DamagedOrForeignBlocksPasteNothingAndSaySo)
{
    CDrawObj* a = AddText(doc.get(), CRect(10, 10, 100, 40));
    SelectInOrder({a});
    Run(ID_EDIT_COPY);
    const QByteArray good = QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kDrawObjClipFormat));
    QByteArray foreign;
    {
        CArchive ar(&foreign, CArchive::store);
        ar.WriteCount(1);
        ar << WORD(0xFFFF) << WORD(0) << WORD(4);
        ar.Write("CFoo", 4);
        ar.Flush();
    }
    const QByteArray blocks[] = {good.left(good.size() / 2), foreign, QByteArray("\xff\xff\xff\xff", 4),
                                 QByteArray()};
    for (const QByteArray& block : blocks) {
        messages.clear();
        OfferBlock(block);
        Run(ID_EDIT_PASTE);
        EXPECT_EQ(doc->GetObjects().size(), 1);
        EXPECT_EQ(messages, QStringList{LoadResString(IDS_CLIPBOARD_UNREADABLE)});
    }
    EXPECT_TRUE(doc->GetUndoGroups().isEmpty());
    // Nothing of ours on the clipboard: Paste disabled.
    QApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
}

TEST_F(ClipboardTest, PasteBeyondTheLimitKeepsWhatFits)
{
    QList<CDrawObj*> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(AddText(doc.get(), CRect(i, 0, i + 5, 5)));
    view->m_selection.append(ten);
    Run(ID_EDIT_COPY);
    for (int i = 10; i < 1995; ++i)
        AddText(doc.get(), CRect(0, 0, 5, 5));
    Run(ID_EDIT_PASTE);
    EXPECT_EQ(messages, QStringList{LoadResString(IDS_TOO_MANY_OBJECTS)});
    EXPECT_EQ(doc->GetObjects().size(), 2000);
    EXPECT_EQ(view->m_selection.size(), 5);
}

TEST_F(ClipboardTest, DeleteCutSelectAllTextOnlyAndOutsideTheImage)
{
    CDrawObj* a = AddText(doc.get(), CRect(10, 10, 100, 40));
    CKDrawRect* s = AddShape(CRect(200, 50, 260, 90));
    CDrawObj* b = AddText(doc.get(), CRect(10, 60, 100, 90));
    EXPECT_FALSE(Enabled(ID_EDIT_CLEAR));
    Run(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(view->m_selection.size(), 3);

    // Text-only copy and paste: both texts change, the shape does not, no undo.
    a->SetText(WStringFromCString(QStringLiteral("合計")), FALSE);
    a->m_strExpression = QStringLiteral("1+2");
    SelectInOrder({a});
    Run(ID_EDIT_COPY_TEXT);
    SelectInOrder({s, b});
    Run(ID_EDIT_PASTE_TEXT);
    EXPECT_EQ(CStringFromWString(b->GetText()), QStringLiteral("合計"));
    EXPECT_EQ(b->m_strExpression, QStringLiteral("1+2"));
    EXPECT_TRUE(doc->GetUndoGroups().isEmpty());

    // Cut: copied, removed, one undo step that brings them back.
    Run(ID_EDIT_CUT);
    EXPECT_EQ(doc->GetObjects(), (CDrawObjList{a}));
    EXPECT_TRUE(view->m_selection.isEmpty());
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetObjects().size(), 3);

    // With the guide tool Delete removes the selected guides, not undoable.
    CGuideLine* g = doc->AddGuide(100, TRUE);
    view->SelectGuide(g, FALSE);
    SetCurrentTool(toolGuide);
    CCmdUI ui(ID_EDIT_CLEAR);
    view->OnCmdMsg(ID_EDIT_CLEAR, &ui);
    EXPECT_EQ(ui.m_strText, QStringLiteral("ｶﾞｲﾄﾞの削除(&D)\tDEL"));
    const int groups = doc->GetUndoGroups().size();
    Run(ID_EDIT_CLEAR);
    EXPECT_TRUE(doc->GetGuides().isEmpty());
    EXPECT_EQ(doc->GetUndoGroups().size(), groups);
    SetCurrentTool(toolSelect);

    // Outside the image: nothing to do while all lie inside; after Yes one
    // undo step brings them back.
    EXPECT_FALSE(Enabled(ID_DELETE_OUTSIDE));
    CDrawObj* out = AddText(doc.get(), CRect(800, 0, 850, 20));
    CDrawObj* flat = AddText(doc.get(), CRect(50, 50, 50, 80));
    answer = IDYES;
    Run(ID_DELETE_OUTSIDE);
    EXPECT_EQ(messages.last(), LoadResString(IDS_ASK_DELETE_OUTSIDE));
    EXPECT_EQ(doc->GetObjects().size(), 3);
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetObjects().size(), 5);
    EXPECT_TRUE(doc->GetObjects().contains(out) && doc->GetObjects().contains(flat));
}

} // namespace
