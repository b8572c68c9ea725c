// Everyday gestures, each made once through the real program under a real X
// server, as a person makes it: keys sent once, the pointer moved by
// xdotool, the input method where a person would use one. Each gesture ends
// in a check of what the program stored: the file saved by Ctrl+S, read back,
// or the page it printed. One table of gestures, one driver; each gesture is
// a check of its own with a session of its own.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "gestures.h"
#include "inputmethodsession.h"
#include "objects/drawbarcode.h"
#include "objects/drawbook.h"
#include "objects/drawrect.h"
#include "objects/drawtemptexts.h"
#include "objects/guideline.h"
#include "objects/image.h"
#include "objects/kdrawimg.h"
#include "objects/kdrawrect.h"
#include "platform/dib.h"
#include "platform/gdiobj.h"
#include "platform/memblock.h"
#include "platform/profile.h"
#include "programdocs.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/docfixture.h"
#include "tests/common/files.h"
#include "tests/common/needs.h"
#include "tests/common/pdfpage.h"
#include "tests/common/screensession.h"
#include "tests/common/tableobject.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
constexpr int kRecords = 5, kColumns = 3;
// The objects of the standard document (image pixels), in this order.
const CRect kText(150, 150, 550, 250);    // written across, "文字"
const CRect kColumn(150, 300, 250, 700);  // written down, "縦"
// Objects some gestures add after them.
const CRect kShape(300, 300, 500, 400);
const CRect kBarcode(300, 450, 560, 550);
const CRect kPicture(300, 600, 450, 700);
const CRect kBound(300, 300, 580, 360);  // bound to the first column
const CRect kBook(300, 300, 580, 500);   // a table object of two columns
const CRect kBox(900, 1000, 1100, 1200);  // black, for where a page prints
// An empty place of the layout.
const QPoint kEmpty(450, 750);
// The program's questions and messages.
const QString kQuestion = QStringLiteral("^Orvanta Vista対応版$");
// Where the program prints when there is no printer queue.
const char* const kPrintFile = "print.pdf";

QRect Q(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QString CellText(int row, int col)
{
    return QString(QChar(u'A' + col)) + QString::number(row + 1);
}

// The form, the two texts and five records of three columns, the first
// current: the layout left, the table right.
bool StandardDocument(CLayboardDoc& doc)
{
    if (!SetStoredBackground(doc, MarkedForm(1654, 2339)))
        return false;
    if (!doc.AddObject(PlainText(doc, kText, u"文字", false)) || !doc.AddObject(PlainText(doc, kColumn, u"縦", true)))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(kRecords, kColumns))
        return false;
    for (int r = 0; r < kRecords; ++r)
        for (int c = 0; c < kColumns; ++c)
            table->SetCellText(r, c, CellText(r, c));
    table->SetCurrentRow(0);
    doc.m_pTable = table.release();
    return true;
}

// ---- what some gestures add to it

bool WithObjectsOfEachKind(CLayboardDoc& doc)
{
    auto* shape = new CKDrawRect(kShape, &doc);
    auto* code = new CDrawBarcode(kBarcode, &doc);
    code->m_nType = barcodeJan13;
    code->m_strData = QStringLiteral("4901234567894");
    auto* picture = new CKDrawImg(kPicture, &doc);
    if (!picture->m_image.CreateFromBitmap(PlainPicture(150, 100, QColor(40, 120, 200)), 96, 96))
        return false;
    picture->m_nClipShape = clipHeart;
    return doc.AddObject(shape) && doc.AddObject(code) && doc.AddObject(picture);
}

// A text as the text tool leaves one, its size fitting the text to its box,
// and the rulers.
bool WithToolsTextAndRulers(CLayboardDoc& doc)
{
    auto* text = new CDrawRect(kText, &doc);
    text->m_text = WString(u"文字");
    text->m_logfont.lfHeight = 40;
    doc.m_bShowRulers = TRUE;
    return doc.AddObject(text);
}

bool WithBoundText(CLayboardDoc& doc)
{
    auto* bound = PlainText(doc, kBound, u"", false);
    bound->m_nColumn = 1;
    return doc.AddObject(bound);
}

bool WithTableObject(CLayboardDoc& doc)
{
    return doc.AddObject(MakeTableObject(kBook, &doc, 2, 120, 4));
}

bool WithBlackBox(CLayboardDoc& doc)
{
    return AddBlackBox(doc, kBox) != nullptr;
}

// The calibration of a printer that draws across at 0.8 of the size and
// 10 mm low.
constexpr double kWidthRate = 0.8, kVerMove = 10.0;

bool WithNarrowLowPrinter(CLayboardDoc& doc)
{
    doc.m_dWidthRate = kWidthRate;
    doc.m_dVerMove = kVerMove;
    doc.m_nUnitMode = 0;
    return WithBlackBox(doc);
}

// The form scanned a little turned clockwise: a ruled line across it falls
// 2 degrees to the right. The skew dialog's angle turns the picture
// counter-clockwise, the way its line leans.
constexpr double kSkew = 2.0;
constexpr int kRuleLeft = 200, kRuleRight = 1450, kRuleY = 1200;

bool WithATurnedForm(CLayboardDoc& doc)
{
    QImage form = MarkedForm(1654, 2339);
    QPainter p(&form);
    p.setPen(QPen(Qt::black, 3));
    const double rise = std::tan(kSkew * M_PI / 180) * (kRuleRight - kRuleLeft);
    p.drawLine(QPointF(kRuleLeft, kRuleY), QPointF(kRuleRight, kRuleY + rise));
    p.end();
    return SetStoredBackground(doc, form);
}

// Where the ruled line crosses the column: the middle of its dark pixels
// near the rule's height (-1 when none).
double RuleAt(const QImage& img, int x)
{
    double sum = 0;
    int n = 0;
    for (int y = kRuleY - 120; y <= kRuleY + 120; ++y)
        if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 100) {
            sum += y;
            ++n;
        }
    return n ? sum / n : -1;
}

bool WithRulers(CLayboardDoc& doc)
{
    doc.m_bShowRulers = TRUE;
    doc.m_bGuidesShown = TRUE;
    return true;
}

QString Text(const CDrawObj* obj)
{
    return QString::fromStdU16String(obj->m_text);
}

QString Cell(const CLayboardDoc& doc, int row, int col)
{
    return doc.GetTable() ? QString::fromStdU16String(doc.GetTable()->GetCell(row, col)) : QStringLiteral("(no table)");
}


// One gesture's run: the session, the driver and the document it opens.
struct GestureRun {
    ScreenSession& s;
    GestureDriver& d;
    QString path;

    // Ctrl+S once; the program is ended once the file is written, and the
    // file read back (null when it was not written or does not read).
    std::unique_ptr<CLayboardDoc> SaveAndRead()
    {
        const bool saved = d.SaveByKey(path);
        EXPECT_TRUE(saved) << "not saved" << d.Evidence(QStringLiteral("notsaved.png"));
        return saved ? EndAndRead(path) : nullptr;
    }
    // The program ended, still alive until then, and a file it wrote read back.
    std::unique_ptr<CLayboardDoc> EndAndRead(const QString& file)
    {
        EXPECT_TRUE(d.Alive()) << d.Evidence(QStringLiteral("dead.png"));
        s.StopProgram();
        return d.Read(file);
    }
    // The grid beside the layout; a failure when it does not show.
    SeenGrid Grid()
    {
        const SeenGrid grid = d.Grid();
        EXPECT_TRUE(grid.Ok()) << "no table beside the layout" << d.Evidence(QStringLiteral("nogrid.png"));
        return grid;
    }
    // The window of the title once it has the focus; a failure when it
    // does not come.
    QString Opened(const QString& window)
    {
        EXPECT_FALSE(window.isEmpty()) << "the window did not come" << d.Evidence(QStringLiteral("nowindow.png"));
        return window;
    }
    // The first page printed, read back at 200 dpi (null when it did not
    // print); the question whether the print position is kept, when it
    // comes, answered yes.
    QImage PrintedPage(bool asked)
    {
        const QString pdf = PrintPdf();
        if (pdf.isEmpty())
            return QImage();
        if (asked) {
            if (Opened(d.WaitActive(kQuestion)).isEmpty() || !d.Key(QStringLiteral("Return")) || !Back())
                return QImage();
        }
        return ReadPdfPage(pdf, 200, s.Path(QStringLiteral("printed")));
    }
    // The font bar's face and size boxes.
    QList<QRect> FontBoxes()
    {
        return d.WidgetsIn(QStringLiteral("^") + QRegularExpression::escape(QFileInfo(path).fileName()),
                           QStringLiteral("ﾌｫﾝﾄ ﾂｰﾙﾊﾞｰ"), QStringLiteral("combo box"));
    }
    bool Back()
    {
        const bool back = d.WaitMain();
        EXPECT_TRUE(back) << "the main window did not get the focus back"
                          << d.Evidence(QStringLiteral("notback.png"));
        return back;
    }
    // Ctrl+P and Enter in the print dialog: the pages printed into the PDF
    // file, read back once it is whole.
    Pages Print()
    {
        const QString pdf = PrintPdf();
        return pdf.isEmpty() ? Pages() : ReadWords(pdf);
    }
    // The same, the PDF file once it is whole (empty when nothing printed).
    QString PrintPdf()
    {
        const QString pdf = s.Path(QString::fromLatin1(kPrintFile));
        QFile::remove(pdf);
        if (Opened(d.KeyOpens(QStringLiteral("ctrl+p"), QStringLiteral("印刷|Print"))).isEmpty())
            return {};
        d.Key(QStringLiteral("Return"));
        const bool whole = WaitUntil(
            s,
            [&] {
                QFile f(pdf);
                return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().endsWith("%%EOF");
            },
            60000);
        EXPECT_TRUE(whole) << "nothing printed" << d.Evidence(QStringLiteral("noprint.png"));
        return whole ? pdf : QString();
    }
};

