#pragma once
// The setting of the document fuzzers: no printer, a profile of their own,
// message boxes answered, one document.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include "app/layboarddoc.h"
#include "app/storedclasses.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

// The fuzzer's document, made once before the first input.
inline CLayboardDoc* g_doc = nullptr;

// Laying out a text object loads the fonts; fontconfig keeps its font
// cache until the process ends. The program's cursors are made once and
// kept for the process (tests/fuzz/leaks.supp says why).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:LoadStandardCursor\nleak:resources/cursors.cpp\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("CUPS_SERVER", "/nonexistent-orvanta-fuzz/cups.sock", 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static QTemporaryDir dir;
    SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
    SetMessageBoxHook([](const QString&, UINT) { return IDOK; });
    RegisterStoredClasses();
    g_doc = new CLayboardDoc;
    return 0;
}
