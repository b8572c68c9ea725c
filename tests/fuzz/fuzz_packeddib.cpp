// fuzz-libs: orv_objects orv_platform
// Packed DIBs from documents on arbitrary bytes: the header check, the
// conversion to an image and painting through the device context.
#include <QImage>
#include <QPainter>
#include <cstring>

#include "objects/dibutil.h"
#include "platform/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DibLayout layout;
    const bool ok = ValidatePackedDib(data, size, &layout);
    const QImage img = PackedDibToImage(data, size);
    if (ok != !img.isNull())
        __builtin_trap();
    if (!ok || size > (1u << 20))
        return 0;
    HGLOBAL h = GlobalAlloc(GHND, size);
    if (!h)
        return 0;
    std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    QImage target(16, 16, QImage::Format_RGB32);
    {
        QPainter p(&target);
        CDC dc(&p);
        const CRect dest(0, 0, 16, 16);
        const CRect src(0, 0, layout.width, layout.height);
        DrawDib(&dc, &dest, h, &src, nullptr);
        DrawDibTransparent(&dc, &dest, h, &src, nullptr, RGB(255, 255, 255));
    }
    GlobalFree(h);
    return 0;
}