struct Gesture {
    const char* name;
    bool inputMethod;
    // What the gesture needs beside the standard document (or null).
    bool (*extra)(CLayboardDoc&);
    void (*run)(GestureRun&);
    // SANE's device for a scan.
    enum Scanner { TestDevice, TestDeviceAsItComes, FileDevice } scanner = TestDevice;
};

// A check's name tells the gesture.
void PrintTo(const Gesture& g, std::ostream* os)
{
    *os << g.name;
}

#define REQUIRE(cond) \
    do {                \
        if (!(cond))    \
            return;     \
    } while (0)

// ---- typing into a cell of column B in the second record, its edit started
// by the first key typed, by F2 or by a double click (these two with the
// caret after the cell's text); Enter, then Ctrl+S at once, or Ctrl+S with
// the edit still open

enum class CellStart { ByTyping, ByF2, ByF2AndTheWordAtOnce, ByDoubleClick };

void TypeIntoCell(GestureRun& r, CellStart start, bool inputMethod, bool enter = true)
{
    const SeenGrid grid = r.Grid();
    REQUIRE(grid.Ok());
    const QPoint cell = r.d.Cell(grid, 1, 1);
    if (start == CellStart::ByDoubleClick) {
        r.d.DoubleClick(cell);
    } else {
        r.d.Click(cell);
        if (start == CellStart::ByF2) {
            ASSERT_TRUE(r.d.Key(QStringLiteral("F2")));
        }
    }
    if (start == CellStart::ByF2AndTheWordAtOnce)
        ASSERT_TRUE(r.d.KeyThenType(QStringLiteral("F2"), QStringLiteral("xy")));
    else if (inputMethod)
        ASSERT_TRUE(r.d.Compose(QStringLiteral("nihongo"), QStringLiteral("にほんご"), QStringLiteral("日本語")))
            << r.d.Evidence(QStringLiteral("notcomposed.png"));
    else
        ASSERT_TRUE(r.d.Type(QStringLiteral("xy")));
    if (enter) {
        ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    }
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    const QString typed = inputMethod ? QStringLiteral("日本語") : QStringLiteral("xy");
    EXPECT_EQ(Cell(*doc, 1, 1), start == CellStart::ByTyping ? typed : CellText(1, 1) + typed);
    EXPECT_EQ(Cell(*doc, 2, 1), CellText(2, 1));
}

// ---- the in-place editor: a double click right of (below) the text opens
// it with the caret at the text's end

void EditorAcross(GestureRun& r)
{
    r.d.DoubleClick(r.d.At(kText.right - 20, kText.CenterPoint().y));
    ASSERT_TRUE(r.d.Type(QStringLiteral("ab")));
    // A click on an empty place ends the edit.
    r.d.Click(r.d.At(kEmpty.x(), kEmpty.y()));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("文字ab"));
}

// Saved at once, the edit still open.
void EditorDown(GestureRun& r)
{
    r.d.DoubleClick(r.d.At(kColumn.CenterPoint().x, kColumn.bottom - 20));
    ASSERT_TRUE(r.d.Type(QStringLiteral("ab")));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(Text(doc->GetObjects()[1]), QStringLiteral("縦ab"));
}

void EditorByInputMethod(GestureRun& r)
{
    r.d.DoubleClick(r.d.At(kText.right - 20, kText.CenterPoint().y));
    ASSERT_TRUE(r.d.Compose(QStringLiteral("nihongo"), QStringLiteral("にほんご"), QStringLiteral("日本語")))
        << r.d.Evidence(QStringLiteral("notcomposed.png"));
    r.d.Click(r.d.At(kEmpty.x(), kEmpty.y()));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("文字日本語"));
}

// ---- the text sheet's text box: the sheet opens with the text selected

const QString kTextSheet = QStringLiteral("^文字ｵﾌﾞｼﾞｪｸﾄ属性設定$");

// The object selected by a click and its sheet opened by Alt+Enter: TRUE
// once the sheet has the focus.
bool OpenSheet(GestureRun& r, const CRect& object, const QString& sheet)
{
    const bool selected = r.d.Select(Q(object));
    EXPECT_TRUE(selected) << r.d.Evidence(QStringLiteral("notselected.png"));
    return selected && !r.Opened(r.d.KeyOpens(QStringLiteral("alt+Return"), sheet)).isEmpty();
}

// OK, then Ctrl+S: the document saved, read back (null on a failure).
std::unique_ptr<CLayboardDoc> OkAndSave(GestureRun& r, const QString& sheet)
{
    const bool ok = r.d.ClickWidget(sheet, QStringLiteral("OK"), QStringLiteral("push button"));
    EXPECT_TRUE(ok) << r.d.Evidence(QStringLiteral("nook.png"));
    return ok && r.Back() ? r.SaveAndRead() : nullptr;
}

void SheetTextBox(GestureRun& r, bool inputMethod)
{
    REQUIRE(OpenSheet(r, kText, kTextSheet));
    if (inputMethod)
        ASSERT_TRUE(r.d.Compose(QStringLiteral("nihongo"), QStringLiteral("にほんご"), QStringLiteral("日本語")))
            << r.d.Evidence(QStringLiteral("notcomposed.png"));
    else
        ASSERT_TRUE(r.d.Type(QStringLiteral("abc")));
    const auto doc = OkAndSave(r, kTextSheet);
    REQUIRE(doc);
    EXPECT_EQ(Text(doc->GetObjects()[0]), inputMethod ? QStringLiteral("日本語") : QStringLiteral("abc"));
}

void SheetTextTyped(GestureRun& r)
{
    SheetTextBox(r, false);
}

// Alt+Enter and the text at once, before the sheet has the focus: the sheet
// opens with the object's text selected, and the text typed replaces it.
void SheetTextAtOnce(GestureRun& r)
{
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    ASSERT_TRUE(r.d.KeyThenType(QStringLiteral("alt+Return"), QStringLiteral("abcd")));
    REQUIRE(!r.Opened(r.d.WaitActive(kTextSheet)).isEmpty());
    const auto doc = OkAndSave(r, kTextSheet);
    REQUIRE(doc);
    EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("abcd"));
}

void SheetTextComposed(GestureRun& r)
{
    SheetTextBox(r, true);
}

// ---- find and replace: the words typed into the dialog, すべて 置換,
// 閉じる

const QString kReplace = QStringLiteral("^置換$");

void ReplaceAll(GestureRun& r, bool inputMethod)
{
    REQUIRE(!r.Opened(r.d.KeyOpens(QStringLiteral("ctrl+h"), kReplace)).isEmpty());
    if (inputMethod) {
        ASSERT_TRUE(r.d.Compose(QStringLiteral("moji"), QStringLiteral("もじ"), QStringLiteral("文字")))
            << r.d.Evidence(QStringLiteral("notcomposed.png"));
        ASSERT_TRUE(r.d.Key(QStringLiteral("Tab")));
        ASSERT_TRUE(r.d.Compose(QStringLiteral("nihongo"), QStringLiteral("にほんご"), QStringLiteral("日本語")))
            << r.d.Evidence(QStringLiteral("notcomposed.png"));
    } else {
        ASSERT_TRUE(r.d.Type(QStringLiteral("B")));
        ASSERT_TRUE(r.d.Key(QStringLiteral("Tab")));
        ASSERT_TRUE(r.d.Type(QStringLiteral("Z")));
    }
    ASSERT_TRUE(r.d.ClickWidget(kReplace, QStringLiteral("すべて 置換"), QStringLiteral("push button")));
    ASSERT_TRUE(r.d.ClickWidget(kReplace, QStringLiteral("閉じる"), QStringLiteral("push button")));
    REQUIRE(r.Back());
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    if (inputMethod) {
        EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("日本語"));
    } else {
        for (int row = 0; row < kRecords; ++row)
            EXPECT_EQ(Cell(*doc, row, 1), QStringLiteral("Z%1").arg(row + 1));
        EXPECT_EQ(Cell(*doc, 0, 0), CellText(0, 0));
    }
}

