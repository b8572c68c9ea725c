#include <QApplication>
#include "app/layboardapp.h"
#if __has_include("view/programframe.h")
#include "view/programframe.h"
#define ORV_HAVE_PROGRAM_FRAME 1
#endif

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
#if ORV_HAVE_PROGRAM_FRAME
    // The main frame with the layout view and the table pane.
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
#endif
    CLayboardApp theApp;
    return theApp.Run();
}
