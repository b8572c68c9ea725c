#include "app/storedclasses.h"
#include "objects/drawkinds.h"
#include "objects/image.h"
#include "objects/drawobj.h"
#include "objects/guideline.h"
#include "objects/wstringcoll.h"
#include "platform/object.h"
#include "table/table.h"

QList<const CRuntimeClass*> StoredClasses()
{
    // Named here (the object kinds' classes in their table), so that the
    // linker keeps each class's file in the program.
    QList<const CRuntimeClass*> classes;
    for (const DrawKindInfo& kind : DrawKinds())
        classes.append(kind.pClass);
    classes << RUNTIME_CLASS(CDrawObj) << RUNTIME_CLASS(CGuideLine) << RUNTIME_CLASS(CWStringArray)
            << RUNTIME_CLASS(CWStringList) << RUNTIME_CLASS(CImage) << RUNTIME_CLASS(CTable);
    return classes;
}

void RegisterStoredClasses()
{
    for (const CRuntimeClass* cls : StoredClasses())
        CRuntimeClass::Register(cls);
}
