#include "objects/services.h"

namespace {
CObjectServices s_defaults;
CObjectServices* s_pServices = nullptr;
CObjectServices* s_pSheetServices = nullptr;
} // namespace

int CObjectServices::ShowMessage(UINT nIDPrompt, UINT nType)
{
    return AfxMessageBox(nIDPrompt, nType);
}

CObjectServices* GetObjectServices()
{
    return s_pServices ? s_pServices : &s_defaults;
}

void SetObjectServices(CObjectServices* pServices)
{
    s_pServices = pServices;
}

CObjectServices* GetSheetServices()
{
    return s_pSheetServices ? s_pSheetServices : &s_defaults;
}

void SetSheetServices(CObjectServices* pServices)
{
    s_pSheetServices = pServices;
}