void ReplaceAllTyped(GestureRun& r)
{
    ReplaceAll(r, false);
}

void ReplaceAllComposed(GestureRun& r)
{
    ReplaceAll(r, true);
}

// Find: the word typed, 次を検索 finds the text object holding it and
// selects it (scrolled into sight); the dialog closed, Delete removes what
// was found.
// With `atOnce`, the word typed right after Ctrl+F, before the dialog has
// the focus.
void FindThenDelete(GestureRun& r, bool atOnce)
{
    const QString find = QStringLiteral("^検索$");
    if (atOnce) {
        ASSERT_TRUE(r.d.KeyThenType(QStringLiteral("ctrl+f"), QStringLiteral("縦")));
        REQUIRE(!r.Opened(r.d.WaitActive(find)).isEmpty());
    } else {
        REQUIRE(!r.Opened(r.d.KeyOpens(QStringLiteral("ctrl+f"), find)).isEmpty());
        ASSERT_TRUE(r.d.Type(QStringLiteral("縦")));
    }
    // The word typed before the dialog came reaches its box once the box has
    // the focus; the search is clicked once the box holds it.
    ASSERT_TRUE(BoxHolds(r.s, find, QStringLiteral("縦")))
        << "the word did not reach the box" << r.d.Evidence(QStringLiteral("wordnotinbox.png"));
    ASSERT_TRUE(r.d.ClickWidget(find, QStringLiteral("次を検索"), QStringLiteral("push button")));
    ASSERT_TRUE(r.d.ClickWidget(find, QStringLiteral("閉じる"), QStringLiteral("push button")));
    REQUIRE(r.Back());
    ASSERT_TRUE(r.d.Key(QStringLiteral("Delete")));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("文字"));
}

// ---- the font bar: the selected text's face and size typed into its boxes

void FontName(GestureRun& r, bool inputMethod)
{
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    const QList<QRect> boxes = r.FontBoxes();
    ASSERT_EQ(boxes.size(), 2) << r.d.Evidence(QStringLiteral("nofontbox.png"));
    r.d.Click(boxes[0].center());
    ASSERT_TRUE(r.d.Key(QStringLiteral("ctrl+a")));
    // A face by the name the documents of the forms use, its kanji composed.
    if (inputMethod) {
        ASSERT_TRUE(r.d.Type(QStringLiteral("ＭＳ ")));
        ASSERT_TRUE(r.d.Compose(QStringLiteral("mintyou"), QStringLiteral("みんちょう"), QStringLiteral("明朝")))
            << r.d.Evidence(QStringLiteral("notcomposed.png"));
    } else {
        ASSERT_TRUE(r.d.Type(QStringLiteral("IPAMincho")));
    }
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(GetFaceName(doc->GetObjects()[0]->m_logfont),
              inputMethod ? QStringLiteral("ＭＳ 明朝") : QStringLiteral("IPAMincho"));
}

void FontNameTyped(GestureRun& r)
{
    FontName(r, false);
}

void FontNameComposed(GestureRun& r)
{
    FontName(r, true);
}

void FontSize(GestureRun& r)
{
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    const QList<QRect> boxes = r.FontBoxes();
    ASSERT_EQ(boxes.size(), 2) << r.d.Evidence(QStringLiteral("nosizebox.png"));
    r.d.Click(boxes[1].center());
    ASSERT_TRUE(r.d.Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(r.d.Type(QStringLiteral("24")));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(doc->GetObjects()[0]->m_logfont.lfHeight, 24);
    EXPECT_EQ(doc->GetObjects()[1]->m_logfont.lfHeight, 40);
}

// ---- the new-table dialog: the rows and the columns typed, Enter

const QString kNewTable = QStringLiteral("^新規ﾃﾞｰﾀ$");

void NewTable(GestureRun& r)
{
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+d"), QStringLiteral("Return")}, kNewTable)).isEmpty());
    ASSERT_TRUE(r.d.Type(QStringLiteral("7")));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Tab")));
    ASSERT_TRUE(r.d.Type(QStringLiteral("4")));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    REQUIRE(r.Back());
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_TRUE(doc->GetTable());
    EXPECT_EQ(doc->GetTable()->GetRowCount(), 7);
    EXPECT_EQ(doc->GetTable()->GetColCount(), 4);
}

// After a composition in a cell, the dialog that opens next gets what is
// typed into it, nothing of the composition.
void NewTableAfterAComposition(GestureRun& r)
{
    const SeenGrid grid = r.Grid();
    REQUIRE(grid.Ok());
    r.d.Click(r.d.Cell(grid, 1, 1));
    ASSERT_TRUE(r.d.Compose(QStringLiteral("nihongo"), QStringLiteral("にほんご"), QStringLiteral("日本語")))
        << r.d.Evidence(QStringLiteral("notcomposed.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    const auto edited = r.d.SaveByKey(r.path);
    ASSERT_TRUE(edited) << r.d.Evidence(QStringLiteral("notsaved.png"));
    NewTable(r);
}

// ---- number boxes through the input method: a digit composed in its
// full-width form and committed is the number the box takes, judged only
// once committed

// The document's background as a picture.
QImage BackgroundPicture(const CLayboardDoc& doc)
{
    const HGLOBAL dib = doc.GetImage()->GetDib();
    const void* bits = GlobalLock(dib);
    const QImage seen = PackedDibToImage(bits, GlobalSize(dib)).convertToFormat(QImage::Format_RGB32);
    GlobalUnlock(dib);
    return seen;
}

// A PDF of three pages of 4 x 3 inches, page k with a black block in the
// k-th third of its top: at 96 dpi a picture of 384 x 288.
void WriteThreePagePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(4, 3), QPageSize::Inch));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            writer.newPage();
        painter.fillRect(QRect(k * writer.width() / 3, 0, writer.width() / 3, writer.height() / 4), Qt::black);
    }
}

