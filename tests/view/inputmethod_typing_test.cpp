// Japanese typed through a real input method (fcitx5 with mozc) into the real
// program, beside the gestures of ordinary typing: a composition in a cell
// when another cell is clicked, the letters of a finished composition when
// the next sheet opens with the pointer, and a composition in the font-name
// box of the font bar. Each key is sent once; what the program stored is read
// back from the saved file.
#include <QFileInfo>
#include <QThread>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "app/layboarddoc.h"
#include "inputmethodsession.h"
#include "objects/drawrect.h"
#include "platform/gdiobj.h"
#include "screengrid.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

// The real program with the input method on a typing form of its own.
class InputMethodTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        ORV_NEED(s.Ok(), s.Why().toStdString());
        im = std::make_unique<InputMethodSession>(s);
        ORV_NEED(im->Ok(), im->Why().toStdString());
    }
    // With places, where parts of the window show is read first.
    void Start(const char* name, int rows, int cols, bool withPlaces)
    {
        path = s.Path(QString::fromLatin1(name));
        ASSERT_TRUE(WriteTypingForm(path, rows, cols));
        if (withPlaces) {
            places = ReadPlaces(s, path);
            ASSERT_FALSE(places.sheetOk.isEmpty() || places.faceText.isEmpty())
                << "the places of the menu, the sheet and the face box were not read";
        }
        win = StartOnDocument(s, path, im->BusAddress());
        ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    }
    // Ctrl+S, the program ended once the file has changed, the file read.
    void SaveAndRead(CLayboardDoc& doc)
    {
        const FileStamp before = StampOf(path);
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
        ASSERT_TRUE(WaitForReplaced(s, path, before)) << "not saved";
        s.StopProgram();
        ASSERT_TRUE(doc.OnOpenDocument(path));
    }

    ScreenSession s{QSize(kTypingScreenW, kTypingScreenH)};
    std::unique_ptr<InputMethodSession> im;
    QString path, win;
    WindowPlaces places;
};

} // namespace

// "ka" composed in B28, then a click on D30: the composition goes into B28
// and ends there (the input method is reset, its window goes); "inu" typed
// next is D30's alone, with the window beside D30.
TEST_F(InputMethodTyping, ACompositionInACellStaysInItsCellWhenAnotherCellIsClicked)
{
    ASSERT_NO_FATAL_FAILURE(Start("cells.ovm", 30, 4, false));
    const ShownCells cells = SettledCells(s);
    ASSERT_TRUE(cells.Ok()) << "the table's grid is not on the screen";
    const int B = 3, D = 5;  // grid columns: the check marks are column 1

    ClickAt(s, cells.Centre(B, 28));
    const QRect b28 = cells.Cell(B, 28), d30 = cells.Cell(D, 30);
    const QImage unedited = s.GrabWhen([&](const QImage& img) { return PixelsOf(img, kActiveFrame).intersects(b28); });
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    ASSERT_TRUE(TypeComposes(s, *im, QStringLiteral("ka"), QStringLiteral("か")));
    QRect window;
    QImage shot = s.GrabWhen([&](const QImage& img) {
        window = im->CandidateWindow();
        return !Bounds(img, b28, Dark).isEmpty() && !window.isEmpty();
    });
    KeepInBuild(shot, "ime-cell-b28.png");

    const int mark = im->Seen();
    ClickAt(s, cells.Centre(D, 30));
    EXPECT_TRUE(im->WaitForComposition(QString(), mark)) << "the composition goes on after the click";
    EXPECT_TRUE(WaitUntil(s, [&] { return im->CandidateWindow().isEmpty(); }, 10000))
        << "the input method's window stays after the click";
    // Where the window stood, the screen shows again what it showed before
    // the composition, but for the two cells whose look changed.
    const auto changed = [&](const QImage& img) {
        int n = 0;
        const QRect area = window & img.rect() & unedited.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += !b28.adjusted(-3, -3, 3, 3).contains(x, y) && !d30.adjusted(-3, -3, 3, 3).contains(x, y) &&
                     !Near(img.pixel(x, y), unedited.pixel(x, y));
        return n;
    };
    shot = s.GrabWhen([&](const QImage& img) { return changed(img) == 0; }, 5000);
    KeepInBuild(shot, "ime-cell-clicked.png");
    EXPECT_EQ(changed(shot), 0) << "where the input method's window stood is not painted again";

    ASSERT_TRUE(TypeComposes(s, *im, QStringLiteral("inu"), QStringLiteral("いぬ")));
    QRect glyphs;
    shot = s.GrabWhen([&](const QImage& img) {
        window = im->CandidateWindow();
        glyphs = Bounds(img, d30, Dark, nullptr, window);
        return !window.isEmpty() && !glyphs.isEmpty() && !im->CursorRects().isEmpty() &&
               d30.adjusted(-2, -2, 2, 2).contains(im->CursorRects().last().center());
    });
    KeepInBuild(shot, "ime-cell-d30.png");
    ASSERT_FALSE(im->CursorRects().isEmpty());
    const QRect cursor = im->CursorRects().last();
    EXPECT_TRUE(d30.adjusted(-2, -2, 2, 2).contains(cursor.center()))
        << "the cursor told is not in D30: " << cursor.x() << "," << cursor.y();
    ExpectBeside(window, cursor, glyphs);

    ASSERT_TRUE(KeyComposes(s, *im, {QStringLiteral("Return")}, QString()));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    CLayboardDoc doc;
    ASSERT_NO_FATAL_FAILURE(SaveAndRead(doc));
    ASSERT_NE(doc.m_pTable, nullptr);
    EXPECT_EQ(doc.m_pTable->GetCell(27, B - 2), WString(u"か"));
    EXPECT_EQ(doc.m_pTable->GetCell(29, D - 2), WString(u"いぬ"));
}

