// fuzz-libs: orv_view
// The object paste on a real layout view that then paints: the first four
// bytes are the click point within the document's picture (none when both
// are 0), the rest the clipboard block in our object format. The document
// never holds more objects than it may, each one within the coordinates a
// record may hold; pasted objects land with their common corner at the click
// where it fits; one undo takes the paste back.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzzview.h"
#include "objects/drawobj.h"
#include "platform/clipformat.h"

namespace {
constexpr int kImageW = 800, kImageH = 600;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CLayboardView* const g_view = MakeFuzzView(kImageW, kImageH, qRgb(230, 240, 250), QSize(400, 300));
    if (size < 4)
        return 0;
    const CPoint click((data[0] | data[1] << 8) % kImageW, (data[2] | data[3] << 8) % kImageH);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kDrawObjClipFormat),
                  QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4)));
    QApplication::clipboard()->setMimeData(mime);

    const qsizetype before = g_doc->GetObjects().size();
    g_view->SetLastClickPoint(click);
    g_view->OnEditPaste();
    // Painted as the user sees it, in bands.
    (void)g_view->grab();
    const auto& objects = g_doc->GetObjects();
    if (objects.size() > kMaxDocObjects)
        abort();
    CRect bounds;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const CRect r = objects[i]->GetNormalizedRect();
        if (r.left < -kMaxCoord || r.top < -kMaxCoord || r.right > kMaxCoord || r.bottom > kMaxCoord)
            abort();
        if (i >= before)
            bounds = i == before ? r : bounds | r;
    }
    if (objects.size() > before) {
        if (click != CPoint(0, 0) && ((qint64(click.x) + bounds.Width() <= kMaxCoord && bounds.left != click.x) ||
                                      (qint64(click.y) + bounds.Height() <= kMaxCoord && bounds.top != click.y)))
            abort();
        g_doc->OnEditUndo();
        if (g_doc->GetObjects().size() != before)
            abort();
        (void)g_view->grab();
    }
    g_doc->ClearUndoGroups();
    return 0;
}
