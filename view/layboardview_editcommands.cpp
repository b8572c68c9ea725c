// The Edit menu's object commands of the layout: Delete, Copy, Cut, Paste and
// Select All, the text-only Copy and Paste, and the deletion of the objects
// outside the background image. Objects travel through the system clipboard
// as the archived object list under the program's own format, with their
// texts beside it as plain UTF-8 text for other programs.
#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include "app/docfile.h"
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "objects/wstring.h"
#include "platform/archive.h"
#include "platform/clipformat.h"
#include "platform/cmdtarget.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "resources/resource.h"
#include "view/layboardview.h"
#include "view/toolnumber.h"

namespace {

// What Copy puts on the clipboard: not the table object, and not a table
// range, which is found again in its own document's picture only and which
// a paste refuses (it would keep every other copied object from pasting).
bool IsCopied(const CDrawObj* obj)
{
    return obj->m_nKind != kindTable && obj->m_nKind != kindTableRange;
}

QString objectFormat(const CLayboardDoc* doc)
{
    return doc->m_cfObjects ? GetClipboardFormatName(doc->m_cfObjects) : QString();
}

bool offersObjects(const CLayboardDoc* doc)
{
    const QString format = objectFormat(doc);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return !format.isEmpty() && data && data->hasFormat(format);
}

void offsetPoint(CDPoint& p, CSize d)
{
    p.x += d.cx;
    p.y += d.cy;
}

// The points of a pasted object that a move takes along: its rectangle and,
// but for a text, its figure's points, each as far out as it lies.
CRect pastedExtent(CDrawObj* obj)
{
    CRect r = obj->GetNormalizedRect();
    if (obj->m_nKind == kindText)
        return r;
    const auto take = [&r](const CDPoint& p) {
        r.left = LONG(std::min<double>(r.left, std::floor(p.x)));
        r.top = LONG(std::min<double>(r.top, std::floor(p.y)));
        r.right = LONG(std::max<double>(r.right, std::ceil(p.x)));
        r.bottom = LONG(std::max<double>(r.bottom, std::ceil(p.y)));
    };
    for (const CDPoint& p : obj->m_ptCorner)
        take(p);
    for (const CDPoint& p : {obj->m_ptCenter, obj->m_ptRounding, obj->m_ptRotation})
        take(p);
    return r;
}

// A pasted object moved by d, the figure of a shape with it.
void shiftPasted(CDrawObj* obj, CSize d)
{
    obj->m_position.OffsetRect(d.cx, d.cy);
    if (obj->m_nKind == kindText)
        return;
    for (CDPoint& p : obj->m_ptCorner)
        offsetPoint(p, d);
    offsetPoint(obj->m_ptCenter, d);
    offsetPoint(obj->m_ptRounding, d);
    offsetPoint(obj->m_ptRotation, d);
}

} // namespace

void CLayboardView::RegisterEditCommands()
{
    AddCommand(ID_EDIT_CLEAR, [this] { OnEditClear(); }, [this](CCmdUI* ui) {
        if (GetCurrentTool() == toolGuide) {
            ui->Enable(!m_guideSelection.isEmpty());
            ui->SetText(LoadResString(IDS_GUIDE_DELETE_ITEM));
        } else {
            ui->Enable(!m_selection.isEmpty());
            ui->SetText(QStringLiteral("削除(&D)\tDEL"));
        }
    });
    const auto copyable = [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        ui->Enable(doc && !doc->HasTextGrid() && std::any_of(m_selection.begin(), m_selection.end(), IsCopied));
    };
    AddCommand(ID_EDIT_COPY, [this] { OnEditCopy(); }, copyable);
    AddCommand(ID_EDIT_CUT, [this] {
        OnEditCopy();
        OnEditClear();
    }, copyable);
    AddCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); }, [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        ui->Enable(doc && HasImage() && offersObjects(doc));
    });
    AddCommand(ID_EDIT_SELECT_ALL, [this] {
        if (CLayboardDoc* doc = GetDocument())
            for (CDrawObj* obj : doc->GetObjects())
                Select(obj, TRUE);
    }, [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        ui->Enable(IsDirectEditing() || (doc && !doc->GetObjects().isEmpty() && !doc->HasTextGrid()));
    });
    AddCommand(ID_EDIT_COPY_TEXT, [this] { OnEditCopyText(); }, [this](CCmdUI* ui) {
        ui->Enable(m_selection.size() == 1 && m_selection.first()->m_nKind == kindText
                   && !m_selection.first()->GetText().empty());
    });
    AddCommand(ID_EDIT_PASTE_TEXT, [this] { OnEditPasteText(); }, [this](CCmdUI* ui) {
        CLayboardDoc* doc = GetDocument();
        ui->Enable(doc && doc->m_hTextCopy && !m_selection.isEmpty()
                   && std::any_of(m_selection.begin(), m_selection.end(),
                                  [](CDrawObj* o) { return o->m_nKind == kindText; }));
    });
    AddCommand(ID_DELETE_OUTSIDE, [this] { OnDeleteOutside(); }, [this](CCmdUI* ui) {
        ui->Enable(!ObjectsOutsideImage().isEmpty());
    });
}

