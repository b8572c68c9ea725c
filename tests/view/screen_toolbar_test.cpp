// The boxes of the toolbars in the real program on a real X server: an entry
// picked from a box's list, by a click on it or by Alt+Down, an arrow key
// and Return, is applied, as the user sees it and as the saved file holds
// it: the layout's zoom (also from a zoom that no entry names), the table's
// zoom, the face and the size of the selected text object. After a pick the
// keyboard is where it was before the list opened: the keys typed next move
// the selected object or go into the table's cell (through the input
// method too). Every key and click is sent once; each check waits on what
// it brings about.
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "app/fontbar.h"
#include "app/layboarddoc.h"
#include "gestures.h"
#include "inputmethodsession.h"
#include "objects/drawrect.h"
#include "platform/gdiobj.h"
#include "programdocs.h"
#include "screenlook.h"
#include "screentyping.h"
#include "table/table.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

constexpr int kZoomFrom = 116;
const CRect kTextBox(100, 160, 500, 240);

// A form at a zoom that no entry of the zoom box names, a text object of
// one face and size, and table data (the table shows beside the layout).
bool WriteToolbarForm(const QString& path)
{
    CLayboardDoc doc;
    if (!SetStoredBackground(doc, MarkedForm(1200, 1600)))
        return false;
    doc.m_nZoomNum = kZoomFrom;
    doc.m_nZoomDen = 100;
    CDrawRect* text = PlainText(doc, kTextBox, u"帳票");
    SetFaceName(text->m_logfont, QStringLiteral("ＭＳ ゴシック"));
    if (!doc.AddObject(text)) {
        delete text;
        return false;
    }
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(3, 3))
        return false;
    table->SetCell(0, 0, WString(u"表"));
    doc.m_pTable = table.release();
    return doc.OnSaveDocument(path);
}

// One box of a toolbar as a screen reader finds it: where it shows and the
// text its field shows.
struct SeenBox {
    QRect at;
    QString text;
};

class ToolbarLists : public ::testing::Test {
protected:
    void SetUp() override { StartOnForm(false); }
    // The program on the form, with fcitx5 and mozc when asked.
    void StartOnForm(bool mozc)
    {
        ORV_NEED(s.Ok(), s.Why().toStdString());
        if (mozc) {
            QString why;
            ORV_NEED(d.UseInputMethod(&why), why.toStdString());
        }
        path = s.Path(QStringLiteral("toolbars.ovm"));
        ASSERT_TRUE(WriteToolbarForm(path));
        title = QStringLiteral("^") + QRegularExpression::escape(QFileInfo(path).fileName());
        ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("toolbar-start.png"));
    }

    // The n-th box of the bar, read until its text satisfies the check (or
    // the deadline passes: the last one read).
    SeenBox Box(const QString& bar, int n, const std::function<bool(const QString&)>& check = {},
                int timeoutMs = 10000)
    {
        SeenBox box;
        s.AccessibleTreeWhen(
            title,
            [&](const QList<Accessible>& tree) {
                box = SeenBox();
                for (qsizetype i = 0; i < tree.size(); ++i) {
                    if (!tree[i].showing || tree[i].name != bar)
                        continue;
                    int seen = -1;
                    for (qsizetype j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j) {
                        if (tree[j].showing && tree[j].role == QLatin1String("combo box") && ++seen == n)
                            box.at = tree[j].extents;
                        if (seen == n && tree[j].role == QLatin1String("text") && box.text.isEmpty())
                            box.text = tree[j].text;
                    }
                    break;
                }
                return !box.at.isEmpty() && (!check || check(box.text));
            },
            timeoutMs);
        return box;
    }
    SeenBox BoxShowing(const QString& bar, int n, const QString& text)
    {
        return Box(bar, n, [&](const QString& t) { return t == text; });
    }

    bool PickByMouse(const SeenBox& box, const QString& entry) { return d.PickByMouse(title, box.at, entry); }
    // The entry above the one shown.
    bool PickByKeys(const SeenBox& box) { return d.PickByKeys(box.at, {QStringLiteral("Up")}); }
    std::unique_ptr<CLayboardDoc> Saved()
    {
        if (!d.SaveByKey(path))
            return nullptr;
        return d.Read(path);
    }

    ScreenSession s;
    GestureDriver d{s};
    QString path, title;
    const QString imageBar = QStringLiteral("背景画像ﾂｰﾙﾊﾞｰ");
    const QString dataBar = QStringLiteral("ﾃﾞｰﾀﾂｰﾙﾊﾞｰ");
    const QString fontBar = QStringLiteral("ﾌｫﾝﾄ ﾂｰﾙﾊﾞｰ");
};

