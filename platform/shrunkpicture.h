#pragma once
// Pictures drawn smaller than their pixels. Taking the nearest pixel for each
// device pixel drops whole rows and columns, and with them the thin lines of
// a scanned form; averaging the pixels each device pixel covers keeps every
// line, as a lighter one.
#include <QImage>
#include <QSize>
#include <mutex>

// The picture at a smaller size (neither side larger than the picture's),
// each pixel the average of the picture's area it covers; RGB32. The picture
// is read a band of rows at a time, so that a large one of 1 or 8 bits is
// never converted whole.
QImage ShrinkByArea(const QImage& picture, QSize size);

// One averaged copy of a picture, for the size last drawn: kept by the owner
// of the picture and made again when the zoom changes. Safe to ask from the
// threads that paint the bands of one view.
class ShrunkPicture {
public:
    ShrunkPicture() = default;
    ShrunkPicture(const ShrunkPicture&) = delete;
    ShrunkPicture& operator=(const ShrunkPicture&) = delete;

    // The copy of stored (rows bottom-up when bottomUp), turned top-down, at
    // size; source tells the picture apart from others drawn through the
    // same copy.
    QImage Get(const void* source, const QImage& stored, bool bottomUp, QSize size);
    // The picture changed, or is no longer drawn smaller.
    void Clear();

private:
    std::mutex m_lock;
    const void* m_source = nullptr;
    QImage m_image;
};
