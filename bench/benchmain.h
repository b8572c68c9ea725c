#pragma once
// What every benchmark program does around its benchmarks.
#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QtGlobal>

// Qt draws off screen unless the caller chose a platform.
inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int RunAllBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
