#pragma once
// The checks that scan: SANE with a configuration folder of the process's
// own, named by SANE_CONFIG_DIR, and the source's scan dialog. SANE keeps the first folder it found for the
// whole process, so there is one per process; the files in it are read again
// at every start of the source manager, so each check writes its own.
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <QWidget>
#include "tests/common/files.h"

// dll.conf lists the backends ("test\n", "pnm\n"); test.conf configures
// SANE's test backend.
inline void ConfigureSane(const QByteArray& backends, const QByteArray& testConf = QByteArray())
{
    static QTemporaryDir dir;
    WriteAll(dir.filePath(QStringLiteral("dll.conf")), backends);
    WriteAll(dir.filePath(QStringLiteral("test.conf")), testConf);
    qputenv("SANE_CONFIG_DIR", dir.path().toLocal8Bit());
}

// The scan dialog while it is shown; null when none is.
inline QWidget* VisibleScanDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("scanDialog") && w->isVisible())
            return w;
    return nullptr;
}
