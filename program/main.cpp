#include <QApplication>
#include "app/layboardapp.h"
#include "view/programframe.h"
#include "view/screentest.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // The main frame with the layout view and the table pane.
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
    CLayboardApp theApp;
    InstallScreenTestSwitches();
    return theApp.Run();
}
