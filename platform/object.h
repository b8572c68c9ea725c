#pragma once
// Run-time classes and the base of every archived object. A class's name and
// schema are part of the document format: the archive writes them in its tags.
#include <QString>
#include "platform/wintypes.h"

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The serialisable class of that name, or NULL.
    static const CRuntimeClass* FromName(const char* name);
    // Adds a class to the names FromName knows; registering it again does
    // nothing more. The program registers its stored classes explicitly at
    // start (a static initialiser would be lost with a file the linker drops).
    static void Register(const CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    virtual void Serialize(CArchive&) {}
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

// In the class body.
#define ORV_DECLARE_DYNAMIC(cls)                                                     \
public:                                                                              \
    static const CRuntimeClass class##cls;                                           \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }

#define ORV_DECLARE_SERIAL(cls)                                                      \
    ORV_DECLARE_DYNAMIC(cls)                                                         \
    static CObject* CreateObject();

// In one source file.
#define ORV_IMPLEMENT_SERIAL(cls, base, schema)                                      \
    CObject* cls::CreateObject() { return new cls; }                                 \
    const CRuntimeClass cls::class##cls = {#cls, schema, cls::CreateObject, RUNTIME_CLASS(base)};
