// fuzz-libs: orv_app
// The document reader on arbitrary bytes: a read either gives a whole
// document or fails and leaves the document as it was (no leak, no half-read
// part: the guide it held stays, and stays alone).
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/guideline.h"
#include "platform/archive.h"
#include "tests/fuzz/fuzzdoc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CGuideLine* held = new CGuideLine(TRUE, 12.5, g_doc);
    g_doc->GetGuides().append(held);
    CArchive ar(&bytes, CArchive::load);
    try {
        g_doc->Serialize(ar);
    } catch (const CArchiveException&) {
        if (g_doc->GetVersion() != kCurrentDocVersion)
            std::abort();
        if (g_doc->GetGuides() != QList<CGuideLine*>{held} || !g_doc->GetObjects().isEmpty() || g_doc->GetTable()
            || g_doc->GetImage())
            std::abort();
    }
    g_doc->DeleteContents();
    return 0;
}
