#pragma once
// One page printed through a printer device context into a PDF file, and the
// page read back as pixels by pdftoppm at the printer's resolution, without
// smoothing, so that edges can be checked to the device pixel.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include "platform/dc.h"

// Prints the page of the size (inches, no margins) at dpi into pdf, then
// returns it as read back; a null image (and a test failure) when the page
// could not be printed or read.
inline QImage PrintPdfPage(const QString& pdf, QSizeF inches, int dpi, const std::function<void(CDC&)>& draw)
{
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(dpi);
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        CPrinterDC dc(&printer);
        EXPECT_GT(dc.StartDoc(QFileInfo(pdf).baseName()), 0);
        EXPECT_GT(dc.StartPage(), 0);
        draw(dc);
        dc.EndPage();
        dc.EndDoc();
    }
    const QString out = QFileInfo(pdf).dir().filePath(QFileInfo(pdf).baseName() + QStringLiteral("-page"));
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             pdf, out});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm: " << p.readAllStandardError().toStdString();
        return QImage();
    }
    return QImage(out + QStringLiteral(".png"));
}