TEST_F(ToolbarLists, TheLayoutZoomPickedFromTheListIsApplied)
{
    SeenBox box = BoxShowing(imageBar, 0, QStringLiteral("116%"));
    ASSERT_EQ(box.text, QStringLiteral("116%")) << d.Evidence(QStringLiteral("toolbar-zoom.png"));
    ASSERT_TRUE(PickByMouse(box, QStringLiteral("150%"))) << d.Evidence(QStringLiteral("toolbar-zoomlist.png"));
    box = BoxShowing(imageBar, 0, QStringLiteral("150%"));
    EXPECT_EQ(box.text, QStringLiteral("150%")) << d.Evidence(QStringLiteral("toolbar-zoom150.png"));
    std::unique_ptr<CLayboardDoc> saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_nZoomNum * 100 / saved->m_nZoomDen, 150);

    // From 150 %, the entry above: 200 %.
    ASSERT_TRUE(PickByKeys(box)) << d.Evidence(QStringLiteral("toolbar-zoomkeys.png"));
    box = BoxShowing(imageBar, 0, QStringLiteral("200%"));
    EXPECT_EQ(box.text, QStringLiteral("200%")) << d.Evidence(QStringLiteral("toolbar-zoom200.png"));
    saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_nZoomNum * 100 / saved->m_nZoomDen, 200);
}

TEST_F(ToolbarLists, TheTableZoomPickedFromTheListIsApplied)
{
    SeenBox box = BoxShowing(dataBar, 0, QStringLiteral("100%"));
    ASSERT_EQ(box.text, QStringLiteral("100%")) << d.Evidence(QStringLiteral("toolbar-table.png"));
    const SeenGrid before = d.Grid();
    ASSERT_TRUE(before.Ok()) << d.Evidence(QStringLiteral("toolbar-nogrid.png"));
    ASSERT_TRUE(PickByMouse(box, QStringLiteral("200%"))) << d.Evidence(QStringLiteral("toolbar-tablelist.png"));
    box = BoxShowing(dataBar, 0, QStringLiteral("200%"));
    EXPECT_EQ(box.text, QStringLiteral("200%")) << d.Evidence(QStringLiteral("toolbar-table200.png"));
    // The grid shows its rows twice as high.
    double ratio = 0;
    WaitUntil(s, [&] {
        const SeenGrid zoomed = d.Grid(2000);
        ratio = zoomed.Ok() ? double(zoomed.recordHeader.height()) / before.recordHeader.height() : 0;
        return std::abs(ratio - 2.0) < 0.25;
    }, 10000);
    EXPECT_NEAR(ratio, 2.0, 0.25) << d.Evidence(QStringLiteral("toolbar-grid200.png"));

    // From 200 %, the entry above: 300 %.
    ASSERT_TRUE(PickByKeys(box)) << d.Evidence(QStringLiteral("toolbar-tablekeys.png"));
    box = BoxShowing(dataBar, 0, QStringLiteral("300%"));
    EXPECT_EQ(box.text, QStringLiteral("300%")) << d.Evidence(QStringLiteral("toolbar-table300.png"));
}

