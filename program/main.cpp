#include <QApplication>
#include "app/layboardapp.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    CLayboardApp theApp;
    return theApp.Run();
}
