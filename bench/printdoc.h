#pragma once
// What the print benchmarks share: the merge-print document (an A4 form at
// 200 dpi, ruled, printed with the objects; a table of checked records; a
// text object bound to each column) and their main().
#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "objects/image.h"
#include "table/table.h"
#include "bench/benchmain.h"
#include "tests/common/privatecups.h"
#include <QApplication>

// cell gives each cell's text, place each column's object.
inline void FillMergeDocument(CLayboardDoc& doc, int records, int columns, const std::function<WString(int, int)>& cell,
                              const std::function<CRect(int)>& place)
{
    QImage form(1654, 2339, QImage::Format_RGB32);
    form.fill(Qt::white);
    {
        QPainter p(&form);
        for (int y = 100; y < 2300; y += 90)
            p.drawLine(80, y, 1570, y);
    }
    auto* image = new CImage;
    image->CreateFromBitmap(form, 200, 200);
    doc.m_pImage = image;
    doc.m_bPrintBackground = 1;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    table->NewTable(records, columns);
    for (int r = 0; r < records; ++r) {
        table->SetRowCheck(r, TRUE);
        for (int c = 0; c < columns; ++c)
            table->SetCell(r, c, cell(r, c));
    }
    doc.ReplaceTable(table.release());
    for (int c = 0; c < columns; ++c) {
        auto* obj = new CDrawRect(place(c), &doc);
        doc.AddObject(obj);
        obj->m_logfont.lfHeight = 40;
        obj->m_nColumn = c + 1;
    }
}

// The benchmarks' run with a print scheduler of the process's own, prepared
// before anything asks for printers: until a benchmark starts it there is
// no queue, and the PDF file output is the printer.
inline int RunPrintBenchmarks(int argc, char** argv)
{
    PreparePrivateCups();
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    return RunAllBenchmarks(argc, argv);
}