TEST_F(ToolbarLists, TheFaceAndTheSizePickedFromTheListsAreApplied)
{
    // The object selected: the boxes show its face and size.
    const double zoom = kZoomFrom / 100.0;
    d.Click(d.At(int(kTextBox.CenterPoint().x * zoom), int(kTextBox.CenterPoint().y * zoom)));
    SeenBox face = BoxShowing(fontBar, 0, QStringLiteral("ＭＳ ゴシック"));
    ASSERT_EQ(face.text, QStringLiteral("ＭＳ ゴシック")) << d.Evidence(QStringLiteral("toolbar-face.png"));

    // Picked by the mouse: the face two above it, which the list shows as
    // it opens on the face of the object; then by the keys the one above
    // that. The faces as the program lists them.
    CFontNameCombo faces;
    faces.FillFontList(1);
    const int row = faces.findText(QStringLiteral("ＭＳ ゴシック"));
    ASSERT_GT(row, 2);
    const QString picked = faces.itemText(row - 2), above = faces.itemText(row - 3);
    ASSERT_TRUE(PickByMouse(face, picked)) << picked.toStdString() << d.Evidence(QStringLiteral("toolbar-facelist.png"));
    std::unique_ptr<CLayboardDoc> saved = Saved();
    ASSERT_TRUE(saved);
    CDrawObj* obj = FirstOfKind(*saved, kindText);
    ASSERT_TRUE(obj);
    EXPECT_EQ(GetFaceName(obj->m_logfont), picked);

    ASSERT_TRUE(PickByKeys(face)) << d.Evidence(QStringLiteral("toolbar-facekeys.png"));
    saved = Saved();
    ASSERT_TRUE(saved);
    obj = FirstOfKind(*saved, kindText);
    ASSERT_TRUE(obj);
    EXPECT_EQ(GetFaceName(obj->m_logfont), above);

    // The size: 12 by the mouse, then the one above it (11) by the keys.
    SeenBox size = BoxShowing(fontBar, 1, QStringLiteral("40"));
    ASSERT_EQ(size.text, QStringLiteral("40")) << d.Evidence(QStringLiteral("toolbar-size.png"));
    ASSERT_TRUE(PickByMouse(size, QStringLiteral("12"))) << d.Evidence(QStringLiteral("toolbar-sizelist.png"));
    saved = Saved();
    ASSERT_TRUE(saved);
    obj = FirstOfKind(*saved, kindText);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->m_logfont.lfHeight, 12);
    ASSERT_TRUE(PickByKeys(size)) << d.Evidence(QStringLiteral("toolbar-sizekeys.png"));
    saved = Saved();
    ASSERT_TRUE(saved);
    obj = FirstOfKind(*saved, kindText);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->m_logfont.lfHeight, 11);

    // Selected again, the object shows in the boxes what it was given.
    d.Click(d.At(30, 900));
    d.Click(d.At(int(kTextBox.CenterPoint().x * zoom), int(kTextBox.CenterPoint().y * zoom)));
    EXPECT_EQ(BoxShowing(fontBar, 0, above).text, above);
    EXPECT_EQ(BoxShowing(fontBar, 1, QStringLiteral("11")).text, QStringLiteral("11"));
}

// Where the keyboard is before a pick from a list, and what the keys typed
// after it do there.
enum class Before { Object, Editor, Cell };

struct PickRow {
    const char* name;
    int bar;  // 0 the image bar, 1 the data bar, 2 the font bar
    int box;
    bool mouse;  // else by Alt+Down, Up and Return
    const char16_t* entry;  // picked by the mouse; null: the face two above the object's
    Before before;
    bool mozc;  // the cell's text composed by the input method
};

class KeyboardAfterAPick : public ToolbarLists, public ::testing::WithParamInterface<PickRow> {
protected:
    void SetUp() override { StartOnForm(GetParam().mozc); }
};

