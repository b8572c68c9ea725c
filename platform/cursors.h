#pragma once
// Cursors: the standard ones come from Qt; the program's own numbered ones
// are drawn in resources/cursors.h.
#include <QCursor>
#include "platform/wintypes.h"

class QWidget;

using HCURSOR = const QCursor*;

constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;

// A standard cursor; the arrow for an unknown id. Never null.
HCURSOR LoadStandardCursor(UINT idc);
// Shows the cursor over the window; returns the one it had (null for none set).
HCURSOR SetCursor(QWidget* window, HCURSOR cursor);