// The third page chosen by "３" composed in the page box, then Enter twice
// (the preview, then the dialog's open): the background is that page.
void PdfPageComposed(GestureRun& r)
{
    const QString pdf = r.s.Path(QStringLiteral("pages.pdf"));
    WriteThreePagePdf(pdf);
    const QString dialog = QStringLiteral("^背景画像の読み込み$");
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+i"), QStringLiteral("f")}, dialog)).isEmpty());
    ASSERT_TRUE(r.d.Key(QStringLiteral("ctrl+a")) && r.d.Type(pdf));
    // The page box, once the dialog has read the PDF's pages.
    ASSERT_TRUE(r.d.ClickField(dialog, QStringLiteral("表示ﾍﾟｰｼﾞ :"))) << r.d.Evidence(QStringLiteral("nopagebox.png"));
    ASSERT_TRUE(r.d.Compose(QStringLiteral("3"), QStringLiteral("３"), QStringLiteral("３")))
        << r.d.Evidence(QStringLiteral("notcomposed.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(r.d.WaitGone(dialog, 60000)) << r.d.Evidence(QStringLiteral("pdf.png"));
    REQUIRE(r.Back());
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_TRUE(doc->GetImage());
    const QImage seen = BackgroundPicture(*doc);
    ASSERT_EQ(seen.size(), QSize(384, 288));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(qGray(seen.pixel(64 + 128 * k, 36)) < 128, k == 2) << "block of page " << k + 1;
}

// The bulk-text tool's grid drawn; in its dialog the rows' box, its number
// selected, gets "５" composed and committed, and the columns' box "３":
// no message while composing or after, OK takes them (Enter), and the grid
// has five rows of three columns.
void BulkTextRowsComposed(GestureRun& r)
{
    const QString dialog = QStringLiteral("^一括文字ｵﾌﾞｼﾞｪｸﾄ作成$");
    ASSERT_EQ(r.d.Menu({QStringLiteral("alt+o"), QStringLiteral("m")}), QStringLiteral("ok"));
    r.d.Drag(r.d.At(600, 150), r.d.At(900, 280));
    REQUIRE(!r.Opened(r.d.WaitActive(dialog)).isEmpty());
    const int shown = r.d.ShownWindows();
    ASSERT_TRUE(r.d.Key(QStringLiteral("ctrl+a")));
    InputMethodSession* im = r.d.InputMethod();
    ASSERT_NE(im, nullptr);
    for (const char* digit : {"5", "3"}) {
        const QString d = QString::fromLatin1(digit);
        const QString wide(QChar(char16_t(0xFF10 + d.toInt())));
        // Mozc on, the digit composed: no message while it shows, none
        // once Enter has committed it.
        int mark = im->Seen();
        ASSERT_TRUE(im->WaitForFocusIn() && r.d.Key(QStringLiteral("ctrl+space")) &&
                    im->WaitForSwitch(QStringLiteral("mozc"), mark));
        mark = im->Seen();
        ASSERT_TRUE(r.d.Key(d) && im->WaitForComposition(wide, mark)) << r.d.Evidence(QStringLiteral("notcomposed.png"));
        EXPECT_EQ(r.d.ShownWindows(), shown) << "a message came while composing"
                                             << r.d.Evidence(QStringLiteral("message.png"));
        mark = im->Seen();
        ASSERT_TRUE(r.d.Key(QStringLiteral("Return")) && im->WaitForComposition(QString(), mark));
        mark = im->Seen();
        ASSERT_TRUE(r.d.Key(QStringLiteral("ctrl+space")) && im->WaitForSwitch(QStringLiteral("keyboard-us"), mark));
        EXPECT_EQ(r.d.ShownWindows(), shown) << "a message came" << r.d.Evidence(QStringLiteral("message.png"));
        ASSERT_FALSE(r.d.WaitActive(dialog).isEmpty()) << r.d.Evidence(QStringLiteral("notactive.png"));
        // The columns' box next, its number selected.
        ASSERT_TRUE(r.d.Key(QStringLiteral("Tab")));
    }
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(r.d.WaitGone(dialog)) << "OK did not take the rows" << r.d.Evidence(QStringLiteral("notaken.png"));
    REQUIRE(r.Back());
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    auto* grid = dynamic_cast<CDrawTempTexts*>(FirstOfKind(*doc, kindBulkText));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->m_nRows, 5);
    EXPECT_EQ(grid->m_nCols, 3);
}

// ---- the clipboard, Delete, undo and redo on objects and on cells, each
// key once; Ctrl+Y (a redo elsewhere) leaves them as they are

bool SendKeys(GestureRun& r, const QStringList& keys)
{
    for (const QString& k : keys)
        if (!r.d.Key(k))
            return false;
    return true;
}

QStringList Texts(CLayboardDoc& doc)
{
    QStringList texts;
    for (const CDrawObj* o : doc.GetObjects())
        texts << Text(o);
    return texts;
}

// The object selected, the keys; the texts of the objects saved, in order.
void KeysOnAnObject(GestureRun& r, const CRect& object, const QStringList& keys, const QStringList& texts)
{
    ASSERT_TRUE(r.d.Select(Q(object))) << r.d.Evidence(QStringLiteral("notselected.png"));
    ASSERT_TRUE(SendKeys(r, keys));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(Texts(*doc), texts);
}

// The object selected, then steps of keys, each followed by Ctrl+S and a
// check of the file then: each undo and redo checked against the state it
// comes from.
struct KeysThenSaved {
    QStringList keys;
    std::function<void(CLayboardDoc&)> check;
};

// The check that the file holds objects of these texts, in order.
std::function<void(CLayboardDoc&)> SavedTexts(const QStringList& texts)
{
    return [texts](CLayboardDoc& doc) { EXPECT_EQ(Texts(doc), texts); };
}

// The check that the file holds the first object at that place.
std::function<void(CLayboardDoc&)> SavedAt(const CRect& place)
{
    return [place](CLayboardDoc& doc) {
        ASSERT_FALSE(doc.GetObjects().isEmpty());
        EXPECT_EQ(doc.GetObjects()[0]->m_position, place);
    };
}

void StepsOnAnObject(GestureRun& r, const CRect& object, const QList<KeysThenSaved>& steps)
{
    ASSERT_TRUE(r.d.Select(Q(object))) << r.d.Evidence(QStringLiteral("notselected.png"));
    for (const KeysThenSaved& step : steps) {
        SCOPED_TRACE(step.keys.join(u' ').toStdString());
        ASSERT_TRUE(SendKeys(r, step.keys));
        ASSERT_TRUE(r.d.SaveByKey(r.path)) << "not saved: the document was not modified"
                                           << r.d.Evidence(QStringLiteral("notsaved.png"));
        const auto doc = r.d.Read(r.path);
        REQUIRE(doc);
        step.check(*doc);
    }
    EXPECT_TRUE(r.d.Alive()) << r.d.Evidence(QStringLiteral("dead.png"));
}

// Each cell (record, column from the first record) clicked, then its keys;
// the cells saved.
struct CellKeys {
    int row, col;
    QStringList keys;
};
struct CellSaved {
    int row, col;
    QString text;
};

void KeysOnCells(GestureRun& r, const QList<CellKeys>& steps, const QList<CellSaved>& saved)
{
    const SeenGrid grid = r.Grid();
    REQUIRE(grid.Ok());
    for (const CellKeys& step : steps) {
        r.d.Click(r.d.Cell(grid, step.row, step.col));
        ASSERT_TRUE(SendKeys(r, step.keys));
    }
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    for (const CellSaved& c : saved)
        EXPECT_EQ(Cell(*doc, c.row, c.col), c.text) << "record " << c.row + 1 << ", column " << c.col + 1;
}

// ---- the size by a handle and the place by the arrow keys

void ResizeByHandle(GestureRun& r)
{
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    r.d.Drag(r.d.At(kText.right, kText.bottom), r.d.At(kText.right + 60, kText.bottom + 40));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    const CRect was = kText;
    const CRect now = doc->GetObjects()[0]->m_position;
    EXPECT_EQ(now.left, was.left);
    EXPECT_EQ(now.top, was.top);
    EXPECT_NEAR(now.right, was.right + 60, 1);
    EXPECT_NEAR(now.bottom, was.bottom + 40, 1);
}

void NudgeByArrows(GestureRun& r)
{
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    for (const char* key : {"Right", "Right", "Right", "Down", "Down", "Left"})
        ASSERT_TRUE(r.d.Key(QString::fromLatin1(key)));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    const CRect now = doc->GetObjects()[0]->m_position;
    EXPECT_EQ(now.left, kText.left + 2);
    EXPECT_EQ(now.top, kText.top + 2);
    EXPECT_EQ(now.Width(), kText.Width());
    EXPECT_EQ(now.Height(), kText.Height());
}

// ---- a value changed in each attribute sheet, then OK

// A value changed in an object's sheet: a check box clicked, or a value
// typed over a box's; OK, then Ctrl+S; what the file holds.
struct SheetChange {
    const char* title;
    CRect object;
    const char* checkBox;  // or null
    const char* field;     // the label of the box typed into, or null
    const char* value;
    void (*check)(const CLayboardDoc&);
};

void ChangeInSheet(GestureRun& r, const SheetChange& c)
{
    const QString sheet = QStringLiteral("^%1$").arg(QString::fromUtf8(c.title));
    REQUIRE(OpenSheet(r, c.object, sheet));
    if (c.checkBox) {
        ASSERT_TRUE(r.d.ClickWidget(sheet, QString::fromUtf8(c.checkBox), QStringLiteral("check box")));
    } else {
        ASSERT_TRUE(r.d.ClickField(sheet, QString::fromUtf8(c.field)));
        ASSERT_TRUE(r.d.Type(QString::fromUtf8(c.value)));
    }
    const auto doc = OkAndSave(r, sheet);
    REQUIRE(doc);
    c.check(*doc);
}

const SheetChange kSheetChanges[] = {
    {"文字ｵﾌﾞｼﾞｪｸﾄ属性設定", kText, "太字", nullptr, nullptr,
     [](const CLayboardDoc& doc) {
         EXPECT_EQ(FirstOfKind(doc, kindText)->m_logfont.lfWeight, FW_BOLD);
         EXPECT_EQ(Text(FirstOfKind(doc, kindText)), QStringLiteral("文字"));
     }},
    {"図形ｵﾌﾞｼﾞｪｸﾄ属性設定", kShape, "表示 :", nullptr, nullptr,
     [](const CLayboardDoc& doc) {
         ASSERT_TRUE(FirstOfKind(doc, kindShape));
         EXPECT_NE(FirstOfKind(doc, kindShape)->m_logbrush.lbStyle, UINT(BS_HOLLOW));
     }},
    {"ﾊﾞｰｺｰﾄﾞｵﾌﾞｼﾞｪｸﾄ属性設定", kBarcode, nullptr, "ﾊﾞｰｺｰﾄﾞ文字列 :", "4912345678904",
     [](const CLayboardDoc& doc) {
         const auto* code = dynamic_cast<const CDrawBarcode*>(FirstOfKind(doc, kindBarcode));
         ASSERT_TRUE(code);
         EXPECT_EQ(code->m_strData, QStringLiteral("4912345678904"));
     }},
    {"画像ｵﾌﾞｼﾞｪｸﾄ属性設定", kPicture, "透過", nullptr, nullptr,
     [](const CLayboardDoc& doc) {
         ASSERT_TRUE(FirstOfKind(doc, kindImage));
         EXPECT_TRUE(FirstOfKind(doc, kindImage)->m_bTrans);
     }},
    {"表ｵﾌﾞｼﾞｪｸﾄ属性設定", kBook, nullptr, "1ページに印刷される行数：", "3",
     [](const CLayboardDoc& doc) {
         const auto* book = dynamic_cast<const CDrawBook*>(FirstOfKind(doc, kindTable));
         ASSERT_TRUE(book);
         EXPECT_EQ(book->m_nRows, 3);
     }},
};

// The general sheet from the object menu: X in millimetres.
void GeneralSheetPlace(GestureRun& r)
{
    const QString sheet = QStringLiteral("^全般属性設定$");
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+o"), QStringLiteral("l")}, sheet)).isEmpty());
    ASSERT_TRUE(r.d.ClickField(sheet, QStringLiteral("X-座標 : ")));
    ASSERT_TRUE(r.d.Type(QStringLiteral("30")));
    const auto doc = OkAndSave(r, sheet);
    REQUIRE(doc);
    const CRect now = doc->GetObjects()[0]->m_position;
    EXPECT_NEAR(now.left, 30 / 25.4 * 200, 1.0);
    EXPECT_EQ(now.top, kText.top);
    EXPECT_EQ(now.Width(), kText.Width());
}

// ---- a record's check box clicked, then print: one page per checked record

void CheckBoxThenPrint(GestureRun& r)
{
    ORV_NEED_TOOL("pdftotext");
    const SeenGrid grid = r.Grid();
    REQUIRE(grid.Ok());
    r.d.Click(r.d.CheckBox(grid, 1));
    const Pages pages = r.Print();
    REQUIRE(!::testing::Test::HasFailure());
    ASSERT_EQ(pages.size(), kRecords - 1);
    const int printed[] = {0, 2, 3, 4};
    for (int p = 0; p < kRecords - 1; ++p)
        EXPECT_TRUE(Find(pages[p], CellText(printed[p], 0))) << "page " << p + 1;
    for (const auto& page : pages)
        EXPECT_FALSE(Find(page, CellText(1, 0))) << "the unchecked record printed";
}

// ---- a table object's column edge dragged, then saved

void TableObjectColumnDrag(GestureRun& r)
{
    ASSERT_TRUE(r.d.Select(Q(kBook))) << r.d.Evidence(QStringLiteral("notselected.png"));
    // The edge between the two columns: their widths share the object's.
    const QPoint edge = r.d.At(kBook.left + kBook.Width() / 2, kBook.top + 30);
    r.d.Drag(edge, edge + QPoint(40, 0));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    const auto* book = dynamic_cast<const CDrawBook*>(FirstOfKind(*doc, kindTable));
    ASSERT_TRUE(book);
    ASSERT_EQ(book->m_columns.size(), size_t(2));
    EXPECT_NEAR(book->m_columns[0].dWidth, kBook.Width() / 2 + 40, 2);
    EXPECT_EQ(book->m_position, kBook) << "the object moved";
}

// ---- files

const QString kOpen = QStringLiteral("^Orvantaファイルを開く$");
const QString kSaveAs = QStringLiteral("^名前を付けて保存$");

// A second document, with one text object.
QString OtherDocument(GestureRun& r, const char* name)
{
    const QString other = r.s.Path(QString::fromLatin1(name));
    CLayboardDoc doc;
    EXPECT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
    EXPECT_TRUE(doc.AddObject(PlainText(doc, kText, u"別", false)));
    EXPECT_TRUE(doc.OnSaveDocument(other));
    return other;
}

// The other document opened: its text deleted and saved, the file holds no
// object.
void ChangedInTheOther(GestureRun& r, const QString& other)
{
    REQUIRE(!r.Opened(r.d.WaitActive(QStringLiteral("^other\\.ovm"))).isEmpty());
    ASSERT_TRUE(r.d.FindLayout());
    ASSERT_TRUE(r.d.Select(Q(kText))) << r.d.Evidence(QStringLiteral("notselected.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Delete")));
    r.path = other;
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_TRUE(doc->GetObjects().isEmpty());
}

