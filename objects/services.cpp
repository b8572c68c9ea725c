/*
 * Keeps two separately installed service pointers, one for the program and one for the attribute
 * sheets, both falling back on the same default object. Neither is owned, so an installed object
 * must stay alive until it is replaced.
 */
#include "objects/services.h"
#include "platform/stringtable.h"

namespace {
CObjectServices s_defaults;
CObjectServices* s_pServices = nullptr;
CObjectServices* s_pSheetServices = nullptr;
} // namespace

int CObjectServices::ShowMessage(UINT nIDPrompt, UINT nType, const QString& strArg)
{
    if (strArg.isEmpty())
        return AfxMessageBox(nIDPrompt, nType);
    return AfxMessageBox(LoadResString(nIDPrompt, strArg), nType);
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
