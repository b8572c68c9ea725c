// The layout view painted in bands while the document changes under it as a
// person changes it: table loads (CSV and workbook) whose progress windows
// let the view repaint half way, the cell fit's progress window, undo and
// redo of object edits, objects deleted and pasted, and the table object
// refilled from the table. The ThreadSanitizer build runs the same test and
// reports any race between the bands; here every picture painted in bands
// must also be the picture one thread paints.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cmath>
#include "components/barcode/barcode.h"
#include "app/tabledata.h"
#include "objects/imagelib.h"
#include "layoutframe.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/kdrawimg.h"
#include "objects/kdrawrect.h"
#include "objects/services.h"
#include "table/tabledlgs.h"
#include "tests/common/barcodeservices.h"
#include "tests/common/tableobject.h"
#include "view/bandpaint.h"

namespace {

class PaintStressTest : public LayoutFrameTest {
protected:
    PaintStressTest()
    {
        m_imageSize = QSize(1400, 1000);
        m_frameSize = QSize(1100, 800);
        // Loads over a table object ask first: yes.
        m_defaultAnswer = IDOK;
    }
    void SetUp() override
    {
        SetObjectServices(&m_services);
        ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
        LayoutFrameTest::SetUp();
        SetPaintBandLimit(8);
        SetTableDataDialogs({[this](const QString&, int*) { return m_pick; }, nullptr, nullptr});
        // The screen keeps wanting the layout repainted, as a window moved
        // over it would: every few milliseconds, and so inside every
        // progress window's pass through the events as well.
        QObject::connect(&m_repaint, &QTimer::timeout, [this] {
            if (!layout->viewport()->isVisible())
                return;
            layout->viewport()->repaint();
            ++m_paints;
            if (ProgressShown())
                ++m_paintsUnderProgress;
        });
        m_repaint.start(4);
    }
    void TearDown() override
    {
        m_repaint.stop();
        SetTableDataDialogs({});
        LayoutFrameTest::TearDown();
        SetObjectServices(nullptr);
    }
    bool ProgressShown() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<CTableProgressDlg*>(w) && w->isVisible())
                return true;
        for (QDialog* d : frame->findChildren<QDialog*>())
            if (dynamic_cast<CTableProgressDlg*>(d) && d->isVisible())
                return true;
        return false;
    }
    // Lets the timer repaint a few times.
    void Settle(int ms = 30)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // A table of n records of 4 columns, every one checked, written as CSV.
    QString WriteCsv(const QString& name, int n, const char16_t* tag)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray out;
        for (int r = 0; r < n; ++r)
            out += QStringLiteral(u"%1%2,東京都千代田区%3,%4,ﾃｽﾄ%5\r\n")
                       .arg(QString::fromUtf16(tag))
                       .arg(r)
                       .arg(r % 97)
                       .arg(r * 37 % 1000)
                       .arg(r % 13)
                       .toLocal8Bit();
        f.write(out);
        return path;
    }
    // The same through the workbook writer.
    QString WriteWorkbook(const QString& name, int n)
    {
        std::unique_ptr<CTable> t = CTable::CreateDetached(doc.get());
        EXPECT_TRUE(t->NewTable(n, 4));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < 4; ++c)
                t->SetCell(r, c, WStringFromCString(QStringLiteral(u"簿%1-%2").arg(r).arg(c)));
        const QString path = m_dir.filePath(name);
        answers = {IDYES};  // no print settings in a workbook: yes
        EXPECT_TRUE(t->WriteFile(path));
        return path;
    }
    void Load(const QString& path)
    {
        m_pick = path;
        doc->OnLoadTableData();
        Settle();
    }
    // The background from a JPEG file, as the open command loads it.
    void LoadJpegBackground()
    {
        QImage picture(1400, 1000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / 1400, y * 255 / 1000, (x ^ y) & 0xFF));
        const QString path = m_dir.filePath(QStringLiteral("form.jpg"));
        ASSERT_TRUE(picture.save(path, "JPG"));
        ASSERT_TRUE(doc->LoadBackgroundFile(path, 0, 96, QString()));
        Settle();
    }

    // Objects of every kind: a table object over the first columns, texts
    // bound to columns, shapes (one dashed), a picture with a transparent
    // colour, barcodes.
    void AddObjects()
    {
        ASSERT_TRUE(doc->AddObject(MakeTableObject(CRect(40, 40, 640, 340), doc.get(), 3, 200, 8)));
        for (int i = 0; i < 6; ++i) {
            CDrawRect* t = addText(u"氏名", 380 + i * 70);
            t->m_nColumn = i % 4 + 1;
            t->m_logfont.lfHeight = 18 + i * 3;
            t->m_bHoriz = i == 3;
        }
        for (int i = 0; i < 6; ++i) {
            auto* s = new CKDrawRect(CRect(700 + i % 3 * 200, 40 + i / 3 * 200, 860 + i % 3 * 200, 200 + i / 3 * 200),
                                     doc.get());
            s->SetShape(i);
            s->SetAngle(i * 0.4);
            s->UpdateBoundsFromPoints();
            s->m_bDash = i % 2 == 1;
            s->m_logpen = LOGPEN{PS_SOLID, {1 + i, 0}, RGB(200, 30 * i, 0)};
            s->m_logbrush = i % 3 == 0 ? LOGBRUSH{BS_HATCHED, RGB(0, 128, 0), i % 6} : LOGBRUSH{BS_SOLID, RGB(220, 220, 40 * i), -1};
            ASSERT_TRUE(doc->AddObject(s));
        }
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 10; y < 80; ++y)
            for (int x = 10; x < 110; ++x)
                picture.setPixel(x, y, qRgb(x * 2, y * 3, 90));
        auto* img = new CKDrawImg(CRect(700, 460, 940, 640), doc.get());
        img->m_image.CreateFromBitmap(picture, 96, 96);
        img->m_bTrans = TRUE;
        img->m_crTransparent = RGB(255, 255, 255);
        ASSERT_TRUE(doc->AddObject(img));
        ASSERT_NE(m_services.GetBarcodeEntries().pfnBarcodeDisplay2, nullptr);
        for (int i = 0; i < 5; ++i) {
            auto* b = new CDrawBarcode(CRect(700 + i * 130, 700, 820 + i * 130, 800), doc.get());
            b->m_strData = QStringLiteral("49%1").arg(1234567 + i * 1111);
            ASSERT_TRUE(doc->AddObject(b));
        }
    }
    CDrawBook* Book() const { return dynamic_cast<CDrawBook*>(doc->GetTableObject()); }

    // The whole view painted in bands and on one thread.
    void ExpectBandsPaintWhatOneThreadPaints(const char* when)
    {
        SCOPED_TRACE(when);
        m_repaint.stop();
        SetPaintBandLimit(1);
        const QImage plain = layout->viewport()->grab().toImage();
        SetPaintBandLimit(8);
        const QImage banded = layout->viewport()->grab().toImage();
        EXPECT_TRUE(plain == banded);
        m_repaint.start(4);
    }
    // An edit of the first selected object recorded for undo, as the sheets
    // record theirs.
    void MoveWithUndo(CDrawObj* obj, int dx)
    {
        obj->RecordAction(undoMove, 0);
        obj->m_position.OffsetRect(dx, dx / 2);
        auto* g = new CUndoGroup;
        g->append(obj);
        doc->AddUndoGroup(g);
        obj->Invalidate();
    }

    LibraryBarcodeServices m_services;
    QTimer m_repaint;
    QString m_pick;
    int m_paints = 0;
    int m_paintsUnderProgress = 0;
};

