// fuzz-libs: orv_app
// The document reader on arbitrary bytes: a read either gives a whole
// document or fails and leaves nothing behind (no leak, no half-read part).
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include "app/layboarddoc.h"
#include "platform/archive.h"
#include "tests/fuzz/fuzzdoc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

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
