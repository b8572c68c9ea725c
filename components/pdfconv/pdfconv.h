#pragma once
// The PDF converter: the page count of a PDF and one page as a 24-bit BMP file.
// Linked into the program; strings are narrow (UTF-8 on this system).
//
// A PDF is outside input, and a damaged one can keep the renderer busy for ever.
// So the work runs in a helper process ("orvanta-pdfconv" in the program folder)
// that is ended after a time limit; a call that ran into it fails as unreadable.
// The helper ends with the program, however the program ends.
// While the helper runs, the calling thread keeps handling its events (windows
// repaint), and PdfConvCancel ends the wait early.
//
// Passwords: either password may be the user or the owner password. A document
// that opens without one (not protected, or protected for changes only) opens
// whatever is passed. Passwords are never logged or kept after a call.
#include <QSize>
#include <QSizeF>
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
    kPdfConvTimedOut = 8,     // the helper did not finish within the time limit
    kPdfConvCancelled = 9,    // PdfConvCancel ended the wait
    kPdfConvNoHelper = 10,    // the helper could not be started, crashed, or did not take the passwords
};

// The helper's first line of output: both passwords were read to their ends.
constexpr const char* kPasswordsRead = "passwords read\n";

// Where the helper lives: the program folder. Until set, the folder of the
// running executable.
void PdfConvSetHelperFolder(const QString& folder);
// The time limit of one call in milliseconds (kPdfConvDefaultTimeLimit at first).
// A file that ran into it is refused at once by the calls that follow (as
// timed out) for as long as it stays unchanged.
constexpr int kPdfConvDefaultTimeLimit = 10'000;
void PdfConvSetTimeLimit(int milliseconds);
// The user asks for the file once more (a busy machine may have been the
// cause): the next call tries it again, within its limit.
void PdfConvTryAgain(const QString& pdfPath);
// One read of a PDF that takes several calls (the page count, again with a
// password, then the page): while one lives, the calls on this thread share
// one time limit, counted from its start. Nested ones belong to the outer.
class PdfConvReadScope {
public:
    PdfConvReadScope();
    ~PdfConvReadScope();
    PdfConvReadScope(const PdfConvReadScope&) = delete;
    PdfConvReadScope& operator=(const PdfConvReadScope&) = delete;
};
// Ends the helper of the call now running on this process, if any; the call
// returns kPdfConvCancelled (the page count 0).
void PdfConvCancel();
// Whether the helper of the last call ended by a signal (a crash, not a time
// limit or cancel).
bool PdfConvLastCallCrashed();

// The same as the entry points, with Qt strings. PdfConvCountPages: the page
// count, -1 for a password, 0 unreadable; pError (optional) gets a PdfConvError
// (kPdfConvOk when the helper answered). PdfConvRenderPage writes the page at
// exactly dpi (its header says so) to target, written under a temporary name and
// renamed when complete; pPagePoints (optional) gets the page's size in
// points after a conversion that succeeded (empty otherwise).
int PdfConvCountPages(const QString& pdfPath, const QByteArray& password1, const QByteArray& password2,
                      int* pError = nullptr);
int PdfConvRenderPage(const QString& pdfPath, const QString& target, int page, double dpi,
                      const QByteArray& password1, const QByteArray& password2, QSizeF* pPagePoints = nullptr);

// The bitmap size of a page of that size in points at dpi, as a conversion
// writes it.
inline QSize PdfPagePixels(const QSizeF& points, double dpi)
{
    return QSize(qRound(points.width() / 72.0 * dpi), qRound(points.height() / 72.0 * dpi));
}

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
