/*
 * Keeps one constant table with a row for each kind of layout object and looks rows up by kind
 * number, tool number or runtime class. A row carries the function that makes its object, so
 * CreateDrawObjOfKind needs no switch over the kinds. Lookup by kind is a plain index, which is
 * why compile-time checks hold the number of rows and their order to the kind numbers. The rows
 * are constants, so the pointers handed out stay valid and need no release.
 */
#include "objects/drawkinds.h"
#include <iterator>
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "objects/drawtemptexts.h"
#include "objects/kdrawimg.h"
#include "objects/kdrawrect.h"
#include "objects/recogobj.h"
#include "platform/cursors.h"
#include "resources/resource.h"

namespace {

// A constructor has no address that a table can hold, so each instance of this template wraps one
// behind the common signature of pfnCreate. The caller owns the result.
template <class T>
CDrawObj* make(const CRect& rect, CObjectDoc* pDoc)
{
    return new T(rect, pDoc);
}

// Constant data, so that the mouse tools built at start may read it.
constexpr DrawKindInfo kKinds[] = {
    {.nKind = kindText, .pClass = RUNTIME_CLASS(CDrawRect), .pfnCreate = make<CDrawRect>,
     .nTool = 1, .nToolCommand = ID_TOOL_TEXT, .nToolCursor = IDC_CROSS,
     .nSelectCommand = ID_SELECT_TEXT_OBJECTS, .pszSelectName = "文字",
     .bStored = true, .bCounted = true, .bOnePerDocument = false, .bNeedsTableData = false,
     .bDialogCompletesCreation = false},
    {.nKind = kindImage, .pClass = RUNTIME_CLASS(CKDrawImg), .pfnCreate = make<CKDrawImg>,
     .nTool = 2, .nToolCommand = ID_TOOL_IMAGE, .nToolCursor = IDC_CROSS,
     .nSelectCommand = ID_SELECT_IMAGE_OBJECTS, .pszSelectName = "画像",
     .bStored = true, .bCounted = true, .bOnePerDocument = false, .bNeedsTableData = false,
     .bDialogCompletesCreation = true},
    {.nKind = kindShape, .pClass = RUNTIME_CLASS(CKDrawRect), .pfnCreate = make<CKDrawRect>,
     .nTool = 3, .nToolCommand = ID_TOOL_SHAPE, .nToolCursor = IDC_CROSS,
     .nSelectCommand = ID_SELECT_SHAPE_OBJECTS, .pszSelectName = "図形",
     .bStored = true, .bCounted = true, .bOnePerDocument = false, .bNeedsTableData = false,
     .bDialogCompletesCreation = true},
    {.nKind = kindTableRange, .pClass = RUNTIME_CLASS(CRecogObj), .pfnCreate = make<CRecogObj>,
     .nTool = 4, .nToolCommand = ID_TOOL_TABLE_RANGE, .nToolCursor = IDC_CROSS,
     .nSelectCommand = 0, .pszSelectName = nullptr,
     .bStored = false, .bCounted = false, .bOnePerDocument = false, .bNeedsTableData = false,
     .bDialogCompletesCreation = false},
    {.nKind = kindBarcode, .pClass = RUNTIME_CLASS(CDrawBarcode), .pfnCreate = make<CDrawBarcode>,
     .nTool = 5, .nToolCommand = ID_TOOL_BARCODE, .nToolCursor = IDC_CROSS,
     .nSelectCommand = ID_SELECT_BARCODE_OBJECTS, .pszSelectName = "ﾊﾞｰｺｰﾄﾞ",
     .bStored = true, .bCounted = true, .bOnePerDocument = false, .bNeedsTableData = false,
     .bDialogCompletesCreation = true},
    {.nKind = kindTable, .pClass = RUNTIME_CLASS(CDrawBook), .pfnCreate = make<CDrawBook>,
     .nTool = 6, .nToolCommand = ID_CREATE_TABLE_OBJECT, .nToolCursor = IDC_CROSS,
     .nSelectCommand = 0, .pszSelectName = nullptr,
     .bStored = true, .bCounted = true, .bOnePerDocument = true, .bNeedsTableData = true,
     .bDialogCompletesCreation = true},
    // The bulk-text grid lives only while it is placed: it becomes text
    // objects, which count.
    {.nKind = kindBulkText, .pClass = RUNTIME_CLASS(CDrawTempTexts), .pfnCreate = make<CDrawTempTexts>,
     .nTool = 7, .nToolCommand = ID_TOOL_BULK_TEXT, .nToolCursor = IDC_CROSS,
     .nSelectCommand = 0, .pszSelectName = nullptr,
     .bStored = true, .bCounted = false, .bOnePerDocument = false, .bNeedsTableData = false,
     .bDialogCompletesCreation = true},
};
static_assert(std::size(kKinds) == kDrawKindCount, "every kind has its row");

// Runs at compile time, so a row inserted out of place stops the build instead of making
// FindDrawKind return another kind's row.
constexpr bool inNumberOrder()
{
    for (int i = 0; i < kDrawKindCount; ++i)
        if (kKinds[i].nKind != i)
            return false;
    return true;
}
// FindDrawKind indexes the table by the kind.
static_assert(inNumberOrder(), "the rows are in the order of the kinds");

} // namespace

std::span<const DrawKindInfo> DrawKinds()
{
    return kKinds;
}

// The range test comes before the index, so a negative number or one from kDrawKindCount upwards
// gives NULL and does not read outside the table.
const DrawKindInfo* FindDrawKind(int nKind)
{
    return nKind >= 0 && nKind < kDrawKindCount ? &kKinds[nKind] : nullptr;
}

// Tool numbers are not kind numbers: the first row has kind 0 but tool 1, so the tool cannot serve
// as an index and the rows are searched.
const DrawKindInfo* FindDrawKindOfTool(int nTool)
{
    for (const DrawKindInfo& kind : kKinds)
        if (kind.nTool == nTool)
            return &kind;
    return nullptr;
}

// Compares class addresses, so the match is exact: a class derived from a listed one is not found
// under its base.
const DrawKindInfo* FindDrawKindOfClass(const CRuntimeClass* pClass)
{
    for (const DrawKindInfo& kind : kKinds)
        if (kind.pClass == pClass)
            return &kind;
    return nullptr;
}

CDrawObj* CreateDrawObjOfKind(int nKind, const CRect& rect, CObjectDoc* pDoc)
{
    const DrawKindInfo* kind = FindDrawKind(nKind);
    if (!kind)
        return nullptr;
    // The kind number is set after the constructor has finished, so a constructor must not depend
    // on it. This function does not itself add the object to the document.
    CDrawObj* obj = kind->pfnCreate(rect, pDoc);
    obj->m_nKind = WORD(kind->nKind);
    return obj;
}