// "nihongo", Space and Enter in the in-place editor; the edit ended with a
// click, the object's sheet opened from the menu with the pointer and closed
// with OK: the object keeps the converted text, the romaji go nowhere.
TEST_F(InputMethodTyping, TheKeysOfACompositionAreNotTypedAgainIntoTheNextSheet)
{
    ASSERT_NO_FATAL_FAILURE(Start("text.ovm", 6, 3, true));
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty());

    ASSERT_TRUE(OpenTextEditor(s, box, QPoint(box.right() - 20, box.center().y())));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    ASSERT_TRUE(TypeComposes(s, *im, QStringLiteral("nihongo"), QStringLiteral("にほんご")));
    ASSERT_TRUE(KeyComposes(s, *im, {QStringLiteral("space")}, QStringLiteral("日本語")));
    ASSERT_TRUE(KeyComposes(s, *im, {QStringLiteral("Return")}, QString()));
    ClickAt(s, box.bottomLeft() + QPoint(0, 200));
    ClickAt(s, box.center());
    ClickAt(s, places.objectMenu.center());
    ClickAt(s, places.propertiesItem.center());
    ASSERT_FALSE(s.WaitForWindow(kTextSheetTitle).isEmpty()) << s.Output().toStdString();
    ClickAt(s, places.sheetOk.center());
    ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(kTextSheetTitle, 100).isEmpty(); }, 15000));
    CLayboardDoc doc;
    ASSERT_NO_FATAL_FAILURE(SaveAndRead(doc));
    ASSERT_EQ(doc.GetObjects().size(), 1);
    EXPECT_EQ(doc.GetObjects().first()->m_text, WString(u"文字日本語"));
}

// In the face box: "ＭＳ Ｐ" left of the caret, "minchou" composed: the
// input method is told of the cursor at the composition's end, where the box
// draws it, and its window opens there; Space, Enter and the box's Enter give
// the object the face "ＭＳ Ｐ明朝".
TEST_F(InputMethodTyping, TheFaceBoxTellsTheInputMethodWhereItsCompositionEnds)
{
    ASSERT_NO_FATAL_FAILURE(Start("face.ovm", 6, 3, true));
    const QRect box = TextObjectOnScreen(s);
    ASSERT_FALSE(box.isEmpty());

    ClickAt(s, box.center());
    QImage shot = s.GrabWhen([&](const QImage& img) { return !Bounds(img, places.faceText, Dark).isEmpty(); });
    const QRect named = Bounds(shot, places.faceText, Dark);
    ASSERT_FALSE(named.isEmpty()) << "the face box does not show the object's face";
    ClickAt(s, QPoint(places.faceText.right() - 10, places.faceText.center().y()));
    ASSERT_TRUE(s.Keys({QStringLiteral("End"), QStringLiteral("BackSpace"), QStringLiteral("BackSpace"),
                        QStringLiteral("BackSpace"), QStringLiteral("BackSpace")}));
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}));
    ASSERT_TRUE(TypeComposes(s, *im, QStringLiteral("minchou"), QStringLiteral("みんちょう")));
    QRect window, glyphs;
    shot = s.GrabWhen([&](const QImage& img) {
        window = im->CandidateWindow();
        glyphs = Bounds(img, places.faceText, Dark, nullptr, window);
        return !window.isEmpty() && glyphs.right() > named.right() - 20 && !im->CursorRects().isEmpty() &&
               std::abs(im->CursorRects().last().left() - glyphs.right()) <= 3;
    });
    KeepInBuild(shot, "ime-facebox.png");
    ASSERT_FALSE(im->CursorRects().isEmpty());
    const QRect cursor = im->CursorRects().last();
    EXPECT_NEAR(cursor.left(), glyphs.right() + 1, 3) << "the cursor told is not at the composition's end";
    EXPECT_LE(cursor.top(), glyphs.top());
    EXPECT_GE(cursor.bottom() + 1, glyphs.bottom());
    ExpectBeside(window, cursor, glyphs);
    EXPECT_NEAR(window.left(), glyphs.right(), 12) << "the window does not open at the composition's end";

    ASSERT_TRUE(KeyComposes(s, *im, {QStringLiteral("space")}, QStringLiteral("明朝")));
    ASSERT_TRUE(KeyComposes(s, *im, {QStringLiteral("Return")}, QString()));
    ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
    CLayboardDoc doc;
    ASSERT_NO_FATAL_FAILURE(SaveAndRead(doc));
    ASSERT_EQ(doc.GetObjects().size(), 1);
    EXPECT_EQ(GetFaceName(doc.GetObjects().first()->m_logfont), QStringLiteral("ＭＳ Ｐ明朝"));
}
