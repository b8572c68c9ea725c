// The barcode, image and table objects printed to a PDF page under a printer
// mapping and read back with pdftoppm: the barcode still decodes, the
// clipped picture and the ruled lines land where the mapping puts them.
#include <gtest/gtest.h>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "objects/image.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/kdrawimg.h"
#include "objfakes.h"
#include "tests/common/render.h"
#include "tests/common/zbar.h"
#include "tests/common/barcodeservices.h"
#include "tests/common/pdfpage.h"
#include "tests/common/needs.h"

namespace {

class CheckedTable : public FakeTable {
public:
    int GetCheckedRow(int n) const override { return n == 0 ? 2 : n <= 2 ? n - 1 : -1; }
    WString GetCheckedRowCell(int n, int nCol) const override { return n <= 2 ? WString(u"12") : WString(); }
};

} // namespace

TEST(KindsPrint, BarcodeImageAndTableOnAPdfPage)
{
    ORV_NEED_TOOL("pdftoppm");
    ORV_NEED_TOOL("zbarimg");
    ProfileScope profile;
    LibraryBarcodeServices services;
    SetObjectServices(&services);
    CheckedTable table;
    FakeDoc doc;
    doc.table = &table;

    CDrawBarcode bar(CRect(20, 20, 380, 120), &doc);
    bar.m_nType = barcodeCode39;
    bar.m_strData = QStringLiteral("PRINT42");
    CKDrawImg img(CRect(20, 200, 220, 300), &doc);
    img.m_nClipShape = clipDiamond;
    img.m_bKeepPictureAspect = FALSE;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(img.m_image.CreateFromBitmap(red, 96, 96));
    CDrawBook book(CRect(300, 200, 500, 300), &doc);
    book.m_bPending = FALSE;
    book.m_nRows = 2;
    book.m_bRuledLines = TRUE;
    book.m_nRuleWidth = 2;
    book.m_crRule = RGB(0, 0, 255);
    book.LayoutColumns(TRUE);

    QTemporaryDir dir;
    const QImage page = PrintPdfPage(dir.filePath(QStringLiteral("page.pdf")), QSizeF(2, 1.5), 300, [&](CDC& dc) {
        // 200 document pixels to the inch: 3 device pixels for 2 units.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(2, 2);
        dc.SetViewportExt(3, 3);
        bar.Draw(&dc, TRUE);
        img.Draw(&dc, TRUE);
        book.Draw(&dc, TRUE);
    });
    ASSERT_EQ(page.size(), QSize(600, 450));
    EXPECT_EQ(DecodeBarcode(page.copy(0, 0, 600, 200)), QStringLiteral("PRINT42"));
    // The diamond of (20, 200)-(220, 300): device 30-330 by 300-450.
    EXPECT_EQ(At(page, 180, 375), RGB(255, 0, 0));
    EXPECT_EQ(At(page, 40, 310), RGB(255, 255, 255));
    // The table's grid outline at device x 450 (document 300).
    EXPECT_EQ(At(page, 451, 375), RGB(0, 0, 255));
    SetObjectServices(nullptr);
}
