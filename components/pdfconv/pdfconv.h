#pragma once
// The PDF converter: the page count of a PDF and one page as a 24-bit BMP file.
// Linked into the program; strings are narrow (UTF-8 on this system).
//
// Passwords: either password may be the user or the owner password. A document
// that opens without one (not protected, or protected for changes only) opens
// whatever is passed. Passwords are never logged or kept after a call.
#include <QString>

extern "C" {

// Page count of the PDF; -1 when none of the passwords opens it; 0 when the file
// cannot be read as a PDF at all (missing, damaged, not a PDF).
int _zd_func3(const char* pdfPath, const char* password1, const char* password2);

// Writes page firstPage (1-based) of the PDF as a 24-bit BMP into outputFolder,
// under the name PdfConvOutputPath gives. The page is rendered at scale percent
// of 96 dpi and painted onto white. format must be kPdfConvBmp24; only one page
// at a time (firstPage == lastPage). The two trailing arguments are reserved
// (pass 0). Returns 0 on success, a PdfConvError otherwise; a failed call writes
// nothing (the file is written under a temporary name and renamed when complete).
int _zd_func1(const char* pdfPath, const char* outputFolder, int firstPage, int lastPage, int format,
              int scale, const char* password1, const char* password2, int reserved1, int reserved2);

} // extern "C"

constexpr int kPdfConvBmp24 = 0x301;

enum PdfConvError : int {
    kPdfConvOk = 0,
    kPdfConvBadArgument = 1,  // null pointer, unknown format, scale out of range, a page range
    kPdfConvUnreadable = 2,   // missing, damaged or not a PDF
    kPdfConvPassword = 3,     // none of the passwords opens it
    kPdfConvBadPage = 4,      // page outside the document
    kPdfConvPageTooLarge = 5, // the page at that scale is empty or too large to render
    kPdfConvRenderFailed = 6,
    kPdfConvWriteFailed = 7,
};

// Scales accepted by _zd_func1, in percent of 96 dpi.
constexpr int kPdfConvMinScale = 1;
constexpr int kPdfConvMaxScale = 1000;
// The largest page bitmap written, in pixels (an A3 page at 600 dpi is 70 million).
constexpr long long kPdfConvMaxPixels = 120'000'000;
constexpr int kPdfConvMaxSide = 32'000;

// Where _zd_func1 writes the page of pdfPath: outputFolder (with or without its
// trailing '/') followed by the PDF's file name with its last three characters
// replaced by "bmp". Empty when the file name has fewer than three characters.
inline QString PdfConvOutputPath(const QString& outputFolder, const QString& pdfPath)
{
    QString name = pdfPath.mid(pdfPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() < 3 || outputFolder.isEmpty())
        return {};
    name.chop(3);
    name += QLatin1String("bmp");
    QString folder = outputFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}
