// The barcode page on a selection of barcodes: one change for both, the
// preview through the barcode library, invalid data keeping the sheet open.
#include <QFontDatabase>
#include <QFontDialog>
#include <QSpinBox>
#include "objects/drawbarcode.h"
#include "sheets/propbarpage.h"
#include "sheettest.h"
#include "tests/common/barcodesamples.h"
#include "tests/common/zbar.h"
#include "tests/common/barcodeservices.h"
#include "tests/common/needs.h"

namespace {

// Gives the objects a barcode library for as long as a test runs; the width and the preview on the
// page come through it.
class BarPageTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        SetObjectServices(&services);
    }
    // The services are a member of this fixture, so the global pointer to them is cleared before
    // they go away.
    void TearDown() override
    {
        SetObjectServices(nullptr);
        SheetTest::TearDown();
    }
    // Adds a barcode whose line width is left at its default of 2, the value the first test starts
    // from.
    CDrawBarcode* Barcode(const CRect& r, const char* data, int type)
    {
        auto* b = new CDrawBarcode(r, doc.get());
        b->m_strData = QString::fromLatin1(data);
        b->m_nType = type;
        b->m_logfont.lfHeight = 17;
        EXPECT_TRUE(doc->AddObject(b));
        return b;
    }
    // Select with nullptr and FALSE empties the selection, and TRUE adds to it, so exactly these
    // two are selected.
    void SelectBoth(CDrawObj* a, CDrawObj* b)
    {
        view->Select(nullptr, FALSE);
        view->Select(a, TRUE);
        view->Select(b, TRUE);
    }
    LibraryBarcodeServices services;
};

// Fields that differ between the two objects open empty, and untouched fields must leave each
// object with its own value. Only the line width is changed, from 2 to 3.
TEST_F(BarPageTest, OneChangeReachesBothBarcodesInOneUndoStep)
{
    CDrawBarcode* a = Barcode(CRect(10, 10, 250, 110), "123", barcodeCode39);
    CDrawBarcode* b = Barcode(CRect(10, 200, 250, 300), "4901234567894", barcodeJan13);
    SelectBoth(a, b);
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // Data and type differ: nothing to preview.
        EXPECT_EQ(Find<QComboBox>(s, 1280)->currentIndex(), -1);
        EXPECT_TRUE(Find<QLineEdit>(s, 1322)->text().isEmpty());
        EXPECT_EQ(Find<QLabel>(s, 1435)->text(), QStringLiteral("0"));
        // The bar width's spin button steps the edit from the shared 2.
        QTest::keyClick(Find<QSpinBox>(s, 1065), Qt::Key_Up);
        EXPECT_EQ(Find<QLineEdit>(s, 1253)->text(), QStringLiteral("3"));
        Click(s, 1);
    });
    EXPECT_EQ(caption, QStringLiteral("ﾊﾞｰｺｰﾄﾞｵﾌﾞｼﾞｪｸﾄ属性設定"));
    EXPECT_EQ(a->m_nLineWidth, 3);
    EXPECT_EQ(b->m_nLineWidth, 3);
    EXPECT_EQ(a->m_strData, QStringLiteral("123"));
    EXPECT_EQ(b->m_nType, int(barcodeJan13));
    // Both objects change within one step, so a single undo has to restore both widths.
    EXPECT_EQ(UndoCount(), 1);
    doc->OnEditUndo();
    EXPECT_EQ(a->m_nLineWidth, 2);
    EXPECT_EQ(b->m_nLineWidth, 2);
}

// Encodes each sample, takes the preview picture from the page and has zbarimg read it back; the
// test needs that tool to be installed. One object is reused, with new data and a new type in each
// round.
TEST_F(BarPageTest, PreviewDecodesBackForEachSymbology)
{
    ORV_NEED_TOOL("zbarimg");
    CDrawBarcode* a = Barcode(CRect(10, 10, 250, 110), "1", barcodeCode39);
    a->m_nStopChar = 3;
    for (const BarcodeSample& c : kBarcodeSamples) {
        a->m_strData = QString::fromLatin1(c.data);
        a->m_nType = c.type;
        view->Select(nullptr, FALSE);
        view->Select(a, TRUE);
        QImage shown;
        QString width;
        Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
            // Copied to an image while the sheet is open, since the label belongs to the sheet.
            shown = Find<QLabel>(s, 1319)->pixmap().toImage();
            width = Find<QLabel>(s, 1435)->text();
        });
        ASSERT_FALSE(shown.isNull()) << c.type;
        EXPECT_GT(width.toInt(), 0) << c.type;
        EXPECT_EQ(DecodeBarcode(shown), QString::fromLatin1(c.decoded)) << c.type << " width " << width.toStdString();
    }
}

TEST_F(BarPageTest, ChosenFontReachesTheObjectInPoints)
{
    CDrawBarcode* a = Barcode(CRect(10, 10, 250, 110), "123", barcodeCode39);
    view->Select(nullptr, FALSE);
    view->Select(a, TRUE);
    // Any installed family will do, so the test does not depend on a certain font.
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    QString face;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        // The timer has to be set before the click: the font dialog is modal, and the click
        // returns only after it has closed.
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            QFont f(family);
            f.setPointSize(24);
            dlg->setCurrentFont(f);
            dlg->accept();
        });
        QTest::mouseClick(Find<QPushButton>(s, 1252), Qt::LeftButton);
        face = Find<QLabel>(s, 1382)->text();
        Click(s, 1);
    });
    EXPECT_EQ(face, family);
    EXPECT_EQ(GetFaceName(a->m_logfont), family);
    // The size is kept in points: 24 points are stored as 24, without conversion to pixels.
    EXPECT_EQ(a->m_logfont.lfHeight, 24);
}

// Letters cannot be encoded as JAN-13, so the width shows 0 and OK is refused with a message. The
// sheet stays open with the typed text, while the object keeps its data and no undo step is made.
TEST_F(BarPageTest, InvalidDataKeepsTheSheetOpenWithTheMessage)
{
    CDrawBarcode* a = Barcode(CRect(10, 10, 250, 110), "4901234567894", barcodeJan13);
    view->Select(nullptr, FALSE);
    view->Select(a, TRUE);
    bool stillOpen = false;
    Run(ID_OBJECT_PROPERTIES, [&](CPropertySheet* s) {
        Type(Find<QLineEdit>(s, 1322), QStringLiteral("ABC"));
        EXPECT_EQ(Find<QLabel>(s, 1435)->text(), QStringLiteral("0"));
        Click(s, 1);
        stillOpen = s->isVisible();
        EXPECT_EQ(Find<QLineEdit>(s, 1322)->text(), QStringLiteral("ABC"));
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("ﾊﾞｺｰﾄﾞ文字列に値が入力されていなかったり、不正な値が入力されていました。"));
    EXPECT_EQ(a->m_strData, QStringLiteral("4901234567894"));
    EXPECT_EQ(UndoCount(), 0);
}

}  // namespace
