#pragma once
// Pictures drawn smaller than their pixels. Taking the nearest pixel for each
// device pixel drops whole rows and columns, and with them the thin lines of
// a scanned form; averaging the pixels each device pixel covers keeps every
// line, as a lighter one.
#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <mutex>

// The picture at a smaller size (neither side larger than the picture's),
// each pixel the average of the picture's area it covers; RGB32. The picture
// is read a band of rows at a time, so that a large one of 1 or 8 bits is
// never converted whole.
QImage ShrinkByArea(const QImage& picture, QSize size);

// One averaged copy of a picture, for the size last drawn: kept by the owner
// of the picture and made again when the zoom changes or the pixels do. Safe
// to ask from the threads that paint the bands of one view.
class ShrunkPicture {
public:
    // changes: the owner's count of the changes of the picture's pixels,
    // which lives as long as this copy. A half turn in place keeps the
    // pixels' address and size, so only the count tells the change.
    explicit ShrunkPicture(const quint64& changes) : m_changes(changes) {}
    ShrunkPicture(const ShrunkPicture&) = delete;
    ShrunkPicture& operator=(const ShrunkPicture&) = delete;

    // The copy of stored (rows bottom-up when bottomUp), turned top-down, at
    // size.
    QImage Get(const QImage& stored, bool bottomUp, QSize size);
    // The picture is no longer drawn smaller: the copy's memory goes.
    void Clear();

private:
    const quint64& m_changes;
    std::mutex m_lock;
    quint64 m_madeAt = 0;  // the count the copy was made at
    QImage m_image;
};
