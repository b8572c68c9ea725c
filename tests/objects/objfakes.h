/*
 * The fakes answer the objects' calls from plain public fields that a test sets beforehand, and
 * count or store the calls that would have had an effect. A document hands out its view and table
 * through pointers it does not own, and both are null until a test fills them in. Objects reach
 * the document through the back pointer set by AddObject. A ProfileScope has to exist before
 * objects are made, as their defaults are read from the profile.
 */
#pragma once
// Small stand-ins for the document, its view and its table, recording what
// the objects asked of them.
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>
#include "objects/drawobj.h"
#include "objects/services.h"
#include "platform/profile.h"

class FakeTable : public CObjectTable {
public:
    int GetColCount() const override { return cols; }
    // Indexing the map adds an empty entry for a column not yet set, so such a cell reads as empty
    // text. The column number is not checked against cols.
    WString GetCurrentRowCell(int nCol) override { return cells[nCol]; }
    void SetCurrentRowCell(int nCol, const WString& text) override { cells[nCol] = text; }
    int cols = 3;
    std::map<int, WString> cells;
};

class FakeView : public CObjectView {
public:
    // Client = document x zoom - scroll.
    void DocToClient(CPoint& p) override { p = CPoint(p.x * num / den - scroll.x, p.y * num / den - scroll.y); }
    void DocToClient(CRect& r) override
    {
        // The corners are converted one by one through the point version, so both follow the same
        // integer rounding.
        CPoint a = r.TopLeft(), b = r.BottomRight();
        DocToClient(a);
        DocToClient(b);
        r = CRect(a, b);
    }
    // Undoes DocToClient: the scroll offset is added back before the zoom is divided out. Integer
    // division loses remainders: at zoom 1/2 without scrolling, document 5 becomes client 2 and
    // comes back as 4.
    void ClientToDoc(CPoint& p) override { p = CPoint((p.x + scroll.x) * den / num, (p.y + scroll.y) * den / num); }
    int GetZoomNum() const override { return num; }
    int GetZoomDen() const override { return den; }
    CPoint GetScrollPosition() const override { return scroll; }
    CSize GetTotalSize() const override { return total; }
    CRect GetClientRect() const override { return client; }
    void ScrollToPosition(CPoint pt) override
    {
        // The position is taken as given, with no clamping to the total size.
        scroll = pt;
        ++scrolls;
    }
    void InvalidateObject(CDrawObj*) override { ++invalidations; }
    void NotifyUpdate(CView*, int, CObject*, BOOL) override { ++updates; }
    void InvalGuide(CGuideLine*) override { ++guideInvalidations; }
    void InvalidateAll() override { ++wholeRepaints; }
    BOOL IsSelected(const CObject* p, BOOL bGuide) const override
    {
        // Guide lines and objects have separate selections, so selecting one kind does not show up
        // in the other.
        const auto& s = bGuide ? guideSelection : selection;
        return std::find(s.begin(), s.end(), p) != s.end();
    }
    void Select(CDrawObj* p, BOOL bAdd) override
    {
        // Without bAdd the new object replaces the selection. The check that follows keeps an
        // object from being listed twice.
        if (!bAdd)
            selection.clear();
        if (!IsSelected(p, FALSE))
            selection.push_back(p);
    }
    void RemoveFromSelection(CDrawObj* p) override { std::erase(selection, p); }
    void ScrollToObject(CDrawObj* p) override { scrolledTo = p; }
    BOOL IsDirectEditObject(CDrawObj* p) override { return p == editing; }
    void OnFontFitted(CDrawObj*, int nHeight) override { fittedHeight = nHeight; }

    int num = 1, den = 1;
    CPoint scroll;
    CSize total{2000, 2000};
    CRect client{0, 0, 800, 600};
    int scrolls = 0, invalidations = 0, updates = 0, guideInvalidations = 0, wholeRepaints = 0;
    std::vector<const CObject*> selection, guideSelection;
    CDrawObj* scrolledTo = nullptr;
    CDrawObj* editing = nullptr;
    int fittedHeight = 0;
};

class FakeDoc : public CObjectDoc {
public:
    double GetVersion() const override { return version; }
    CObjectView* GetView() override { return view; }
    CObjectTable* GetObjectTable() override { return table; }
    SpreadSheet* GetCalcSheet() override { return sheet; }
    BOOL GetImageSize(CSize* pSize) const override
    {
        *pSize = hasImage ? image : CSize();
        // Without an image the size is zeroed as well, so the caller does not go on with an old
        // one.
        return hasImage;
    }
    BOOL IsShowFieldInfo() const override { return showFieldInfo; }
    BOOL IsGuideLocked() const override { return guideLocked; }
    // Calls that clear the flag are counted too; look at modified for the state and at
    // modifiedCalls for the activity.
    void SetModifiedFlag(BOOL b) override
    {
        modified = b;
        ++modifiedCalls;
    }
    BOOL AddObject(CDrawObj* p) override
    {
        // The object needs this pointer to reach its view and table. The list holds raw pointers
        // and deletes nothing.
        p->m_pDocument = this;
        objects.push_back(p);
        return TRUE;
    }
    // Takes the pointer out of the list without deleting the object or resetting its m_pDocument.
    void RemoveObject(CDrawObj* p) override { std::erase(objects, p); }
    void Recalculate(BOOL) override { ++recalcs; }
    void RecordCreation(CDrawObj* p) override { created.push_back(p); }

    // The version at which records are written when a test sets no other.
    double version = 2.038;
    CObjectView* view = nullptr;
    CObjectTable* table = nullptr;
    SpreadSheet* sheet = nullptr;
    bool hasImage = true;
    CSize image{1000, 800};
    BOOL showFieldInfo = FALSE, guideLocked = FALSE, modified = FALSE;
    int modifiedCalls = 0, recalcs = 0;
    std::vector<CDrawObj*> objects, created;
};

// Every test reads the "Environ" defaults from a profile of its own.
class ProfileScope {
public:
    ProfileScope() { SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini"))); }
    // This body runs before m_dir is destroyed, so the profile path is changed while its directory
    // still exists.
    ~ProfileScope() { SetProfileFile(QString()); }

private:
    QTemporaryDir m_dir;
};
