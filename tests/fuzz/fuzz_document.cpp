// fuzz-libs: orv_app
// The document reader on arbitrary bytes: a read either gives a whole
// document or fails and leaves nothing behind (no leak, no half-read part).
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include "app/layboarddoc.h"
#include "app/storedclasses.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace {
CLayboardDoc* g_doc = nullptr;
}

// Laying out a text object loads the fonts; fontconfig keeps its font
// cache until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // No printer, a profile of its own, message boxes answered.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CArchive ar(&bytes, CArchive::load);
    try {
        g_doc->Serialize(ar);
    } catch (const CArchiveException&) {
        if (g_doc->GetVersion() != kCurrentDocVersion)
            std::abort();
    }
    g_doc->DeleteContents();
    return 0;
}
