#pragma once
// What the layout objects need of the program around them: the layout
// document, its layout view, its table data, the application with its main
// frame and tools, and the attribute dialogs. The objects come before all of
// these, so they see them only through the abstract classes below; the
// document, the view and the table implement them, and tests use small fakes.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include "components/barcode/barcode.h"
#include "objects/wstring.h"
#include "platform/geometry.h"
#include "platform/memblock.h"
#include "platform/msgbox.h"
#include "platform/wintypes.h"

class CArchive;
class CDrawObj;
class CGuideLine;
class CObject;
class CView;
class SpreadSheet;

// The table data as the objects use it: table coordinates, 0-based columns,
// the current record's cells.
class CObjectTable {
public:
    virtual ~CObjectTable() = default;
    virtual int GetColCount() const = 0;
    virtual WString GetCurrentRowCell(int nCol) = 0;
    virtual void SetCurrentRowCell(int nCol, const WString& text) = 0;
    // The table object's view of the data: the current record's row, the
    // checked records (n = 0: their number; n > 0: the row of the n-th, -1
    // when there are fewer), a cell of the n-th checked record, and the width
    // that the table view's grid shows for a column.
    virtual int GetCurrentRow() const { return 0; }
    virtual int GetCheckedRow(int n) const { return n == 0 ? 0 : -1; }
    virtual WString GetCheckedRowCell(int n, int nCol) const { return WString(); }
    // The first checked record (1-based) whose row is the given row or below
    // it; 0 when there is none.
    virtual int GetFirstCheckedFrom(int nRow) const
    {
        const int n = GetCheckedRow(0);
        for (int i = 1; i <= n; ++i)
            if (GetCheckedRow(i) >= nRow)
                return i;
        return 0;
    }
    virtual double GetColumnWidth(int nCol) const { return 8.0; }
};

// The layout view. Document coordinates are pixels of the background image.
class CObjectView {
public:
    virtual ~CObjectView() = default;
    virtual void DocToClient(CPoint& point) = 0;
    // Not normalised: each corner is mapped on its own.
    virtual void DocToClient(CRect& rect) = 0;
    virtual void ClientToDoc(CPoint& point) = 0;

    // Client pixels = document pixels x num / den.
    virtual int GetZoomNum() const = 0;
    virtual int GetZoomDen() const = 0;
    // The scroll view's state: position, total size, client area, and the
    // scroll itself (which clamps to the limits).
    virtual CPoint GetScrollPosition() const = 0;
    virtual CSize GetTotalSize() const = 0;
    virtual CRect GetClientRect() const = 0;
    virtual void ScrollToPosition(CPoint pt) = 0;

    // While the object is dragged: draws its drag outline at once (XOR, so a
    // second call erases it); else invalidates its area.
    virtual void InvalidateObject(CDrawObj* pObj) = 0;
    // Hint 1 repaints one object.
    virtual void NotifyUpdate(CView* pSender, int nHint, CObject* pItem, BOOL bGuide) = 0;
    virtual void InvalGuide(CGuideLine* pGuide) = 0;
    // The whole view repaints.
    virtual void InvalidateAll() = 0;

    virtual BOOL IsSelected(const CObject* pItem, BOOL bGuide) const = 0;
    // bAdd FALSE first empties the selection (repainting it).
    virtual void Select(CDrawObj* pObj, BOOL bAdd) = 0;
    virtual void RemoveFromSelection(CDrawObj* pObj) = 0;
    // The selected objects in selection order.
    virtual QList<CDrawObj*> GetSelectedObjects() const { return {}; }
    // Guide lines: bAdd FALSE first empties the guide selection; NULL adds none.
    virtual void SelectGuide(CGuideLine* pGuide, BOOL bAdd) {}
    virtual void ScrollToObject(CDrawObj* pObj) = 0;
    // In-place editing runs and the object heads the selection.
    virtual BOOL IsDirectEditObject(CDrawObj* pObj) = 0;

    // After an automatic font fit: when the text attribute sheet is open on
    // its first page and edits this object, its page shows the new height.
    virtual void OnFontFitted(CDrawObj* pObj, int nHeight) = 0;
};

// The layout document.
class CObjectDoc {
public:
    virtual ~CObjectDoc() = default;
    // The format version of the file being read or written (2.038 current).
    virtual double GetVersion() const = 0;
    // NULL while the document has no view (tests, batch work).
    virtual CObjectView* GetView() = 0;
    // NULL while there is no table data. (Named apart from the document's own
    // GetTable, which gives the table data itself.)
    virtual CObjectTable* GetObjectTable() = 0;
    // The table view's hidden calculation sheet; NULL when there is none.
    virtual SpreadSheet* GetCalcSheet() = 0;
    // The background image's size in pixels; FALSE (and an empty size) when
    // there is no background image.
    virtual BOOL GetImageSize(CSize* pSize) const = 0;
    // Half the side of a selection handle's square in client pixels.
    virtual int GetHandleSize() const { return 3; }
    virtual BOOL IsShowFieldInfo() const = 0;
    virtual BOOL IsGuideLocked() const = 0;
    virtual void SetModifiedFlag(BOOL bModified = TRUE) = 0;
    // Appends the object, sets its document, numbers a text object. FALSE
    // (the object not added; the caller deletes it) at the object limit.
    virtual BOOL AddObject(CDrawObj* pObj) = 0;
    // Takes the object out of the list without deleting it.
    virtual void RemoveObject(CDrawObj* pObj) = 0;
    // Recomputes the calculated text objects; repaints unless bNoRedraw.
    virtual void Recalculate(BOOL bNoRedraw) = 0;
    // Records the document's undoCreate for this one object and hands the
    // document a new undo group holding only the document's history.
    virtual void RecordCreation(CDrawObj* pObj) = 0;
    // "表ｵﾌﾞｼﾞｪｸﾄを表示状態で印刷": the table object prints as displayed.
    virtual BOOL IsPrintTableAsShown() const { return TRUE; }
    // While printing, the 1-based number of the page being drawn.
    virtual int GetCurRecord() const { return 0; }
};

