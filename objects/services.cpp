#include "objects/services.h"

namespace {
CObjectServices s_defaults;
CObjectServices* s_pServices = nullptr;
} // namespace

CObjectServices* GetObjectServices()
{
    return s_pServices ? s_pServices : &s_defaults;
}

void SetObjectServices(CObjectServices* pServices)
{
    s_pServices = pServices;
}
