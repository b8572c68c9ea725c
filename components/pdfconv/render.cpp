/*
 * Opens a PDF, then either counts its pages or renders one of them and writes it as a BMP. Both
 * entry points go through openPdf, which tries the passwords and returns a loaded document or the
 * reason there is none. PdfRenderPage checks the page number and the bitmap size before it
 * renders, then hands the image to writeBmp24. No state is kept between calls.
 */
#include "components/pdfconv/render.h"
#include "components/pdfconv/pdfconv.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QSaveFile>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using u8 = unsigned char;

enum class Opened { Ok, WrongPassword, Unreadable };

// Opens the document with no password first (an unprotected or change-protected
// PDF needs none, and a wrong password would refuse the latter), then with each
// password given.
Opened openPdf(std::unique_ptr<QPdfDocument>& doc, const QString& path, const QByteArray& pw1, const QByteArray& pw2)
{
    if (!QFileInfo(path).isFile())
        return Opened::Unreadable;
    QString tries[3] = {QString(), QString::fromUtf8(pw1), QString::fromUtf8(pw2)};
    for (int i = 0; i < 3; ++i) {
        // An empty password repeats the first try, and a second one equal to the first would be
        // refused again: with "a" and "a" the file is loaded at most twice.
        if (i > 0 && (tries[i].isEmpty() || (i == 2 && tries[2] == tries[1])))
            continue;
        doc = std::make_unique<QPdfDocument>();
        doc->setPassword(tries[i]);
        QPdfDocument::Error e = doc->load(path);
        if (e == QPdfDocument::Error::None)
            return doc->pageCount() > 0 ? Opened::Ok : Opened::Unreadable;
        // Only a refused password is worth another try. doc still holds the failed document here,
        // so callers must go by the result, not by the pointer.
        if (e != QPdfDocument::Error::IncorrectPassword)
            return Opened::Unreadable;
    }
    doc.reset();
    return Opened::WrongPassword;
}

// Low byte first, as BMP wants on any machine: 0x1234 is stored as 34 12.
void put16(unsigned char* p, unsigned v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

void put32(unsigned char* p, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = u8(v >> (8 * i));
}

// A 24-bit bottom-up BMP of a premultiplied ARGB image composed over white.
bool writeBmp24(const QString& target, const QImage& img, double dpi)
{
    const int w = img.width(), h = img.height();
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 and gets 16.
    const qint64 stride = (qint64(w) * 3 + 3) & ~qint64(3);
    const qint64 fileSize = 54 + stride * h;
    unsigned char head[54] = {};
    head[0] = 'B';
    head[1] = 'M';
    put32(head + 2, static_cast<unsigned long>(fileSize));
    put32(head + 10, 54);
    put32(head + 14, 40);
    put32(head + 18, static_cast<unsigned long>(w));
    put32(head + 22, static_cast<unsigned long>(h));
    put16(head + 26, 1);
    put16(head + 28, 24);
    put32(head + 34, static_cast<unsigned long>(stride * h));
    // The header wants pixels per metre: 96 dpi gives 3780.
    const auto ppm = static_cast<unsigned long>(std::lround(dpi / 0.0254));
    put32(head + 38, ppm);
    put32(head + 42, ppm);

    // Each return before commit() drops the temporary file and leaves the target as it was.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(reinterpret_cast<const char*>(head), 54) != 54)
        return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(stride), 0);
    // The positive height in the header means the bottom row comes first.
    for (int y = h - 1; y >= 0; --y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        unsigned char* d = row.data();
        for (int x = 0; x < w; ++x, d += 3) {
            // Premultiplied colour over white: c + (255 - alpha).
            const QRgb p = src[x];
            // Black at alpha 128 has channels of 0 and becomes 127, a mid grey. qMin keeps a
            // channel above its alpha from wrapping round.
            const int under = 255 - qAlpha(p);
            d[0] = u8(qMin(255, qBlue(p) + under));
            d[1] = u8(qMin(255, qGreen(p) + under));
            d[2] = u8(qMin(255, qRed(p) + under));
        }
        if (f.write(reinterpret_cast<const char*>(row.data()), stride) != stride)
            return false;
    }
    return f.commit();
}

} // namespace

int PdfRenderCountPages(const QString& path, const QByteArray& pw1, const QByteArray& pw2)
{
    std::unique_ptr<QPdfDocument> doc;
    switch (openPdf(doc, path, pw1, pw2)) {
    case Opened::Ok:
        return doc->pageCount();
    case Opened::WrongPassword:
        return -1;
    case Opened::Unreadable:
        break;
    }
    return 0;
}

int PdfRenderPage(const QString& path, const QString& target, int page, double dpi, const QByteArray& pw1,
                  const QByteArray& pw2, QSizeF* pPagePoints)
{
    if (target.isEmpty() || !std::isfinite(dpi) || dpi <= 0.0)
        return kPdfConvBadArgument;
    std::unique_ptr<QPdfDocument> doc;
    switch (openPdf(doc, path, pw1, pw2)) {
    case Opened::Ok:
        break;
    case Opened::WrongPassword:
        return kPdfConvPassword;
    case Opened::Unreadable:
        return kPdfConvUnreadable;
    }
    if (page < 1 || page > doc->pageCount())
        return kPdfConvBadPage;

    const QSizeF pt = doc->pagePointSize(page - 1);
    if (pPagePoints)
        *pPagePoints = pt;
    const double wd = pt.width() / 72.0 * dpi, hd = pt.height() / 72.0 * dpi;
    // Checked as doubles, before rounding to int could overflow. From 0.5 up, a side rounds to at
    // least one pixel.
    if (!std::isfinite(wd) || !std::isfinite(hd) || wd < 0.5 || hd < 0.5 || wd > kPdfConvMaxSide
        || hd > kPdfConvMaxSide)
        return kPdfConvPageTooLarge;
    const QSize px = PdfPagePixels(pt, dpi);
    // Two allowed sides can still make too many pixels: 32000 by 32000 is over a thousand million.
    if (qint64(px.width()) * px.height() > kPdfConvMaxPixels)
        return kPdfConvPageTooLarge;

    // Annotations too (form fields, stamps): the page as a viewer shows it.
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    QImage img = doc->render(page - 1, px, options);
    doc.reset();
    if (img.isNull() || img.size() != px)
        return kPdfConvRenderFailed;
    // writeBmp24 reads each pixel as a premultiplied 32-bit QRgb.
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return kPdfConvRenderFailed;
    return writeBmp24(target, img, dpi) ? kPdfConvOk : kPdfConvWriteFailed;
}
