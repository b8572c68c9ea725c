// fuzz-libs: orv_app
// The earlier editions' layouts on arbitrary bytes: the first byte chooses a
// version 1.0 file or one without a version, the rest is the body. A read
// either gives a whole document or fails and leaves nothing behind.
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>
#include "app/layboarddoc.h"
#include "platform/archive.h"
#include "tests/fuzz/fuzzdoc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes = (data[0] & 1) ? QByteArray("\x03" "1.0", 4) : QByteArray("\x07" "C:\\Data", 8);
    bytes.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CArchive ar(&bytes, CArchive::load);
    try {
        g_doc->Serialize(ar);
    } catch (const CArchiveException&) {
        if (g_doc->GetVersion() != kCurrentDocVersion || g_doc->m_pPreloadTable || g_doc->m_pPreloadImage)
            std::abort();
    }
    g_doc->DeleteContents();
    return 0;
}
