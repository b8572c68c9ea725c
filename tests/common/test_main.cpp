// One QApplication for the whole test binary, under the offscreen platform
// unless the caller chose another, with the program's stored classes known.
#include <QApplication>
#include <gtest/gtest.h>
#include "app/storedclasses.h"
#include "tests/common/childprocess.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterStoredClasses();
    // Started as a helper process of a test: run that helper alone.
    if (const QByteArray child = qgetenv("ORV_TEST_CHILD"); !child.isEmpty()) {
        const auto it = ChildProcesses().find(child.toStdString());
        return it == ChildProcesses().end() ? 2 : it->second();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