// ファイル > 開く: the document by its typed name; a change saved goes into it.
void FileOpen(GestureRun& r)
{
    const QString other = OtherDocument(r, "other.ovm");
    const QDateTime first = QFileInfo(r.path).lastModified();
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("o")}, kOpen)).isEmpty());
    ASSERT_TRUE(r.d.EnterPath(other));
    ChangedInTheOther(r, other);
    REQUIRE(!::testing::Test::HasFatalFailure());
    EXPECT_EQ(QFileInfo(r.s.Path(QStringLiteral("gesture.ovm"))).lastModified(), first);
}

// Ctrl+O and the other document's path at once, before the file dialog has
// the focus, then Return: the document opens. With `slowLetters`, from a
// cell of the table, whose editor takes the input method's text: the input
// method gets Ctrl+O and is slow to give it back.
void FileOpenAtOnce(GestureRun& r, int slowLetters = 0)
{
    const QString other = OtherDocument(r, "other.ovm");
    if (slowLetters) {
        const SeenGrid grid = r.Grid();
        REQUIRE(grid.Ok());
        r.d.Click(r.d.Cell(grid, 1, 1));
        ASSERT_TRUE(r.d.Key(QStringLiteral("Escape")));
    }
    const qsizetype lists = ShownWindowsOf(r.s, QStringLiteral("^$")).size();
    ASSERT_TRUE(r.d.KeyThenType(QStringLiteral("ctrl+o"), other, slowLetters));
    const QString dialog = r.Opened(r.d.WaitActive(kOpen));
    REQUIRE(!dialog.isEmpty());
    // Return once the box holds the whole path, a second one when the
    // box's list of completions took the first.
    ASSERT_TRUE(AcceptTypedPath(r.s, dialog, other, lists)) << r.d.Evidence(QStringLiteral("notaccepted.png"));
    ChangedInTheOther(r, other);
}

// 新規作成, new table data, 名前を付けて保存 by a typed name.
void FileNewSaveAs(GestureRun& r)
{
    ASSERT_TRUE(r.d.Key(QStringLiteral("ctrl+n")));
    REQUIRE(!r.Opened(r.d.WaitActive(QStringLiteral("^無題"))).isEmpty());
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+d"), QStringLiteral("Return")}, kNewTable)).isEmpty());
    ASSERT_TRUE(r.d.Type(QStringLiteral("3")));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    REQUIRE(r.Back());
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("a")}, kSaveAs)).isEmpty());
    const QString named = r.s.Path(QStringLiteral("named.ovm"));
    ASSERT_TRUE(r.d.EnterPath(named));
    ASSERT_TRUE(r.d.WaitWritten(named, QDateTime())) << r.d.Evidence(QStringLiteral("notsaved.png"));
    ASSERT_FALSE(r.Opened(r.d.WaitActive(QStringLiteral("^named\\.ovm"))).isEmpty());
    const auto doc = r.EndAndRead(named);
    REQUIRE(doc);
    ASSERT_TRUE(doc->GetTable());
    EXPECT_EQ(doc->GetTable()->GetRowCount(), 3);
    EXPECT_EQ(doc->GetTable()->GetColCount(), 2);
}

// A change, then the window closed: the question, Enter for yes; the program
// ends and the file holds the change.
void CloseWithUnsavedChanges(GestureRun& r)
{
    ASSERT_TRUE(r.d.Select(Q(kColumn))) << r.d.Evidence(QStringLiteral("notselected.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Delete")));
    const QDateTime before = QFileInfo(r.path).lastModified();
    ASSERT_TRUE(r.d.Key(QStringLiteral("alt+F4")));
    REQUIRE(!r.Opened(r.d.WaitActive(kQuestion)).isEmpty());
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(r.s.WaitForProgramEnd(30000)) << r.d.Evidence(QStringLiteral("notended.png"));
    ASSERT_NE(QFileInfo(r.path).lastModified(), before) << "not saved";
    const auto doc = r.d.Read(r.path);
    REQUIRE(doc);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("文字"));
}

// Another document opened, then the first again from the recent files.
void RecentFiles(GestureRun& r)
{
    const QString other = OtherDocument(r, "other.ovm");
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("o")}, kOpen)).isEmpty());
    ASSERT_TRUE(r.d.EnterPath(other));
    REQUIRE(!r.Opened(r.d.WaitActive(QStringLiteral("^other\\.ovm"))).isEmpty());
    // The first of the list is the one open now; the second the one before.
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("2")}, QStringLiteral("^gesture\\.ovm"))).isEmpty());
    ASSERT_TRUE(r.d.FindLayout());
    ASSERT_TRUE(r.d.Select(Q(kColumn))) << r.d.Evidence(QStringLiteral("notselected.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Delete")));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_EQ(doc->GetObjects().size(), 1);
    EXPECT_EQ(Text(doc->GetObjects()[0]), QStringLiteral("文字"));
}

