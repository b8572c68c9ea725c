#pragma once
// What the typing checks of the real program share: their form (a text
// object and a table beside it), where its cells and its text object show,
// the in-place editor opened by a double click, the text sheet's OK pressed
// with the pointer, the wait for a save, and where parts of the window show
// for the runs with an input method, which no screen reader reaches.
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "objects/drawrect.h"
#include "programdocs.h"
#include "screengrid.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/screensession.h"

inline constexpr int kTypingScreenW = 1280, kTypingScreenH = 1024;
// The text object, in the layout's pixels from its corner at 100 %.
inline const CRect kTypingText(150, 150, 550, 250);

// The form: a background, the plain text "文字"; a table of rows x cols,
// empty but its first record, which is the current one. Given a text for
// each cell (table rows and columns from 0), the cells hold those.
inline bool WriteTypingForm(const QString& path, int rows, int cols,
                            const std::function<WString(int row, int col)>& text = {})
{
    CLayboardDoc doc;
    if (!SetStoredBackground(doc, MarkedForm(1654, 2339)) || !doc.AddObject(PlainText(doc, kTypingText, u"文字")))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(rows, cols))
        return false;
    // The first record fills its cells: the fit after the open keeps the
    // columns wide enough to click and to read.
    for (int r = 0; r < (text ? rows : 1); ++r)
        for (int c = 0; c < cols; ++c)
            table->SetCell(r, c, text ? text(r, c) : WString(u"ああああああ"));
    table->SetCurrentRow(0);
    doc.m_pTable = table.release();
    return doc.OnSaveDocument(path);
}

// The frame of the grid's active cell.
inline const QRgb kActiveFrame = qRgb(20, 60, 140);

// The grid's cells as the screen shows them, from the current record's row
// header (row 1) and the column headers.
struct ShownCells {
    SeenGrid grid;
    bool Ok() const { return grid.Ok(); }
    int RowPitch() const { return grid.recordHeader.height() + 1; }
    // The centre of a cell in grid coordinates (column 1 the check marks).
    QPoint Centre(int col, int row) const
    {
        const QRect& h = grid.headers[col - 1];
        return QPoint(h.center().x(), grid.recordHeader.center().y() + (row - 1) * RowPitch());
    }
    // The cell's rectangle, inside its grid lines.
    QRect Cell(int col, int row) const
    {
        const QRect& h = grid.headers[col - 1];
        const int top = grid.recordHeader.top() + (row - 1) * RowPitch();
        return QRect(h.left(), top, h.width(), grid.recordHeader.height());
    }
};

// The program started on a document, its window activated; the window's id,
// empty when it did not show. Given the bus of an input method session, the
// program runs with that input method.
inline QString StartOnDocument(ScreenSession& s, const QString& path, const QString& inputMethodBus = QString())
{
    if (!inputMethodBus.isEmpty()) {
        s.SetProgramVariable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
        s.SetProgramVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), inputMethodBus);
    }
    if (!s.StartProgram({path}))
        return QString();
    const QString win =
        s.WaitForWindow(QStringLiteral("^") + QRegularExpression::escape(QFileInfo(path).fileName()));
    return !win.isEmpty() && s.Focus(win) ? win : QString();
}

// The same on a typing form of its own.
inline QString StartOnTypingForm(ScreenSession& s, const QString& path, int rows, int cols)
{
    return WriteTypingForm(path, rows, cols) ? StartOnDocument(s, path) : QString();
}

// The grid once it stands still (the cell fit after an open moves it).
inline ShownCells SettledCells(ScreenSession& s)
{
    ShownCells last;
    s.GrabWhen([&](const QImage& img) {
        const SeenGrid g = FindGrid(img);
        const bool same = g.Ok() && last.Ok() && g.recordHeader == last.grid.recordHeader &&
                          g.headers == last.grid.headers;
        last.grid = g;
        return same;
    });
    return last;
}

// The text object of the form on the screen, from the layout's corner.
inline QRect TextObjectOnScreen(ScreenSession& s)
{
    const QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    if (o.x() < 0)
        return QRect();
    return QRect(o + QPoint(kTypingText.left, kTypingText.top),
                 o + QPoint(kTypingText.right - 1, kTypingText.bottom - 1));
}

inline void ClickAt(ScreenSession& s, QPoint p, int clicks = 1)
{
    s.XDo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
           QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("100"),
           QStringLiteral("1")});
}

// The centre of the current record's cell of the table's first column, once
// the table shows (two data columns at least); (-1, -1) when it does not.
inline QPoint CurrentRecordCell(ScreenSession& s)
{
    SeenGrid grid;
    s.GrabWhen([&](const QImage& img) {
        grid = FindGrid(img);
        return grid.recordHeader.isValid() && grid.headers.size() >= 3;
    });
    if (grid.headers.size() < 3)
        return QPoint(-1, -1);
    return QPoint(grid.headers[1].center().x(), grid.recordHeader.center().y());
}

