#include "app/storedclasses.h"
#include "objects/image.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/kdrawimg.h"
#include "objects/drawobj.h"
#include "objects/drawrect.h"
#include "objects/guideline.h"
#include "objects/kdrawrect.h"
#include "objects/recogobj.h"
#include "objects/drawtemptexts.h"
#include "objects/wstringcoll.h"
#include "platform/object.h"
#include "table/table.h"

void RegisterStoredClasses()
{
    // Named here, so that the linker keeps each class's file in the program.
    for (const CRuntimeClass* cls : {
             RUNTIME_CLASS(CDrawObj),
             RUNTIME_CLASS(CDrawRect),
             RUNTIME_CLASS(CKDrawRect),
             RUNTIME_CLASS(CKDrawImg),
             RUNTIME_CLASS(CDrawBarcode),
             RUNTIME_CLASS(CDrawBook),
             RUNTIME_CLASS(CDrawTempTexts),
             RUNTIME_CLASS(CRecogObj),
             RUNTIME_CLASS(CGuideLine),
             RUNTIME_CLASS(CWStringArray),
             RUNTIME_CLASS(CWStringList),
             RUNTIME_CLASS(CImage),
             RUNTIME_CLASS(CTable),
         })
        CRuntimeClass::Register(cls);
}
