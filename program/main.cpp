#include <QApplication>
#include "app/layboardapp.h"
#include "platform/buttonkeys.h"
#include "platform/filepath.h"
#include "platform/typeahead.h"
#include "platform/xfocus.h"
#include "sheets/propsheets.h"
#include "view/programframe.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    KeepTypeAheadForDialogs();
    ClickButtonsAtOnceByTheirKeys();
    KeepFocusWhereTheKeyboardIs();
    // What Qt's own options left of the arguments, with a file name's bytes
    // kept whatever they are.
    CLayboardApp::SetCommandLine(DecodeArguments(argc, argv));
    // The main frame with the layout view and the table pane.
    CLayboardApp::SetFrameFactory(&CreateProgramFrame);
    InstallAttributeSheets();
    CLayboardApp theApp;
    return theApp.Run();
}
