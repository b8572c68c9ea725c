// fuzz-libs: orv_grid
// The calculation sheet on arbitrary formulas: each line of the input is the
// formula or value of one row of column 1. Every read must end, without a
// crash, whatever the references.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include "components/grid/spreadsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = text.split(u'\n');
    if (lines.size() > 64)
        lines = lines.mid(0, 64);
    SpreadSheet sheet;
    sheet.SetMaxCols(1);
    sheet.SetMaxRows(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.startsWith(u'=')) {
            sheet.SetCol(1);
            sheet.SetRow(i + 1);
            sheet.SetFormula(l.mid(1));
        } else {
            sheet.SetValue(1, i + 1, QVariant(l));
        }
    }
    sheet.ReCalc();
    for (int i = 0; i < lines.size(); ++i) {
        QVariant v(0.0);
        sheet.GetValue(1, i + 1, &v);
        (void)sheet.CellText(1, i + 1);
    }
    return 0;
}
