// One QApplication for the whole test binary, under the offscreen platform
// unless the caller chose another, with the program's stored classes known.
#include <QApplication>
#include <gtest/gtest.h>
#include "app/storedclasses.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterStoredClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
