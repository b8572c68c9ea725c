#pragma once
// The kinds of layout objects in one table: what each kind is (its class and
// how a new one is made), how the program offers it (its creation tool, the
// command that chooses the tool, the command that selects every object of
// the kind) and the rules the document keeps for it. Code that treats the
// kinds alike reads this table instead of naming them; a new kind is a row
// in drawkinds.cpp plus its own files.
//
// What a later folder adds to a kind (the view its mouse tool, the sheets
// the sheet that edits it) is registered there against the kind through
// DrawKindParts, and the tests check that every kind has every part.
#include <array>
#include <span>
#include "objects/drawobj.h"

struct CRuntimeClass;

struct DrawKindInfo {
    DrawObjKind nKind;
    // The class that documents, table files and the clipboard store it as.
    const CRuntimeClass* pClass;
    // A new object of the kind over the rectangle (document coordinates).
    CDrawObj* (*pfnCreate)(const CRect& rect, CObjectDoc* pDoc);
    // Its creation tool's number, the command that chooses that tool, and
    // the standard cursor the tool shows over the view.
    int nTool;
    UINT nToolCommand;
    UINT nToolCursor;
    // The command that selects every object of the kind and the kind's name
    // in that command's messages; 0 and NULL for a kind without one.
    UINT nSelectCommand;
    const char* pszSelectName;
    // The document's file holds it (table ranges are found in the image
    // again instead).
    bool bStored;
    // It counts toward the document's object limit.
    bool bCounted;
    // A document holds at most one, and its tool works only over table data.
    bool bOnePerDocument;
    bool bNeedsTableData;
    // A new object's own dialog ends its creation (OnEditProperties): the
    // dialog records the creation, or the object removes itself on Cancel.
    // Other kinds are recorded when the creating drag ends.
    bool bDialogCompletesCreation;
};

// Every kind, in the order of its number.
std::span<const DrawKindInfo> DrawKinds();
// NULL for a number that is no kind, for a tool that makes no kind, for a
// class that is no kind's.
const DrawKindInfo* FindDrawKind(int nKind);
const DrawKindInfo* FindDrawKindOfTool(int nTool);
const DrawKindInfo* FindDrawKindOfClass(const CRuntimeClass* pClass);
// A new object of the kind with its kind set; NULL for a number that is no
// kind.
CDrawObj* CreateDrawObjOfKind(int nKind, const CRect& rect, CObjectDoc* pDoc);

// One part that a later folder gives every kind, registered there against
// the kind: Part is a pointer (or function pointer) type of that folder.
template <class Part>
class DrawKindParts {
public:
    static void Register(int nKind, Part part)
    {
        if (FindDrawKind(nKind))
            registered()[nKind] = part;
    }
    // NULL for a kind without the part.
    static Part Find(int nKind) { return FindDrawKind(nKind) ? registered()[nKind] : Part(); }
    // The first kind that has no part registered, -1 when every kind has one.
    static int FirstMissing()
    {
        for (const DrawKindInfo& kind : DrawKinds())
            if (!Find(kind.nKind))
                return kind.nKind;
        return -1;
    }

private:
    static std::array<Part, kDrawKindCount>& registered()
    {
        static std::array<Part, kDrawKindCount> parts{};
        return parts;
    }
};
