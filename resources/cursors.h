#pragma once
// The program's own cursors (the IDC_ ids of resources/resource.h), drawn
// black with a white rim; the standard ones are the platform's.
#include "platform/cursors.h"

// A numbered cursor of the program, made once and kept; null for an unknown
// number.
HCURSOR LoadCursor(UINT id);
