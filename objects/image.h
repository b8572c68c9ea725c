#pragma once
// The bitmap image: one packed DIB in a movable block, normally 24 bits per
// pixel. It is the document's background (the scanned blank form), the picture
// of every image object and the working copy of the skew correction. It reads
// and writes image files through the image library and stores itself in the
// document as an image record (type, byte count, the bytes of a whole BMP or
// JPEG file). An unmodified JPEG keeps a copy of its file's bytes so that saving
// the document writes them back without re-encoding.
#include <QString>
#include <memory>
#include "platform/geometry.h"
#include "platform/memblock.h"
#include "platform/object.h"
#include "platform/shrunkpicture.h"
#include "platform/wintypes.h"

class CArchive;
class CBitmap;
class CDC;
class CPalette;
class QImage;
class QWidget;

enum ImageType { imageBmp = 0, imageJpeg = 1 };

class CImage : public CObject {
    ORV_DECLARE_SERIAL(CImage)
public:
    CImage();
    ~CImage() override;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Draws the part of the picture inside the clip rectangle 1:1 in logical
    // units; FALSE when the image is empty. On the screen a picture drawn
    // smaller than its pixels comes from an averaged copy (see Shrunk).
    BOOL Draw(CDC* pDC, const CRect& rcClip, BOOL bScreen = FALSE);
    // Palettes have no effect on true-colour displays: TRUE when there is one.
    BOOL RealizePalette(QWidget* pWnd, BOOL bBackground);

    // Replaces the DIB by the picture of a BMP or JPEG file, converted to 24
    // bits; FALSE (the previous DIB kept) when the file is missing or unreadable.
    BOOL LoadFile(const QString& path);
    // Writes the DIB as BMP or JPEG, chosen by the name's extension.
    BOOL SaveFile(const QString& path);
    // Keeps a checked copy of the DIB (the caller keeps its handle). A DIB that
    // fails the check, or a failed copy, leaves the image empty: FALSE.
    BOOL SetDib(HGLOBAL hDib);
    void SetType(int nType) { m_nType = nType; }

    void GetResolution(int* pDpiX, int* pDpiY) const;
    void SetResolution(int nDpiX, int nDpiY);

    void Serialize(CArchive& ar) override;

    // Transforms. Rotate90 turns by quarter turns counter-clockwise (90, 180,
    // 270); Rotate turns clockwise by a free angle about the centre on the same
    // canvas, nearest pixel, uncovered pixels white.
    BOOL Rotate90(int nDegrees);
    BOOL Rotate(float fDegrees);
    // Replaces the DIB by the pixels of a device bitmap at a depth derived from
    // the bitmap's (1, 4, 8 or 24 bits).
    BOOL CreateFromBitmap(CDC* pDC, CBitmap* pBitmap, int nDpiX, int nDpiY);
    BOOL CreateFromBitmap(const QImage& bitmap, int nDpiX, int nDpiY);

    HGLOBAL GetDib() const { return m_hDib; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CRect GetRect() const { return m_rect; }
    int GetBitCount() const { return m_nBitCount; }
    int GetType() const { return m_nType; }
    CPalette* GetPalette() const { return m_bPalette ? m_palette.get() : nullptr; }
    int GetPaletteSize() const { return m_nPaletteSize; }
    BOOL IsPaletteValid() const { return m_bPalette; }
    BOOL GetSerializeResult() const { return m_bSerializeOK; }
    BYTE GetWhiteIndex() const { return m_nWhiteIndex; }
    // The averaged copy of the picture for the smaller scale last shown on
    // the screen; made again after any change of the pixels.
    ShrunkPicture* Shrunk() const { return &m_shrunk; }
    // Rises with every change of the pixels, whatever made it (a new
    // picture, a turn, a correction): what is kept made from the pixels is
    // keyed on it. The DIB of GetDib is for reading; its pixels change only
    // here.
    quint64 GetChangeCount() const { return m_nChanges; }

    // A new name for a kept JPEG copy in the instance's scratch folder: the day,
    // hour, minute and second (UTC) and a number of its own. Empty when the
    // scratch folder cannot be made.
    static QString MakeKeptCopyName();

    BYTE m_nWhiteIndex = 0;
    // The kept JPEG copy (deleted with the image); empty when there is none.
    QString m_strFileName;
    // The pixels no longer equal the kept JPEG copy.
    BOOL m_bModified = FALSE;

protected:
    void UpdateInfo();
    void PixelsChanged() { ++m_nChanges; }
    BOOL CreatePalette();
    void ReleaseDib(HGLOBAL h);
    void ReplaceDib(HGLOBAL h);
    BOOL StoreRecord(CArchive& ar);
    BOOL LoadRecord(CArchive& ar);

    int m_nType = imageBmp;
    int m_nBitCount = 0;
    int m_nHeaderSize = 0;
    int m_nColors = 0;
    int m_nPaletteSize = 0;
    BOOL m_bPalette = FALSE;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::unique_ptr<CPalette> m_palette;
    CRect m_rect;
    HGLOBAL m_hDib = nullptr;
    BOOL m_bSerializeOK = FALSE;
    quint64 m_nChanges = 0;
    mutable ShrunkPicture m_shrunk{m_nChanges};
};

// A new packed DIB of 24 bits per pixel with the picture of any uncompressed DIB
// of 1, 4, 8, 16 (5-5-5), 24 or 32 bits; NULL when memory runs out or the DIB is
// not sound. The source stays the caller's.
HGLOBAL ConvertDibTo24Bit(HGLOBAL hDib);

// A new 24-bit DIB scaled from the source resolution to the target on each axis
// (bilinear). NULL for an empty handle, a DIB of another depth, a resolution of
// 0 or less, or a result above the pixel cap. The caller owns both handles.
HGLOBAL ResampleDib24(HGLOBAL hDib, int nSrcDpiX, int nSrcDpiY, int nDstDpiX, int nDstDpiY);
