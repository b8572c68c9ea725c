// The command that opens the attribute defaults of new text objects.
#include "app/appdialogs.h"
#include "app/layboardapp.h"

namespace {
CAppDialogs*& installedDialogs()
{
    static CAppDialogs* dialogs = nullptr;
    return dialogs;
}
}  // namespace

CAppDialogs* GetAppDialogs()
{
    return installedDialogs();
}

void SetAppDialogs(CAppDialogs* pDialogs)
{
    installedDialogs() = pDialogs;
}

void CLayboardApp::OnAttributeDefaults()
{
    EndLayoutEditing();
    if (GetAppDialogs())
        GetAppDialogs()->RunAttrDefaultsDialog(this);
}
