#pragma once
// A layout document's background picture, given by a test.
#include <QColor>
#include <QImage>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/image.h"
#include "objects/kdrawrect.h"

// A picture of one colour.
inline QImage PlainPicture(int w, int h, const QColor& colour = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// The picture becomes the document's background at dpi x dpi (the previous
// one is deleted); FALSE when it cannot be made into one.
inline bool SetBackground(CLayboardDoc& doc, const QImage& picture, int dpi = 200)
{
    auto image = std::make_unique<CImage>();
    if (!image->CreateFromBitmap(picture, dpi, dpi))
        return false;
    delete doc.m_pImage;
    doc.m_pImage = image.release();
    return true;
}

// A black box without an outline over r (image pixels), added to the
// document; its edges show to the pixel wherever it is drawn. nullptr when
// the document takes no more objects.
inline CKDrawRect* AddBlackBox(CLayboardDoc& doc, const CRect& r)
{
    auto* box = new CKDrawRect(r, &doc);
    box->m_bShowOutline = FALSE;
    box->m_logbrush = {BS_SOLID, RGB(0, 0, 0), 0};
    if (doc.AddObject(box))
        return box;
    delete box;
    return nullptr;
}
