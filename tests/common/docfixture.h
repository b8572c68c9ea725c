#pragma once
// A layout document's background picture, given by a test.
#include <QColor>
#include <QImage>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/image.h"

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
