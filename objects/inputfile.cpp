#include "objects/inputfile.h"
#include "objects/services.h"
#include "platform/filepath.h"
#include "resources/resource.h"

BOOL CheckInputFile(const QString& path)
{
    if (!IsNonRegularFile(path)) {
        // A save killed midway in this folder left its new file: it goes
        // now that the program works here again.
        RemoveStaleSaveFiles(FolderOf(path));
        return TRUE;
    }
    ReportNotAFile(path);
    return FALSE;
}

void ReportNotAFile(const QString& path)
{
    GetObjectServices()->ShowMessage(IDS_NOT_A_FILE, MB_ICONEXCLAMATION, path);
}
