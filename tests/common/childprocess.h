#pragma once
// Helper processes of the tests: the test binary itself, started with the
// name of a helper in ORV_TEST_CHILD, runs that helper instead of the tests
// (so the helpers are no test cases of their own).
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <map>
#include <string>

using ChildMain = std::function<int()>;

inline std::map<std::string, ChildMain>& ChildProcesses()
{
    static std::map<std::string, ChildMain> children;
    return children;
}

// At namespace scope: const bool kRegistered = RegisterChildProcess("name", [] { ...; return 0; });
inline bool RegisterChildProcess(const char* name, ChildMain main)
{
    ChildProcesses()[name] = std::move(main);
    return true;
}

// Starts this test binary as the named helper, with the extra environment.
inline void StartChildProcess(QProcess& p, const char* name, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    env.insert(QStringLiteral("ORV_TEST_CHILD"), QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {});
}