TEST_F(PaintStressTest, BandsPaintWhileLoadsEditsAndUndoChangeTheDocument)
{
    ASSERT_GT(BandCount(layout->GetClientRect().Height()), 2);
    giveTable({{u"氏名", u"住所", u"番号", u"備考"}, {u"佐藤", u"東京都", u"1", u"a"}});
    AddObjects();
    Book()->CreateCells(FALSE);
    LoadJpegBackground();
    Load(WriteWorkbook(QStringLiteral("book.xls"), 300));
    ASSERT_EQ(doc->GetTable()->GetRowCount(), 300) << messages.join(u'\n').toStdString();
    const QString bigCsv = WriteCsv(QStringLiteral("big.csv"), 6000, u"大");
    const QString smallCsv = WriteCsv(QStringLiteral("small.csv"), 40, u"小");
    const int paintsBefore = m_paintsUnderProgress;
    Load(bigCsv);
    ASSERT_EQ(doc->GetTable()->GetRowCount(), 6000);
    // The load's progress window let the view repaint half way.
    EXPECT_GT(m_paintsUnderProgress, paintsBefore);
    ExpectBandsPaintWhatOneThreadPaints("after the large CSV");

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The table object and the bound texts follow the current record.
        CTable* table = doc->GetTable();
        for (int r = 0; r < 6; ++r) {
            table->SetCurrentRow(r * 7 + round);
            doc->ApplyRecord(CRecordCells::All());
            Settle(8);
        }
        // Cells edited and records unchecked: a part refilled.
        for (int r = 0; r < 5; ++r) {
            table->SetCell(r, 1, WStringFromCString(QStringLiteral(u"書換%1").arg(r + round)));
            table->SetRowCheck(r + 3, r % 2 == 0 ? FALSE : TRUE);
            doc->ApplyRecord(CRecordCells::FromRow(r));
            Settle(8);
        }
        // The table object's rows and columns change under the paint: its
        // cells are made again.
        Book()->m_nRows = 5 + round * 3;
        Book()->m_columns.resize(size_t(2 + round % 2));
        Book()->LayoutColumns(FALSE);
        layout->InvalidateAll();
        Settle();
        // Object edits undone and redone.
        const CDrawObjList objects = doc->GetObjects();
        for (int i = 0; i < 8; ++i) {
            CDrawObj* obj = objects[(i * 5 + round) % objects.size()];
            MoveWithUndo(obj, 10 + i);
            obj->m_logfont.lfHeight += 2;
            obj->RecalcLayout();
            Settle(6);
        }
        for (int i = 0; i < 8; ++i) {
            frame->SendCommand(ID_EDIT_UNDO);
            Settle(6);
        }
        for (int i = 0; i < 4; ++i) {
            frame->SendCommand(ID_EDIT_REDO);
            Settle(6);
        }
        // Objects deleted, the deletion undone, copies pasted.
        layout->Select(nullptr, FALSE);
        for (CDrawObj* obj : doc->GetObjects())
            if (obj->m_nKind != kindTable)
                layout->Select(obj, TRUE);
        frame->SendCommand(ID_EDIT_COPY);
        frame->SendCommand(ID_EDIT_CLEAR);
        Settle();
        frame->SendCommand(ID_EDIT_UNDO);
        Settle();
        frame->SendCommand(ID_EDIT_PASTE);
        Settle();
        frame->SendCommand(ID_EDIT_UNDO);
        Settle();
        // The table swapped again, small and large, and the cells fitted
        // under their own progress window.
        Load(round % 2 == 0 ? smallCsv : bigCsv);
        tableView->AutoFitCells();
        Settle();
        ExpectBandsPaintWhatOneThreadPaints("after a round of edits");
    }
    EXPECT_GT(m_paints, 50);
}

}  // namespace
