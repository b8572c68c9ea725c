#pragma once
// PDF pages for the background: the converter's helper run under the wait
// cursor, with a small window that appears when the wait grows long and lets
// the user stop it. Input to the program's other windows is held back while the
// helper runs, so no second command starts in the middle of one; the keys
// typed meanwhile go where they were typed once it is done.
#include <QSizeF>
#include <QString>

// The most characters of a PDF password passed on; a longer one is sent empty.
constexpr int kMaxPdfPassword = 63;
// The password as the converter gets it (empty when it is too long).
QByteArray PdfPasswordBytes(const QString& password);

// The page count (-1 a password is needed, 0 unreadable); pError gets a
// PdfConvError.
int CountPdfPages(const QString& pdfPath, const QString& password, int* pError = nullptr);
// Page (1-based) at dpi into a new file of the instance's scratch folder: its
// path, or empty on failure with the PdfConvError in pError. pPagePoints
// (optional) gets the page's size in points.
QString ConvertPdfPage(const QString& pdfPath, int page, int dpi, const QString& password, int* pError = nullptr,
                       QSizeF* pPagePoints = nullptr);
