/*
 * Keeps a map from class name to run-time class, filled by Register and read by FromName, and
 * answers questions of descent by following the base-class links up to CObject, whose link is
 * null.
 */
#include "platform/object.h"
#include <cstring>
#include <map>
#include <string>

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

namespace {
std::map<std::string, const CRuntimeClass*>& registry()
{
    static std::map<std::string, const CRuntimeClass*> r;
    return r;
}
} // namespace

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls)
{
    // A later class of the same name takes the earlier one's place.
    registry()[cls->m_lpszClassName] = cls;
}
