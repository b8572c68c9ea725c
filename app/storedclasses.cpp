#include "app/storedclasses.h"
#include "objects/drawkinds.h"
#include "objects/image.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/wstringcoll.h"
#include "platform/object.h"
#include "table/table.h"

void RegisterStoredClasses()
{
    // Named here (the object kinds' classes in their table), so that the
    // linker keeps each class's file in the program.
    for (const DrawKindInfo& kind : DrawKinds())
        CRuntimeClass::Register(kind.pClass);
    for (const CRuntimeClass* cls : {
             RUNTIME_CLASS(CDrawObj),
             RUNTIME_CLASS(CGuideLine),
             RUNTIME_CLASS(CWStringArray),
             RUNTIME_CLASS(CWStringList),
             RUNTIME_CLASS(CImage),
             RUNTIME_CLASS(CTable),
         })
        CRuntimeClass::Register(cls);
}