void CLayboardView::OnEditClear()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc)
        return;
    if (GetCurrentTool() == toolGuide) {
        // Guides are not part of the undo state.
        if (m_guideSelection.isEmpty())
            return;
        const QList<CGuideLine*> guides = m_guideSelection;
        m_guideSelection.clear();
        for (CGuideLine* guide : guides) {
            InvalGuide(guide);
            doc->RemoveGuide(guide);
            delete guide;
        }
        return;
    }
    if (m_selection.isEmpty())
        return;
    for (CDrawObj* obj : m_selection)
        InvalidateObject(obj);
    doc->RecordAction(undoDelete, 0);
    auto* group = new CUndoGroup;
    group->append(doc);
    doc->AddUndoGroup(group);
    for (CDrawObj* obj : m_selection)
        doc->RemoveObject(obj);
    m_selection.clear();
    doc->Recalculate(TRUE);
}

void CLayboardView::OnEditCopy()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || m_selection.isEmpty())
        return;
    QList<CDrawObj*> objects;
    for (CDrawObj* obj : m_selection)
        if (IsCopied(obj))
            objects.append(obj);
    QByteArray block;
    {
        CArchive ar(&block, CArchive::store);
        SetArchiveDocument(ar, doc);
        ar.WriteCount(DWORD(objects.size()));
        for (CDrawObj* obj : objects)
            ar.WriteObject(obj);
        ar.Flush();
    }
    const QString format = objectFormat(doc);
    if (!format.isEmpty()) {
        QStringList texts;
        for (CDrawObj* obj : objects)
            if (obj->m_nKind == kindText)
                texts.append(CStringFromWString(obj->GetText()));
        auto* data = new QMimeData;
        data->setData(format, block);
        if (!texts.isEmpty())
            data->setText(texts.join(QLatin1Char('\n')));
        QApplication::clipboard()->setMimeData(data);
    }
    m_ptLastClick = CPoint(0, 0);
}

void CLayboardView::OnEditPaste()
{
    CLayboardDoc* doc = GetDocument();
    if (!doc || !offersObjects(doc))
        return;
    QByteArray block = QApplication::clipboard()->mimeData()->data(objectFormat(doc));
    QList<CDrawObj*> pasted;
    try {
        CArchive ar(&block, CArchive::load);
        SetArchiveDocument(ar, doc);
        pasted = ReadDrawObjectList(ar);
    } catch (const CArchiveException&) {
        pasted.clear();
        AfxMessageBox(IDS_CLIPBOARD_UNREADABLE);
        return;
    }
    // The table object never travels; a block that holds one is not ours.
    if (std::any_of(pasted.begin(), pasted.end(), [](CDrawObj* o) { return o->m_nKind == kindTable; })) {
        qDeleteAll(pasted);
        AfxMessageBox(IDS_CLIPBOARD_UNREADABLE);
        return;
    }
    Invalidate(TRUE);
    m_selection.clear();
    const int excess = doc->GetObjectCount() + int(pasted.size()) - kMaxDocObjects;
    if (excess > 0) {
        AfxMessageBox(IDS_TOO_MANY_OBJECTS);
        for (int i = 0; i < excess && !pasted.isEmpty(); ++i)
            delete pasted.takeLast();
    }
    if (pasted.isEmpty())
        return;
    CRect bounds, extent;
    bool first = true;
    for (CDrawObj* obj : pasted) {
        obj->m_pDocument = doc;
        const CRect r = obj->GetNormalizedRect();
        bounds = first ? r : bounds | r;
        extent = first ? pastedExtent(obj) : extent | pastedExtent(obj);
        first = false;
    }
    if (m_ptLastClick != CPoint(0, 0)) {
        // The near edge goes to the click, no farther than keeps the block,
        // the figures' handle points with it, within the coordinates a
        // record may hold (a click far out, however it came, moves it to the
        // edge).
        const CSize d(FittingShift((long long)m_ptLastClick.x - bounds.left, extent.left, extent.right),
                      FittingShift((long long)m_ptLastClick.y - bounds.top, extent.top, extent.bottom));
        for (CDrawObj* obj : pasted)
            shiftPasted(obj, d);
        // The last guard: an object its reader would refuse where it lands
        // is not pasted, and the user is told the range its place takes, as
        // the general page tells it.
        for (CDrawObj* obj : pasted) {
            if (obj->RecordFits())
                continue;
            const CRect at = obj->GetNormalizedRect();
            const double target[4] = {double(at.left), double(at.top), double(std::abs(obj->GetWidth())),
                                      double(std::abs(obj->GetHeight()))};
            shiftPasted(obj, CSize(-d.cx, -d.cy));
            doc->ReportRefusedBounds(obj, target);
            qDeleteAll(pasted);
            return;
        }
    }
    for (CDrawObj* obj : pasted)
        m_selection.append(obj);
    doc->RecordAction(undoPaste, 0);
    auto* group = new CUndoGroup;
    group->append(doc);
    doc->AddUndoGroup(group);
    for (CDrawObj* obj : pasted) {
        if (obj->m_nKind == kindText)
            obj->m_nFieldNo = doc->TakeFieldNumber();
        doc->GetObjects().append(obj);
    }
    doc->Recalculate(TRUE);
    doc->SetModifiedFlag();
    Invalidate(TRUE);
}