// ---- print position: the horizontal offset typed, OK; the page printed
// then, and the offset kept

void PrintPosition(GestureRun& r)
{
    ORV_NEED_TOOL("pdftoppm");
    const QString dialog = QStringLiteral("^印刷位置調整$");
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("j")}, dialog)).isEmpty());
    ASSERT_TRUE(r.d.ClickField(dialog, QStringLiteral("水平位置 : ")));
    ASSERT_TRUE(r.d.Type(QStringLiteral("5")));
    ASSERT_TRUE(r.d.ClickWidget(dialog, QStringLiteral("OK"), QStringLiteral("push button")));
    REQUIRE(r.Back());
    // The page moves 5 mm left (39.4 pixels at 200 dpi), not down; the
    // print asks whether that position is kept.
    const QImage page = r.PrintedPage(true);
    ASSERT_FALSE(page.isNull());
    const double mm = 200 / 25.4;
    ExpectEdgesAt(InkBox(page, Q(kBox).adjusted(-100, -100, 100, 100)),
                  QRectF(kBox.left - 5 * mm, kBox.top, kBox.Width(), kBox.Height()));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    // In millimetres, the dialog's first unit; the dialog shows the move
    // the print makes, the document keeps the offset that makes it.
    EXPECT_EQ(doc->m_dHorMove, -5.0);
    EXPECT_EQ(doc->m_dVerMove, 0.0);
}

// ---- the calibration of the document: a scale across and an offset down
// both show on the printed page, each along its own axis

void NarrowLowPrint(GestureRun& r)
{
    ORV_NEED_TOOL("pdftoppm");
    const QImage page = r.PrintedPage(false);
    ASSERT_FALSE(page.isNull());
    const double mm = 200 / 25.4;
    ExpectEdgesAt(InkBox(page, QRect(kBox.left * kWidthRate - 100, kBox.top - 100, kBox.Width() + 200,
                                     kBox.Height() + 200 + 10 * mm)),
                  QRectF(kBox.left * kWidthRate, kBox.top + kVerMove * mm, kBox.Width() * kWidthRate, kBox.Height()));
    EXPECT_TRUE(r.d.Alive()) << r.d.Evidence(QStringLiteral("dead.png"));
}

// ---- a text bound to the table's middle column by the right button dragged
// from the column's header onto it: each record's page prints that
// column's cell in it

void BindByHeaderDrag(GestureRun& r)
{
    ORV_NEED_TOOL("pdftotext");
    const SeenGrid grid = r.Grid();
    REQUIRE(grid.Ok());
    // Grid column 1 holds the check boxes: column B is grid column 3.
    r.d.Drag(grid.headers[2].center(), r.d.At(kText.CenterPoint().x, kText.CenterPoint().y), 3);
    const Pages pages = r.Print();
    REQUIRE(!::testing::Test::HasFailure());
    ASSERT_EQ(pages.size(), kRecords);
    for (int p = 0; p < kRecords; ++p) {
        EXPECT_TRUE(Find(pages[p], CellText(p, 1))) << "page " << p + 1;
        for (int c : {0, 2})
            EXPECT_FALSE(Find(pages[p], CellText(p, c))) << "page " << p + 1 << " prints column " << c + 1;
    }
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    EXPECT_EQ(doc->GetObjects()[0]->m_nColumn, 2);
    EXPECT_EQ(Text(doc->GetObjects()[0]), CellText(0, 1));
}

// ---- the automatic print position: the test sheet printed, read back by
// the scanner as a picture of the printed page put a little off, and the
// offsets the program found kept by the document

const QString kAutoPosition = QStringLiteral("^自動印刷位置調整$");
// How far off the scanner sees the printed sheet, in its pixels.
const QPoint kSheetShift(30, -20);

void TestSheet(GestureRun& r)
{
    ORV_NEED_TOOL("pdftoppm");
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("u")}, kAutoPosition)).isEmpty());
    const QString pdf = r.s.Path(QString::fromLatin1(kPrintFile));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    REQUIRE(!r.Opened(r.d.WaitActive(QStringLiteral("印刷|Print"))).isEmpty());
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    // The scan is asked for once the sheet is printed.
    REQUIRE(!r.Opened(r.d.WaitActive(kAutoPosition)).isEmpty());
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), pdf, r.s.Path(QStringLiteral("sheet"))});
    const QImage printed(r.s.Path(QStringLiteral("sheet.pgm")));
    ASSERT_FALSE(printed.isNull()) << "the test sheet did not print";
    QImage seen(printed.size(), QImage::Format_Grayscale8);
    seen.fill(255);
    QPainter(&seen).drawImage(kSheetShift, printed);
    const QString scanned = r.s.Path(QStringLiteral("scanned.pgm"));
    ASSERT_TRUE(seen.save(scanned, "PGM"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    const QString scan = QStringLiteral("^ｽｷｬﾅから読み込み$");
    REQUIRE(!r.Opened(r.d.WaitActive(scan)).isEmpty());
    // At the resolution of the picture.
    ASSERT_TRUE(r.d.Choose(scan, QStringLiteral("解像度 :"), QStringLiteral("200 dpi")))
        << r.d.Evidence(QStringLiteral("noresolution.png"));
    ASSERT_TRUE(r.d.ClickField(scan, QStringLiteral("ﾌｧｲﾙ :")));
    ASSERT_TRUE(r.d.Type(scanned));
    ASSERT_TRUE(r.d.ClickWidget(scan, QStringLiteral("ｽｷｬﾝ"), QStringLiteral("push button")));
    // Done: the offsets found, in a line of the last window.
    REQUIRE(!r.Opened(r.d.WaitActive(kAutoPosition)).isEmpty());
    QString line;
    r.s.AccessibleTreeWhen(kAutoPosition, [&](const QList<Accessible>& tree) {
        for (const Accessible& a : tree)
            if (a.showing && (a.name.startsWith(QStringLiteral("(上へ")) || a.name.startsWith(QStringLiteral("(下へ"))))
                line = a.name;
        return !line.isEmpty();
    });
    ASSERT_FALSE(line.isEmpty()) << "the adjustment did not complete" << r.d.Evidence(QStringLiteral("notdone.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    REQUIRE(r.Back());
    static const QRegularExpression told(QStringLiteral("\\((上|下)へ([0-9.]+)mm、(左|右)へ([0-9.]+)mm"));
    const QRegularExpressionMatch m = told.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    // The line tells the move the print needs; the offsets that make it, in
    // millimetres, are the program's print settings, kept when it ends (the
    // document takes them with its next change).
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("x")}, kQuestion)).isEmpty());
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(r.s.WaitForProgramEnd(30000)) << r.d.Evidence(QStringLiteral("notended.png"));
    const QStringList profiles = QDir(r.s.Path(QStringLiteral("config/Tavrel")))
                                     .entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_EQ(profiles.size(), 1) << profiles.join(u' ').toStdString();
    QSettings kept(r.s.Path(QStringLiteral("config/Tavrel/")) + profiles.first(), QSettings::IniFormat);
    const double up = m.captured(2).toDouble() * (m.captured(1) == QStringLiteral("上") ? 1 : -1);
    const double left = m.captured(4).toDouble() * (m.captured(3) == QStringLiteral("左") ? 1 : -1);
    EXPECT_NEAR(kept.value(QStringLiteral("Print/VerMove")).toDouble(), -up, 0.05) << line.toStdString();
    EXPECT_NEAR(kept.value(QStringLiteral("Print/HorMove")).toDouble(), -left, 0.05) << line.toStdString();
    EXPECT_EQ(kept.value(QStringLiteral("Print/UnitMode")).toInt(), 0);
    // The scan showed the sheet 30 pixels right of and 20 above where it
    // belongs (at 200 dpi): the print is to go as far left and down, to the
    // pixel the picture is read to.
    const double pixel = 25.4 / 200;
    EXPECT_NEAR(kept.value(QStringLiteral("Print/HorMove")).toDouble(), -kSheetShift.x() * pixel, pixel)
        << line.toStdString();
    EXPECT_NEAR(kept.value(QStringLiteral("Print/VerMove")).toDouble(), -kSheetShift.y() * pixel, pixel)
        << line.toStdString();
}

// ---- a guide dragged from the ruler above the picture

void GuideFromRuler(GestureRun& r)
{
    const QPoint ruler = r.d.Layout() + QPoint(300, -8);
    r.d.Drag(ruler, r.d.At(300, 420), 1, 20);
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_EQ(doc->GetGuides().size(), 1);
    EXPECT_FALSE(doc->GetGuides()[0]->IsVertical());
    EXPECT_NEAR(doc->GetGuides()[0]->GetPosition(), 420, 2);
}

