#pragma once
// One page printed through a printer device context into a PDF file, and the
// page read back as pixels by pdftoppm at the printer's resolution, without
// smoothing, so that edges can be checked to the device pixel; the output of
// the PDF tools.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include "platform/dc.h"

// What the tool (found on PATH) wrote on its standard output.
inline QString RunTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word of a PDF page as pdftotext -bbox gives it; the words page by page.
struct Word {
    QString text;
    QRectF box;  // points, from the page's top-left corner
};
using Pages = QList<QList<Word>>;

inline Pages ReadWords(const QString& pdf)
{
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    Pages pages;
    static const QRegularExpression re(QString::fromLatin1(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            pages.append(QList<Word>());
            continue;
        }
        if (pages.isEmpty())
            continue;
        const QPointF tl(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF br(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.last().append({m.captured(5), QRectF(tl, br)});
    }
    return pages;
}

// The first word of the text (none: nullptr).
inline const Word* Find(const QList<Word>& words, const QString& text)
{
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// A page of the PDF (the first unless told) read back by pdftoppm at dpi into
// stem.png; a null image (and a test failure) when it could not be read.
inline QImage ReadPdfPage(const QString& pdf, int dpi, const QString& stem, int page = 1)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"), QStringLiteral("no"),
             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm: " << p.readAllStandardError().toStdString();
        return QImage();
    }
    return QImage(stem + QStringLiteral(".png"));
}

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
    return ReadPdfPage(pdf, dpi, QFileInfo(pdf).dir().filePath(QFileInfo(pdf).baseName() + QStringLiteral("-page")));
}