void CLayboardView::OnEditCopyText()
{
    if (IsDirectEditing())
        EndDirectEdit();
    CLayboardDoc* doc = GetDocument();
    if (!doc || m_selection.isEmpty() || m_selection.first()->m_nKind != kindText)
        return;
    CDrawObj* obj = m_selection.first();
    QByteArray block;
    {
        CArchive ar(&block, CArchive::store);
        WString text = obj->GetText();
        SerializeWString(ar, text);
        ar << obj->m_strExpression;
        ar.Flush();
    }
    HGLOBAL h = GlobalAlloc(GHND, std::size_t(block.size()));
    if (!h)
        return;
    std::memcpy(GlobalLock(h), block.constData(), std::size_t(block.size()));
    GlobalUnlock(h);
    if (doc->m_hTextCopy)
        GlobalFree(doc->m_hTextCopy);
    doc->m_hTextCopy = h;
}

void CLayboardView::OnEditPasteText()
{
    if (IsDirectEditing())
        EndDirectEdit();
    CLayboardDoc* doc = GetDocument();
    if (!doc || m_selection.isEmpty() || !doc->m_hTextCopy)
        return;
    QByteArray block(static_cast<const char*>(GlobalLock(doc->m_hTextCopy)), qsizetype(GlobalSize(doc->m_hTextCopy)));
    GlobalUnlock(doc->m_hTextCopy);
    WString text;
    QString expression;
    try {
        CArchive ar(&block, CArchive::load);
        SerializeWString(ar, text);
        ar >> expression;
    } catch (const CArchiveException&) {
        return;  // our own block: cannot happen, but never half-applied
    }
    for (CDrawObj* obj : m_selection) {
        if (obj->m_nKind != kindText)
            continue;
        obj->SetText(text, TRUE);
        obj->m_strExpression = expression;
    }
    Invalidate(FALSE);
    doc->SetModifiedFlag();
}

QList<CDrawObj*> CLayboardView::ObjectsOutsideImage() const
{
    QList<CDrawObj*> outside;
    CLayboardDoc* doc = GetDocument();
    if (!doc || !HasImage())
        return outside;
    const CSize size = ImageSize();
    for (CDrawObj* obj : doc->GetObjects()) {
        const CRect r = obj->GetNormalizedRect();
        // A rectangle without area shares no pixel with anything.
        const bool shares = r.Width() > 0 && r.Height() > 0 && r.left < size.cx && r.right > 0 && r.top < size.cy
                         && r.bottom > 0;
        if (!shares)
            outside.append(obj);
    }
    return outside;
}

void CLayboardView::OnDeleteOutside()
{
    CLayboardDoc* doc = GetDocument();
    const QList<CDrawObj*> outside = ObjectsOutsideImage();
    if (!doc || outside.isEmpty())
        return;
    if (AfxMessageBox(IDS_ASK_DELETE_OUTSIDE, MB_YESNO) != IDYES)
        return;
    auto* group = new CUndoGroup;
    group->append(doc);
    CDrawObjList list = outside;
    doc->RecordAction(undoDeleteOutside, reinterpret_cast<std::uintptr_t>(&list));
    doc->AddUndoGroup(group);
    for (CDrawObj* obj : outside) {
        RemoveFromSelection(obj);
        doc->RemoveObject(obj);
    }
    doc->Recalculate(TRUE);
    Invalidate(TRUE);
}