// ---- skew corrected by hand: the angle of the turned form typed, OK; the
// form's ruled line comes out level

void HandSkew(GestureRun& r)
{
    const QString dialog = QStringLiteral("^手動傾き補正$");
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+i"), QStringLiteral("a")}, dialog)).isEmpty());
    ASSERT_TRUE(r.d.ClickField(dialog, QStringLiteral("角 : ")));
    ASSERT_TRUE(r.d.Type(QString::number(kSkew, 'f', 1)));
    ASSERT_TRUE(r.d.ClickWidget(dialog, QStringLiteral("OK"), QStringLiteral("push button")));
    REQUIRE(r.Back());
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_TRUE(doc->GetImage());
    const QImage seen = BackgroundPicture(*doc);
    ASSERT_FALSE(seen.isNull());
    // Near both ends of the line, away from where the turn moves it out of
    // the band looked at.
    const double left = RuleAt(seen, kRuleLeft + 100), right = RuleAt(seen, kRuleRight - 100);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_NEAR(left, right, 2.0) << "the ruled line is not level: the picture was not turned back";
}

// ---- a scan through SANE's test device: ｽｷｬﾝ in its dialog; the page is
// the background, of the size the device gave. The device's own settings
// give its lowest resolution, a page of a few pixels, which the layout then
// shows whole at a zoom far above the steps': the program goes on answering
// (in less than the ten seconds that make a hang) and keeps the page.

bool Scanned(GestureRun& r)
{
    const QString dialog = QStringLiteral("^ｽｷｬﾅから読み込み$");
    if (r.Opened(r.d.Menu({QStringLiteral("alt+i"), QStringLiteral("s")}, dialog)).isEmpty())
        return false;
    EXPECT_TRUE(r.d.ClickWidget(dialog, QStringLiteral("ｽｷｬﾝ"), QStringLiteral("push button")));
    const bool gone = r.d.WaitGone(dialog, 60000);
    EXPECT_TRUE(gone) << r.d.Evidence(QStringLiteral("scanning.png"));
    QElapsedTimer answered;
    answered.start();
    const bool alive = gone && r.d.Alive(60000);
    EXPECT_TRUE(alive) << r.d.Evidence(QStringLiteral("hung.png"));
    EXPECT_LT(answered.elapsed(), 10000) << "no answer for 10 s after the scan";
    return alive && r.Back();
}

void Scan(GestureRun& r, QSize page)
{
    REQUIRE(Scanned(r));
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_TRUE(doc->GetImage());
    EXPECT_NEAR(doc->GetImage()->GetWidth(), page.width(), 1);
    EXPECT_NEAR(doc->GetImage()->GetHeight(), page.height(), 1);
}

// ---- that page's whole-page zoom, far above the zoom box's range, is the
// program's own: the focus passing through the box by two clicks says
// nothing, and the program ends by its menu (the question to end comes
// first, and Yes ends it).

void ZoomBoxPassedThenEnded(GestureRun& r)
{
    REQUIRE(Scanned(r));
    ASSERT_TRUE(r.d.SaveByKey(r.path));
    const QList<QRect> boxes = r.d.WidgetsIn(QStringLiteral("^gesture\\.ovm"), QStringLiteral("背景画像ﾂｰﾙﾊﾞｰ"),
                                             QStringLiteral("combo box"));
    ASSERT_FALSE(boxes.isEmpty()) << r.d.Evidence(QStringLiteral("nozoombox.png"));
    r.d.Click(QPoint(boxes[0].left() + 10, boxes[0].center().y()));
    r.d.Click(r.d.Layout() + QPoint(300, 300));
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+f"), QStringLiteral("x")}, kQuestion)).isEmpty());
    // The window that came asks whether to end; the zoom's message would
    // have come in its place.
    ASSERT_TRUE(r.s.ShowsLabel(kQuestion, QStringLiteral("Orvanta Vista対応版を終了しますか？"), 15000))
        << "not the question to end" << r.d.Evidence(QStringLiteral("notquestion.png"));
    ASSERT_TRUE(r.d.Key(QStringLiteral("Return")));
    EXPECT_TRUE(r.s.WaitForProgramEnd(30000)) << r.d.Evidence(QStringLiteral("notended.png"));
}

// ---- a PDF page as the background, by its name typed into the dialog

void PdfBackground(GestureRun& r)
{
    const QString pdf = r.s.Path(QStringLiteral("form.pdf"));
    WriteFormPdf(pdf);
    const QString dialog = QStringLiteral("^背景画像の読み込み$");
    REQUIRE(!r.Opened(r.d.Menu({QStringLiteral("alt+i"), QStringLiteral("f")}, dialog)).isEmpty());
    ASSERT_TRUE(r.d.EnterPath(pdf)) << r.d.Evidence(QStringLiteral("notentered.png"));
    ASSERT_TRUE(r.d.WaitGone(dialog, 60000)) << r.d.Evidence(QStringLiteral("pdf.png"));
    REQUIRE(r.Back());
    const auto doc = r.SaveAndRead();
    REQUIRE(doc);
    ASSERT_TRUE(doc->GetImage());
    // At the dialog's first resolution, 96 dpi.
    EXPECT_EQ(doc->GetImage()->GetWidth(), 384);
    EXPECT_EQ(doc->GetImage()->GetHeight(), 288);
}

