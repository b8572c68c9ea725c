#include "objects/inputfile.h"
#include "objects/services.h"
#include "platform/filepath.h"
#include "resources/resource.h"

BOOL CheckInputFile(const QString& path)
{
    if (!IsNonRegularFile(path))
        return TRUE;
    ReportNotAFile(path);
    return FALSE;
}

void ReportNotAFile(const QString& path)
{
    GetObjectServices()->ShowMessage(IDS_NOT_A_FILE, MB_ICONEXCLAMATION, path);
}