TEST_P(KeyboardAfterAPick, TheKeysTypedNextGoWhereTheyWentBefore)
{
    const PickRow& row = GetParam();
    const QString bar = row.bar == 0 ? imageBar : row.bar == 1 ? dataBar : fontBar;
    const double zoom = kZoomFrom / 100.0;
    const QPoint object = d.At(int(kTextBox.CenterPoint().x * zoom), int(kTextBox.CenterPoint().y * zoom));
    SeenGrid grid;
    if (row.before != Before::Cell) {
        if (row.before == Before::Editor) {
            const QRect onScreen(d.At(int(kTextBox.left * zoom), int(kTextBox.top * zoom)),
                                 d.At(int(kTextBox.right * zoom), int(kTextBox.bottom * zoom)));
            ASSERT_TRUE(OpenTextEditor(s, onScreen, QPoint(onScreen.right() - 20, onScreen.center().y())))
                << d.Evidence(QStringLiteral("pick-editor.png"));
        } else {
            d.Click(object);
        }
        // Selected: the font bar shows its face.
        ASSERT_EQ(BoxShowing(fontBar, 0, QStringLiteral("ＭＳ ゴシック")).text, QStringLiteral("ＭＳ ゴシック"))
            << d.Evidence(QStringLiteral("pick-selected.png"));
    } else {
        grid = d.Grid();
        ASSERT_TRUE(grid.Ok()) << d.Evidence(QStringLiteral("pick-nogrid.png"));
        d.Click(d.Cell(grid, 1, 0));
    }
    const SeenBox box = Box(bar, row.box);
    ASSERT_FALSE(box.at.isEmpty()) << d.Evidence(QStringLiteral("pick-nobox.png"));
    const QString shown = box.text;
    QString entry = row.entry ? QString::fromUtf16(row.entry) : QString();
    if (row.mouse && !row.entry) {
        CFontNameCombo faces;
        faces.FillFontList(1);
        const int at = faces.findText(QStringLiteral("ＭＳ ゴシック"));
        ASSERT_GT(at, 2);
        entry = faces.itemText(at - 2);
    }
    if (row.mouse)
        ASSERT_TRUE(PickByMouse(box, entry)) << d.Evidence(QStringLiteral("pick-list.png"));
    else
        ASSERT_TRUE(PickByKeys(box)) << d.Evidence(QStringLiteral("pick-keys.png"));
    // The pick has been taken: the box shows another entry.
    const SeenBox picked = Box(bar, row.box, [&](const QString& t) { return t != shown; });
    ASSERT_NE(picked.text, shown) << d.Evidence(QStringLiteral("pick-taken.png"));

    if (row.before != Before::Cell) {
        // The editor takes the letters after the text; the selected object
        // moves one pixel right.
        const bool editing = row.before == Before::Editor;
        ASSERT_TRUE(editing ? d.Type(QStringLiteral("Qr")) : d.Key(QStringLiteral("Right")));
        std::unique_ptr<CLayboardDoc> saved = Saved();
        ASSERT_TRUE(saved) << d.Evidence(QStringLiteral("pick-saved.png"));
        CDrawObj* obj = FirstOfKind(*saved, kindText);
        ASSERT_TRUE(obj);
        if (editing)
            EXPECT_EQ(obj->m_text, WString(u"帳票Qr")) << d.Evidence(QStringLiteral("pick-edited.png"));
        else
            EXPECT_EQ(obj->m_position.left, kTextBox.left + 1) << d.Evidence(QStringLiteral("pick-moved.png"));
        return;
    }
    // The cell of the second record takes the text typed.
    QString typed = QStringLiteral("xyz");
    if (row.mozc) {
        typed = QStringLiteral("空");
        ASSERT_TRUE(d.Compose(QStringLiteral("sora"), QStringLiteral("そら"), typed))
            << d.Evidence(QStringLiteral("pick-compose.png"));
    } else {
        ASSERT_TRUE(d.Type(typed) && d.Key(QStringLiteral("Return")));
    }
    std::unique_ptr<CLayboardDoc> saved = Saved();
    ASSERT_TRUE(saved && saved->GetTable()) << d.Evidence(QStringLiteral("pick-saved.png"));
    EXPECT_EQ(QString::fromStdU16String(saved->GetTable()->GetCell(1, 0)), typed)
        << d.Evidence(QStringLiteral("pick-cell.png"));
}

const PickRow kPicks[] = {
    {"LayoutZoomByMouse", 0, 0, true, u"150%", Before::Object, false},
    {"LayoutZoomByKeys", 0, 0, false, nullptr, Before::Object, false},
    {"TableZoomByMouse", 1, 0, true, u"200%", Before::Cell, true},
    {"TableZoomByKeys", 1, 0, false, nullptr, Before::Cell, true},
    {"TableZoomByMouseWithoutInputMethod", 1, 0, true, u"200%", Before::Cell, false},
    {"FaceByMouse", 2, 0, true, nullptr, Before::Object, false},
    {"FaceByKeys", 2, 0, false, nullptr, Before::Object, false},
    {"SizeByMouse", 2, 1, true, u"12", Before::Object, false},
    {"SizeByKeys", 2, 1, false, nullptr, Before::Object, false},
    {"FaceByMouseWhileEditing", 2, 0, true, nullptr, Before::Editor, false},
    {"SizeByKeysWhileEditing", 2, 1, false, nullptr, Before::Editor, false},
};

