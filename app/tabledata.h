#pragma once
// The document's table-data commands: load (open or import) and save.
#include <QString>
#include <functional>
#include "table/table.h"

// The file dialogs of the commands and the progress window of loads; each
// dialog returns the chosen path (empty when cancelled) and takes the
// initial folder and in/out the filter index counted from 1. Empty members
// use the program's own dialogs and no progress window.
struct TableDataDialogs {
    std::function<QString(const QString& folder, int* filter)> open;
    std::function<QString(const QString& folder, int* filter)> save;
    std::function<TableLoadProgress()> progress;
};
void SetTableDataDialogs(TableDataDialogs dialogs);

// The table's reach into the document (modified flag, layout redraw).
void InstallTableHooks();
