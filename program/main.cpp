#include <QApplication>
#include "app/layboardapp.h"
#include "view/programframe.h"
#include "view/screentest.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CLayboardApp theApp;
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
    InstallScreenTestSwitches();
    return theApp.Run();
}
