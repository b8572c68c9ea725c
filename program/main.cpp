#include <QApplication>
#include "app/layboardapp.h"
#include "sheets/propsheets.h"
#include "view/programframe.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // The main frame with the layout view and the table pane.
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
    InstallAttributeSheets();
    CLayboardApp theApp;
    return theApp.Run();
}