// Clicks the current record's cell of the table's first column and types
// the keys there one by one; false when the table does not show.
inline bool TypeIntoCurrentRecord(ScreenSession& s, const QStringList& keys)
{
    const QPoint cell = CurrentRecordCell(s);
    if (cell.x() < 0)
        return false;
    ClickAt(s, cell);
    bool ok = true;
    for (const QString& key : keys)
        if (ok)
            s.XDo({QStringLiteral("type"), key}, &ok);
    return ok;
}

// The in-place editor opened by a double click at a point of the object:
// TRUE once it shows (the object's box turns white).
inline bool OpenTextEditor(ScreenSession& s, const QRect& box, QPoint at)
{
    ClickAt(s, at, 2);
    const QPoint corner(box.left() + 5, box.bottom() - 5);
    const QImage img = s.GrabWhen([&](const QImage& i) { return Near(i.pixel(corner), qRgb(255, 255, 255)); }, 15000);
    return Near(img.pixel(corner), qRgb(255, 255, 255));
}

// Where a push button of a window shows; empty when it does not show in time.
inline QRect ButtonOn(ScreenSession& s, const QString& window, const QString& name)
{
    return ShownObject(s, window, name, QStringLiteral("push button"));
}

inline const QString kTextSheetTitle = QStringLiteral("^文字ｵﾌﾞｼﾞｪｸﾄ属性設定$");

// The text object's sheet, once it shows, closed with its OK button as the
// pointer presses it: TRUE once it has gone.
inline bool PressSheetOk(ScreenSession& s)
{
    if (s.WaitForWindow(kTextSheetTitle).isEmpty())
        return false;
    const QRect ok = ButtonOn(s, kTextSheetTitle, QStringLiteral("OK"));
    if (ok.isEmpty())
        return false;
    ClickAt(s, ok.center());
    return WaitUntil(s, [&] { return s.WaitForWindow(kTextSheetTitle, 100).isEmpty(); }, 15000);
}

// The save the keys asked for has replaced the file: the program, still
// running, is ended and the file read back into the document.
inline ::testing::AssertionResult SavedAndReadBack(ScreenSession& s, const QString& path, const FileStamp& before,
                                                   CLayboardDoc& doc)
{
    if (!WaitForReplaced(s, path, before))
        return ::testing::AssertionFailure() << "not saved";
    if (!s.ProgramRunning())
        return ::testing::AssertionFailure() << "the program ended: " << s.Output().toStdString();
    s.StopProgram();
    if (!doc.OnOpenDocument(path))
        return ::testing::AssertionFailure() << path.toStdString() << " does not read";
    return ::testing::AssertionSuccess();
}

// The new table's dialog, once it shows, taken as it comes with Return: the
// centre of A1 of the new table on the screen; (-1, -1) when either does not
// show.
inline QPoint AcceptNewTable(ScreenSession& s)
{
    const QString dialog = s.WaitForWindow(QStringLiteral("^新規ﾃﾞｰﾀ$"));
    if (dialog.isEmpty() || !s.Focus(dialog) || !s.Keys({QStringLiteral("Return")}))
        return QPoint(-1, -1);
    return CurrentRecordCell(s);
}

// Where parts of the window show, read as a screen reader reads them in a
// run of the program without the input method (with it, the program's bus
// is the input method's, which no screen reader reaches; the window is laid
// out the same): the オブジェクト menu and its 属性設定 item, and the face box
// of the font bar with its text field, the text object selected; the OK
// button of the sheet that the item opens.
struct WindowPlaces {
    QRect objectMenu, propertiesItem, sheetOk, faceBox, faceText;
};

inline WindowPlaces ReadPlaces(ScreenSession& s, const QString& path)
{
    const QString title = QStringLiteral("^") + QRegularExpression::escape(QFileInfo(path).fileName());
    WindowPlaces p;
    if (!s.StartProgram({path}) || s.WaitForWindow(title).isEmpty())
        return p;
    const QRect box = TextObjectOnScreen(s);
    ClickAt(s, box.center());
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    s.AccessibleTreeWhen(title, [&](const QList<Accessible>& tree) {
        for (int i = 0; i < tree.size(); ++i) {
            const Accessible& a = tree[i];
            if (a.showing && a.role == QLatin1String("combo box") && a.name == face) {
                p.faceBox = a.extents;
                for (int j = i + 1; j < tree.size() && tree[j].depth > a.depth; ++j)
                    if (tree[j].role == QLatin1String("text"))
                        p.faceText = tree[j].extents;
            }
        }
        return !p.faceBox.isEmpty();
    });
    p.objectMenu = ShownMenuItem(s, title, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ(O)"));
    if (!p.objectMenu.isEmpty()) {
        ClickAt(s, p.objectMenu.center());
        p.propertiesItem = ShownMenuItem(s, title, QStringLiteral("属性設定(P)"));
    }
    if (!p.propertiesItem.isEmpty()) {
        ClickAt(s, p.propertiesItem.center());
        p.sheetOk = ButtonOn(s, kTextSheetTitle, QStringLiteral("OK"));
    }
    s.StopProgram();
    return p;
}
