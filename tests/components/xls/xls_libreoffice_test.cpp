// Workbooks as LibreOffice Calc writes them, made by soffice from CSV files
// during the test, read back cell by cell.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "components/xls/xlsfile.h"
#include "xls_test_util.h"
#include "tests/common/needs.h"

using xls::Result;

namespace {

class LibreOfficeWorkbook : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        ORV_NEED(!m_soffice.isEmpty(), "soffice is not installed");
        ASSERT_TRUE(m_dir.isValid());
    }
    // The CSV (UTF-8) converted to an Excel 97-2003 workbook; its path.
    QString Convert(const char* name, const QByteArray& csv)
    {
        const QString csvPath = m_dir.filePath(QString::fromLatin1(name) + QStringLiteral(".csv"));
        QFile f(csvPath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
        f.close();
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Comma, double quote, UTF-8, from line 1; formulas are evaluated.
        p.start(m_soffice, {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                            QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"),
                            m_dir.filePath(QStringLiteral("out")), csvPath});
        EXPECT_TRUE(p.waitForFinished(300000)) << p.readAll().toStdString();
        const QString out = m_dir.filePath(QStringLiteral("out/") + QString::fromLatin1(name) + QStringLiteral(".xls"));
        EXPECT_TRUE(QFile::exists(out)) << p.readAll().toStdString();
        return out;
    }
    QString m_soffice;
    QTemporaryDir m_dir;
};

QString CellText(int row, int col)
{
    return QStringLiteral("日本語の文字列%1行%2列").arg(row).arg(col);
}

} // namespace

TEST_F(LibreOfficeWorkbook, TextSheetsOfEverySizeImportEveryCell)
{
    for (int rows : {10, 6000, 65535}) {
        SCOPED_TRACE(rows);
        QByteArray csv;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 5; ++c)
                csv += (c ? "," : "") + CellText(r, c).toUtf8();
            csv += '\n';
        }
        const QString xlsPath = Convert(qPrintable(QStringLiteral("rows%1").arg(rows)), csv);
        MapSink sink;
        ASSERT_EQ(xls::ImportSheet(xlsPath, 0, sink), Result::Ok);
        ASSERT_EQ(sink.rows, rows);
        ASSERT_EQ(sink.cols, 5);
        ASSERT_EQ(sink.cells.size(), size_t(rows) * 5);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 5; ++c) {
                const TestCell& cell = sink.cells[{r, c}];
                ASSERT_EQ(cell.text, CellText(r, c)) << r << "," << c;
                ASSERT_FALSE(cell.numeric);
            }
    }
}

// Numbers, truth values and errors as LibreOffice stores them (SQRT(-1) as
// #VALUE!). (A text result LibreOffice's own
// conversion stores as the number 0 without its text; the STRING record that
// Calc writes after a formula with a text result is read in xls_test.)
TEST_F(LibreOfficeWorkbook, FormulaResultsImportAsTheSheetShowsThem)
{
    const QByteArray csv = "=1/0,=NA(),=2*3\n"
                           "=TRUE(),200,=B2<100\n"
                           "=B2/8,=B2*1.5,=SQRT(-1)\n";
    const QString xlsPath = Convert("formulas", csv);
    MapSink sink;
    ASSERT_EQ(xls::ImportSheet(xlsPath, 0, sink), Result::Ok);
    const struct {
        int row, col;
        const char16_t* text;
        bool numeric;
    } want[] = {
        {0, 0, u"#DIV/0!", false}, {0, 1, u"#N/A", false}, {0, 2, u"6", true},
        {1, 0, u"1", true},        {1, 1, u"200", true},  {1, 2, u"0", true},
        {2, 0, u"25", true},       {2, 1, u"300", true},  {2, 2, u"#VALUE!", false},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(testing::Message() << w.row << "," << w.col);
        const auto it = sink.cells.find({w.row, w.col});
        ASSERT_NE(it, sink.cells.end());
        EXPECT_EQ(it->second.text, QString::fromUtf16(w.text));
        EXPECT_EQ(it->second.numeric, w.numeric);
    }
}
