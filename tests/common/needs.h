#pragma once
// What a test needs of the machine: a tool the package list installs, a
// screen that starts. A need not met fails the test. A developer without the
// tools may let such tests skip with ORVANTA_TESTS_MAY_SKIP=1; under CI (the
// variable CI is set) that is never honoured, so a missing tool is never a
// silent pass there.
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace testneeds {
inline bool MaySkip()
{
    const char* ci = std::getenv("CI");
    const char* may = std::getenv("ORVANTA_TESTS_MAY_SKIP");
    return (!ci || !*ci) && may && *may && std::string(may) != "0";
}
inline bool HaveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}
} // namespace testneeds

// Ends the test (or the SetUp it stands in) when the need is not met.
#define ORV_NEED(cond, why)                                                                                  \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            if (testneeds::MaySkip())                                                                        \
                GTEST_SKIP() << (why);                                                                       \
            else                                                                                             \
                GTEST_FAIL() << "needed and missing: " << (why);                                             \
        }                                                                                                    \
    } while (0)
#define ORV_NEED_TOOL(name) ORV_NEED(testneeds::HaveTool(name), std::string(name) + " is not installed")
