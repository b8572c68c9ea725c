#pragma once
// The splash window shown while the program starts: the splash bitmap in a
// frameless window kept on top, centred on the primary screen.
#include <QPixmap>
#include <QSplashScreen>
#include "platform/wintypes.h"

class CLogo : public QSplashScreen {
public:
    CLogo();
    // Shows the bitmap of that id; FALSE when the window cannot be shown.
    BOOL Create(UINT bitmapId);
    // The bitmap: 400 x 337 pixels.
    static QPixmap LoadSplashBitmap(UINT bitmapId);
};
