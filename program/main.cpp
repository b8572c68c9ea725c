#include <QApplication>
#include "app/layboardapp.h"
#include "platform/typeahead.h"
#include "sheets/propsheets.h"
#include "view/programframe.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    KeepTypeAheadForDialogs();
    // The main frame with the layout view and the table pane.
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
    InstallAttributeSheets();
    CLayboardApp theApp;
    return theApp.Run();
}
