#pragma once
// Screenshots a check takes, kept beside the build's programs for a person
// to look at (build/screenshots/<name>).
#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

inline void KeepInBuild(const QImage& shot, const char* name)
{
    const QString dir = QStringLiteral(ORV_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + QLatin1String(name)));
}
