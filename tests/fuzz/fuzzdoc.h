#pragma once
// The setting of the document fuzzers: no printer, a profile of their own,
// message boxes answered, one document.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include "app/layboarddoc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

// The fuzzer's document, made once before the first input.
inline CLayboardDoc* g_doc = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("CUPS_SERVER", "/nonexistent-orvanta-fuzz/cups.sock", 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    static QTemporaryDir dir;
    SetProfileFile(dir.filePath(QStringLiteral("profile.ini")));
    SetMessageBoxHook([](const QString&, UINT) { return IDOK; });
    g_doc = new CLayboardDoc;
    return 0;
}
