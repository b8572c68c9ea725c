#pragma once
// The PDF work itself, over Qt PDF. It runs only inside the converter's helper
// process: Qt PDF can spin for ever on a damaged file (a page tree that lists
// itself), and only a process of its own can be ended from outside.
#include <QByteArray>
#include <QSizeF>
#include <QString>

// The page count; -1 when none of the passwords opens the file; 0 when it is
// not a readable PDF.
int PdfRenderCountPages(const QString& path, const QByteArray& pw1, const QByteArray& pw2);
// Page (1-based) at dpi as a 24-bit BMP on white at target, with exactly that
// resolution in its header. A PdfConvError; pPagePoints (optional) gets the
// page's size in points once the page was found.
int PdfRenderPage(const QString& path, const QString& target, int page, double dpi, const QByteArray& pw1,
                  const QByteArray& pw2, QSizeF* pPagePoints = nullptr);