INSTANTIATE_TEST_SUITE_P(Lists, KeyboardAfterAPick, ::testing::ValuesIn(kPicks),
                         [](const ::testing::TestParamInfo<PickRow>& info) { return std::string(info.param.name); });

// A cell's edit open as an entry is picked from a toolbar's list by the
// mouse: afterwards the edit goes on with its text and caret, at the zoom
// picked; the edit taken is one step of the table's undo.
struct EditRow {
    const char* name;
    int bar;  // 0 the image bar, 1 the data bar
    const char16_t* entry;
    bool mozc;  // the letters composed by the input method, the first still composing at the pick
};

class CellEditAcrossAPick : public ToolbarLists, public ::testing::WithParamInterface<EditRow> {
protected:
    void SetUp() override { StartOnForm(GetParam().mozc); }
    QString CellSaved(int row, int col)
    {
        std::unique_ptr<CLayboardDoc> saved = Saved();
        return saved && saved->GetTable() ? QString::fromStdU16String(saved->GetTable()->GetCell(row, col))
                                          : QStringLiteral("(not saved)");
    }
};

TEST_P(CellEditAcrossAPick, TheEditGoesOnWithItsTextAndIsOneUndoStep)
{
    const EditRow& row = GetParam();
    const SeenGrid grid = d.Grid();
    ASSERT_TRUE(grid.Ok()) << d.Evidence(QStringLiteral("edit-nogrid.png"));
    d.Click(d.Cell(grid, 1, 0));
    InputMethodSession* im = d.InputMethod();
    QString expected;
    if (row.mozc) {
        ASSERT_TRUE(im->WaitForFocusIn());
        int mark = im->Seen();
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}) && im->WaitForSwitch(QStringLiteral("mozc"), mark));
        ASSERT_TRUE(TypeComposes(s, *im, QStringLiteral("ka"), QStringLiteral("か")))
            << d.Evidence(QStringLiteral("edit-ka.png"));
        expected = QStringLiteral("かす");
    } else {
        ASSERT_TRUE(d.Type(QStringLiteral("abc")));
        expected = QStringLiteral("abcd");
    }
    const QString bar = row.bar == 0 ? imageBar : dataBar;
    const SeenBox box = Box(bar, 0);
    ASSERT_FALSE(box.at.isEmpty()) << d.Evidence(QStringLiteral("edit-nobox.png"));
    const QString entry = QString::fromUtf16(row.entry);
    ASSERT_TRUE(PickByMouse(box, entry)) << d.Evidence(QStringLiteral("edit-list.png"));
    ASSERT_EQ(BoxShowing(bar, 0, entry).text, entry) << d.Evidence(QStringLiteral("edit-picked.png"));

    if (row.mozc) {
        ASSERT_TRUE(TypeComposes(s, *im, QStringLiteral("su"), QStringLiteral("す")))
            << d.Evidence(QStringLiteral("edit-su.png"));
        ASSERT_TRUE(KeyComposes(s, *im, {QStringLiteral("Return")}, QString()));
        int mark = im->Seen();
        ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+space")}) && im->WaitForSwitch(QStringLiteral("keyboard-us"), mark));
    } else {
        ASSERT_TRUE(d.Type(QStringLiteral("d")));
    }
    ASSERT_TRUE(d.Key(QStringLiteral("Return")));
    EXPECT_EQ(CellSaved(1, 0), expected) << d.Evidence(QStringLiteral("edit-taken.png"));

    // One undo takes the whole edit back.
    ASSERT_TRUE(d.Key(QStringLiteral("ctrl+z")));
    EXPECT_EQ(CellSaved(1, 0), QString()) << d.Evidence(QStringLiteral("edit-undone.png"));
}

const EditRow kEdits[] = {
    {"TableZoom", 1, u"150%", false},
    {"TableZoomComposing", 1, u"150%", true},
    {"LayoutZoom", 0, u"150%", false},
};

INSTANTIATE_TEST_SUITE_P(Lists, CellEditAcrossAPick, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditRow>& info) { return std::string(info.param.name); });

} // namespace
