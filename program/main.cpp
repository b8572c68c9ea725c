#include <QApplication>
#include "app/layboardapp.h"
#include "view/programframe.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // The main frame with the layout view and the table pane.
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
    CLayboardApp theApp;
    return theApp.Run();
}