// The document that objects being loaded or stored belong to: the archive
// carries it as a CObjectDoc pointer.
inline void SetArchiveDocument(CArchive& ar, CObjectDoc* pDoc);
inline CObjectDoc* GetArchiveDocument(const CArchive& ar);

// A face of the font bar's font-name list.
struct CFontFace {
    QString strFaceName;
    BYTE nCharSet = 1;
    BYTE nPitchAndFamily = 0;
};

// The picture dialog of a new image object: the settings go in and come back
// confirmed, with the chosen file and the filter index.
struct CImageObjDialogValues {
    HGLOBAL hPreviewDib = nullptr;  // the object's picture (the caller's)
    int nClipShape = 0;
    int nStarPoints = 5;
    BOOL bTrans = FALSE;
    BOOL bKeepAspect = TRUE;
    COLORREF crTransparent = RGB(255, 255, 255);
    QString strPath;
    int nFilterIndex = 1;
};

// The table-object sheet as a new table object runs it: loaded from the
// object when made, registered with the layout view while it lives.
class CBookSheetRun {
public:
    virtual ~CBookSheetRun() = default;
    // TRUE when confirmed.
    virtual BOOL DoModal() = 0;
    // The shown columns in the sheet's column list.
    virtual int GetShownColumnCount() const = 0;
    virtual void SaveToObject() = 0;
};

// The application, its main frame, the mouse tools, the dialogs the objects
// open and the messages they give. The program installs its own; until then
// (and in tests that do not install one) these defaults apply: no font bar,
// the date pictures of the application's first entry "yyyy", the dialogs
// cancelled, the messages in the platform's message box.
class CObjectServices {
public:
    virtual ~CObjectServices() = default;

    // The application's date pictures (its first entry is what a text object
    // made by the default constructor takes).
    virtual QStringList GetDateFormats() const { return {QStringLiteral("yyyy")}; }

    // The font bar's lookup of a new object's face: selects name with the
    // charset, takes the combo's text, selects it again by prefix and looks
    // for an entry with exactly that text. FALSE when there is none.
    virtual BOOL LookupFontFace(const QString& name, BYTE nCharSet, CFontFace* pFace) { return FALSE; }
    // The font bar shows the height shared by the selected text objects.
    virtual void UpdateFontSizeFromSelection() {}

    // The handle the select tool hit when the current drag began.
    virtual int GetDragHandle() const { return 0; }
    // The select tool goes on dragging another handle (a line's ends exchanged).
    virtual void SetDragHandle(int nHandle) {}
    // The current tool becomes the select tool.
    virtual void SetSelectTool() {}

    // The bulk-text dialog: rows and columns in, the confirmed ones out.
    virtual BOOL RunBulkTextDialog(int* pRows, int* pCols) { return FALSE; }
    // The shape attribute sheet on a list holding only this new shape; TRUE
    // when it was confirmed (it has then given the shape its kind).
    virtual BOOL RunShapeSheet(CDrawObj* pShape) { return FALSE; }

    // The barcode library's entry points (each may be NULL).
    virtual BarcodeEntries GetBarcodeEntries() const { return BarcodeEntries(); }
    // The barcode sheet on a list holding only this object; TRUE when
    // confirmed (its page has then written the object).
    virtual BOOL RunBarcodeSheet(CDrawObj* pObj) { return FALSE; }
    // The table-object sheet for this object; NULL stands for a cancel.
    virtual std::unique_ptr<CBookSheetRun> CreateBookSheet(CDrawObj* pObj) { return nullptr; }
    // The picture dialog, starting in the image object's last folder.
    virtual BOOL RunImageObjDialog(CImageObjDialogValues* pValues) { return FALSE; }
    // The last folder (with its trailing separator) and filter index of it.
    virtual void SetImageObjOpenPath(const QString& strFolder, int nFilterIndex) {}

    // Tells the user the string table's text nIDPrompt, with strArg in its
    // place when given, in a box of type nType (MB_*); the button that
    // answered it (ID*). Work without a window installs services that answer
    // here instead.
    virtual int ShowMessage(UINT nIDPrompt, UINT nType, const QString& strArg = QString());
};

// Never NULL: the installed services, else the defaults.
CObjectServices* GetObjectServices();
// NULL goes back to the defaults. The caller keeps ownership.
void SetObjectServices(CObjectServices* pServices);
// The attribute sheets and their dialogs come after the application: the
// program installs them here, and the application's services hand the
// sheet and dialog hooks on to them. Never NULL (the defaults).
CObjectServices* GetSheetServices();
void SetSheetServices(CObjectServices* pServices);

#include "platform/archive.h"

inline void SetArchiveDocument(CArchive& ar, CObjectDoc* pDoc) { ar.m_pDocument = pDoc; }
inline CObjectDoc* GetArchiveDocument(const CArchive& ar) { return static_cast<CObjectDoc*>(ar.m_pDocument); }
