#pragma once
// Shared steps of the table's file writers and readers.
#include "platform/wintypes.h"

// The question before a CSV or Excel file is written, which keeps only the
// cell texts: TRUE when the user goes on.
BOOL AskTableLossWarning();

class CTable;
// Fresh empty cells of the imported size in the standard format, item-name
// row off.
void BeginImport(CTable& table, int rows, int cols);
// Every imported row is printed.
void EndImport(CTable& table, int rows);