const Gesture kGestures[] = {
    {"CellTypedByPlainKeysThenEnterAndCtrlS", false, nullptr,
     [](GestureRun& r) { TypeIntoCell(r, CellStart::ByTyping, false); }},
    {"CellTypedAfterF2", false, nullptr, [](GestureRun& r) { TypeIntoCell(r, CellStart::ByF2, false); }},
    {"CellTypedAtOnceAfterF2", false, nullptr,
     [](GestureRun& r) { TypeIntoCell(r, CellStart::ByF2AndTheWordAtOnce, false); }},
    {"CellTypedAfterADoubleClick", false, nullptr,
     [](GestureRun& r) { TypeIntoCell(r, CellStart::ByDoubleClick, false); }},
    {"CellTypedThroughTheInputMethod", true, nullptr, [](GestureRun& r) { TypeIntoCell(r, CellStart::ByTyping, true); }},
    {"CellTypedThenCtrlSWithTheEditOpen", false, nullptr,
     [](GestureRun& r) { TypeIntoCell(r, CellStart::ByF2, false, false); }},
    {"InPlaceEditorAcrossEndedByAClick", false, nullptr, EditorAcross},
    {"InPlaceEditorDownSavedAtOnce", false, nullptr, EditorDown},
    {"InPlaceEditorThroughTheInputMethod", true, nullptr, EditorByInputMethod},
    {"SheetTextBoxTyped", false, nullptr, SheetTextTyped},
    {"SheetTextBoxThroughTheInputMethod", true, nullptr, SheetTextComposed},
    {"SheetTextTypedAtOnceAfterAltEnter", false, nullptr, SheetTextAtOnce},
    {"SheetTextTypedAtOnceAfterAltEnterWithTheInputMethodOn", true, nullptr, SheetTextAtOnce},
    {"ReplaceAllTyped", false, nullptr, ReplaceAllTyped},
    {"ReplaceAllThroughTheInputMethod", true, nullptr, ReplaceAllComposed},
    {"FindThenDeleteTheFound", false, nullptr, [](GestureRun& r) { FindThenDelete(r, false); }},
    {"FindWordTypedAtOnceAfterCtrlFThenDeleteTheFound", false, nullptr,
     [](GestureRun& r) { FindThenDelete(r, true); }},
    {"FontNameBoxTyped", false, nullptr, FontNameTyped},
    {"FontNameBoxThroughTheInputMethod", true, nullptr, FontNameComposed},
    {"FontSizeBoxTyped", false, nullptr, FontSize},
    {"NewTableDialogTyped", false, nullptr, NewTable},
    {"NewTableDialogAfterACompositionInACell", true, nullptr, NewTableAfterAComposition},
    {"PdfPageComposedInThePictureDialog", true, nullptr, PdfPageComposed},
    {"BulkTextRowsComposed", true, nullptr, BulkTextRowsComposed},
    {"ObjectsCopiedAndPasted", false, nullptr,
     [](GestureRun& r) {
         KeysOnAnObject(r, kText, {QStringLiteral("ctrl+c"), QStringLiteral("ctrl+v")},
                        {QStringLiteral("文字"), QStringLiteral("縦"), QStringLiteral("文字")});
     }},
    // Cut, then saved: the cut object is gone from the file; pasted, it is back.
    {"ObjectsCutAndPasted", false, nullptr,
     [](GestureRun& r) {
         StepsOnAnObject(r, kColumn,
                         {{{QStringLiteral("ctrl+x")}, SavedTexts({QStringLiteral("文字")})},
                          {{QStringLiteral("ctrl+v")}, SavedTexts({QStringLiteral("文字"), QStringLiteral("縦")})}});
     }},
    {"ObjectsDeletedUndoneRedone", false, nullptr,
     [](GestureRun& r) {
         KeysOnAnObject(r, kColumn,
                        {QStringLiteral("Delete"), QStringLiteral("ctrl+z"), QStringLiteral("shift+ctrl+z"),
                         QStringLiteral("ctrl+y")},
                        {QStringLiteral("文字")});
     }},
    // Saved after each key: the undo brings the object back, the redo takes
    // it away again; Ctrl+Y redoes nothing here, and the undo after it
    // brings the object back once more.
    {"ObjectDeletedUndoneRedoneEachSaved", false, nullptr,
     [](GestureRun& r) {
         const auto one = SavedTexts({QStringLiteral("文字")});
         const auto both = SavedTexts({QStringLiteral("文字"), QStringLiteral("縦")});
         StepsOnAnObject(r, kColumn,
                         {{{QStringLiteral("Delete")}, one},
                          {{QStringLiteral("ctrl+z")}, both},
                          {{QStringLiteral("shift+ctrl+z")}, one},
                          {{QStringLiteral("ctrl+y"), QStringLiteral("ctrl+z")}, both}});
     }},
    // Nudged and saved, undone and saved again: the file holds the place
    // from before the nudge.
    {"ObjectNudgedSavedUndoneSavedAgain", false, nullptr,
     [](GestureRun& r) {
         StepsOnAnObject(r, kText,
                         {{{QStringLiteral("Right")}, SavedAt(CRect(kText.left + 1, kText.top, kText.right + 1, kText.bottom))},
                          {{QStringLiteral("ctrl+z")}, SavedAt(kText)}});
     }},
    {"CellsCopiedAndPasted", false, nullptr,
     [](GestureRun& r) {
         KeysOnCells(r, {{0, 0, {QStringLiteral("ctrl+c")}}, {4, 2, {QStringLiteral("ctrl+v")}}},
                     {{4, 2, CellText(0, 0)}, {0, 0, CellText(0, 0)}});
     }},
    {"CellsCutAndPasted", false, nullptr,
     [](GestureRun& r) {
         KeysOnCells(r, {{1, 0, {QStringLiteral("ctrl+x")}}, {3, 2, {QStringLiteral("ctrl+v")}}},
                     {{3, 2, CellText(1, 0)}, {1, 0, QString()}});
     }},
    // Two cells emptied, the second back by undo.
    {"CellsDeletedAndUndone", false, nullptr,
     [](GestureRun& r) {
         KeysOnCells(r,
                     {{2, 1, {QStringLiteral("Delete")}},
                      {3, 1, {QStringLiteral("Delete"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+y")}}},
                     {{2, 1, QString()}, {3, 1, CellText(3, 1)}});
     }},
    {"ObjectResizedByAHandle", false, nullptr, ResizeByHandle},
    {"ObjectNudgedByTheArrowKeys", false, nullptr, NudgeByArrows},
    {"TextSheetBoldCheckedThenOk", false, nullptr, [](GestureRun& r) { ChangeInSheet(r, kSheetChanges[0]); }},
    {"ShapeSheetBrushShownThenOk", false, WithObjectsOfEachKind,
     [](GestureRun& r) { ChangeInSheet(r, kSheetChanges[1]); }},
    {"BarcodeSheetDataTypedThenOk", false, WithObjectsOfEachKind,
     [](GestureRun& r) { ChangeInSheet(r, kSheetChanges[2]); }},
    {"ImageSheetTransparentThenOk", false, WithObjectsOfEachKind,
     [](GestureRun& r) { ChangeInSheet(r, kSheetChanges[3]); }},
    {"TableObjectSheetRowsTypedThenOk", false, WithTableObject,
     [](GestureRun& r) { ChangeInSheet(r, kSheetChanges[4]); }},
    {"GeneralSheetPlaceTypedThenOk", false, nullptr, GeneralSheetPlace},
    {"RecordUncheckedThenPrinted", false, WithBoundText, CheckBoxThenPrint},
    {"TextBoundToTheMiddleColumnByAHeaderDragThenPrinted", false, nullptr, BindByHeaderDrag},
    {"TableObjectColumnDraggedThenSaved", false, WithTableObject, TableObjectColumnDrag},
    {"FileOpenByTypedName", false, nullptr, FileOpen},
    {"FileOpenByANameTypedAtOnceAfterCtrlO", false, nullptr, [](GestureRun& r) { FileOpenAtOnce(r); }},
    {"FileOpenByANameTypedAtOnceAfterCtrlOWithTheInputMethodOn", true, nullptr, [](GestureRun& r) { FileOpenAtOnce(r); }},
    {"FileOpenByANameTypedAtOnceAfterCtrlOFromACellWhileTheInputMethodIsSlow", true, nullptr,
     [](GestureRun& r) { FileOpenAtOnce(r, 4); }},
    {"FileNewThenSaveAs", false, nullptr, FileNewSaveAs},
    {"ClosedWithUnsavedChangesSavesOnYes", false, nullptr, CloseWithUnsavedChanges},
    {"RecentFileReopened", false, nullptr, RecentFiles},
    {"PrintPositionTypedThenOk", false, WithBlackBox, PrintPosition},
    {"OffsetDownPrintedAtAScaleAcross", false, WithNarrowLowPrinter, NarrowLowPrint},
    {"TestSheetPrintedScannedAndKept", false, nullptr, TestSheet, Gesture::FileDevice},
    {"GuideDraggedFromTheRuler", false, WithRulers, GuideFromRuler},
    {"SkewCorrectedByHand", false, WithATurnedForm, HandSkew},
    // 60 x 40 mm at 200 dpi (the device counts 314 rows), and at 1 dpi.
    {"ScannedFromTheTestDevice", false, nullptr, [](GestureRun& r) { Scan(r, QSize(472, 314)); }},
    {"ScannedAsTheDeviceComesAtItsLowestResolution", false, WithToolsTextAndRulers,
     [](GestureRun& r) { Scan(r, QSize(2, 1)); },
     Gesture::TestDeviceAsItComes},
    {"ZoomBoxPassedAtATinyScansWholePageThenEndedByTheMenu", false, WithToolsTextAndRulers, ZoomBoxPassedThenEnded,
     Gesture::TestDeviceAsItComes},
    {"PdfPageAsTheBackground", false, nullptr, PdfBackground},
};

class EverydayGesture : public ::testing::TestWithParam<Gesture> {};

TEST_P(EverydayGesture, MadeOnceAndStored)
{
    const Gesture& g = GetParam();
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    GestureDriver d(s);
    if (g.inputMethod) {
        QString why;
        ORV_NEED(d.UseInputMethod(&why), why.toStdString());
    }
    // SANE's test device for the scan: a colour page of 60 x 40 mm at 200 dpi,
    // or with its own settings (its lowest resolution); or its device that
    // reads a picture file.
    const QString sane = s.Path(QStringLiteral("sane"));
    QDir().mkpath(sane);
    WriteAll(sane + QStringLiteral("/dll.conf"), g.scanner == Gesture::FileDevice ? "pnm\n" : "test\n");
    WriteAll(sane + QStringLiteral("/test.conf"),
             g.scanner == Gesture::TestDevice ? "number_of_devices 1\ndepth 8\nresolution 200.0\nmode Color\n"
                                                "br_x 60.0\nbr_y 40.0\ntest-picture \"Color pattern\"\n"
                                              : "number_of_devices 1\nbr_x 60.0\nbr_y 40.0\n");
    s.SetProgramVariable(QStringLiteral("SANE_CONFIG_DIR"), sane);
    GestureRun run{s, d, s.Path(QStringLiteral("gesture.ovm"))};
    // The documents the row builds and reads back here keep their print
    // settings in a profile of the row's own: a print position an earlier
    // row kept would move this row's pages.
    struct OwnProfile {
        explicit OwnProfile(const QString& file) { SetProfileFile(file); }
        ~OwnProfile() { SetProfileFile(QString()); }
    } profile(s.Path(QStringLiteral("testprofile.ini")));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(StandardDocument(doc));
        if (g.extra) {
            ASSERT_TRUE(g.extra(doc));
        }
        ASSERT_TRUE(doc.OnSaveDocument(run.path));
    }
    ASSERT_TRUE(d.Start(run.path)) << d.Evidence(QStringLiteral("start.png"));
    g.run(run);
}

INSTANTIATE_TEST_SUITE_P(Gesture, EverydayGesture, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<Gesture>& info) { return std::string(info.param.name); });

}  // namespace
