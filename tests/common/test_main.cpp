// One QApplication for the whole test binary, under the offscreen platform
// unless the caller chose another, with the program's stored classes known.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "app/storedclasses.h"
#include "tests/common/childprocess.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A profile of the test process's own: the documents a test makes take
    // their print settings from it and write them back, and one left by an
    // earlier run (or by another test binary running beside it) in the
    // user's profile would move every page they print.
    QTemporaryDir config;
    if (qEnvironmentVariableIsEmpty("ORV_TEST_CHILD") && config.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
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
