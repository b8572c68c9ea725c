/*
 * Holds the program's menus, shortcuts, prompts, toolbar lists and palette colours as static
 * tables and turns the menu tables into Qt menus. The tables are built at first use and handed out
 * by const reference; the command id ties them together. The main menu and the accelerators share
 * the frame's one action per id, while a context menu gets actions of its own that send the id to
 * the frame. Prompts and tool tips come from the prompt table or, failing that, from the main
 * menu's text without its mnemonic, dots and shortcut hint.
 */
#include "resources/menus.h"
#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QShortcut>
#include <iterator>
#include <map>
#include "platform/docview.h"
#include "resources/resource.h"

namespace {

// A command. A tab in the text parts the label from the shortcut hint, which is only shown: the
// keys themselves are bound by InstallAccelerators, so a changed hint needs the same change in
// GetAccelerators.
MenuEntry C(UINT id, const char* text) { return MenuEntry{id, QString::fromUtf8(text), {}}; }
// A separator is an entry with nothing set.
MenuEntry S() { return MenuEntry{}; }
// A pop-up carries id 0, so 0 can't serve as a command's id: FindText compares ids before it looks
// inside a pop-up.
MenuEntry P(const char* text, std::vector<MenuEntry> items) { return MenuEntry{0, QString::fromUtf8(text), std::move(items)}; }

// Each command id stands here once. FindText stops at the first match, and two items with one id
// would share one action and so one text.
std::vector<MenuEntry> MakeMainMenu()
{
    // The order here is the order on the menu bar, and also the index that LoadPopupMenu takes.
    return {
        P("ﾌｧｲﾙ(&F)", {
            C(ID_FILE_NEW, "新規作成(&N)\tCtrl+N"),
            C(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"),
            C(ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"),
            C(ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."),
            S(),
            C(ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"),
            C(ID_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"),
            C(ID_PRINT_TO_IMAGE, "印刷結果を画像で保存(&M)..."),
            C(ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ設定(&R)..."),
            S(),
            C(ID_PRINT_POSITION, "印刷位置調整(&J)..."),
            C(ID_AUTO_PRINT_POSITION, "自動印刷位置調整(&U)..."),
            S(),
            C(ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ"),
            S(),
            C(ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"),
        }),
        P("編集(&E)", {
            C(ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"),
            C(ID_EDIT_REDO, "繰り返す(&R)\tShift+Ctrl+Z"),
            S(),
            C(ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"),
            C(ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"),
            C(ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"),
            C(ID_EDIT_CLEAR, "削除(&D)\tDEL"),
            C(ID_EDIT_SELECT_ALL, "すべて選択(&A)\tCtrl+A"),
            S(),
            C(ID_EDIT_COPY_TEXT, "文字のみｺﾋﾟｰ\tShift+Ctrl+C"),
            C(ID_EDIT_PASTE_TEXT, "文字のみ貼り付け\tShift+Ctrl+V"),
            C(ID_EDIT_CLEAR_TEXT, "文字のみ削除\tShift+DEL"),
            S(),
            C(ID_EDIT_FIND, "文字列の検索\tCtrl+F"),
            C(ID_EDIT_REPLACE, "文字列の置換\tCtrl+H"),
            S(),
            C(ID_DELETE_OUTSIDE, "背景画像の外にあるｵﾌﾞｼﾞｪｸﾄの削除"),
            C(ID_FIX_WORDS, "固定文字設定..."),
        }),
        P("表示(&V)", {
            C(ID_VIEW_TOOLBAR, "ﾒｲﾝ ﾂｰﾙﾊﾞｰ(&M)"),
            C(ID_VIEW_EDITBAR, "編集 ﾂｰﾙﾊﾞｰ(&E)"),
            C(ID_VIEW_IMAGEBAR, "背景画像ﾂｰﾙﾊﾞｰ(&I)"),
            C(ID_VIEW_DATABAR, "ﾃﾞｰﾀﾂｰﾙﾊﾞｰ(&D)"),
            C(ID_VIEW_OBJECTBAR, "ｵﾌﾞｼﾞｪｸﾄﾂｰﾙﾊﾞｰ(&O)"),
            C(ID_VIEW_ALIGNBAR, "ｵﾌﾞｼﾞｪｸﾄ整列ﾂｰﾙﾊﾞｰ(&B)"),
            C(ID_VIEW_FONTBAR, "ﾌｫﾝﾄ ﾂｰﾙﾊﾞｰ(&F)"),
            C(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽﾊﾞｰ(&S)"),
            S(),
            C(ID_TOGGLE_RULERS, "定規表示(&R)"),
            C(ID_SHOW_GRID, "ｸﾞﾘｯﾄﾞ表示(&G)"),
            C(ID_GRID_SETTINGS, "ｸﾞﾘｯﾄﾞ設定 . . ."),
            C(ID_SNAP_TO_GRID, "ｸﾞﾘｯﾄﾞにｽﾅｯﾌﾟ(&P)"),
            P("ｽﾅｯﾌﾟする角(&K)", {
                C(ID_SNAP_CORNER_TL, "左上"),
                C(ID_SNAP_CORNER_TR, "右上"),
                C(ID_SNAP_CORNER_BL, "左下"),
                C(ID_SNAP_CORNER_BR, "右下"),
            }),
            S(),
            C(ID_NEW_GUIDE, "ｶﾞｲﾄﾞの作成(&C)..."),
            C(ID_SHOW_GUIDES, "ｶﾞｲﾄﾞの表示(&V)"),
            C(ID_LOCK_GUIDES, "ｶﾞｲﾄﾞのﾛｯｸ(&L)"),
            C(ID_SNAP_TO_GUIDE, "ｶﾞｲﾄﾞにｽﾅｯﾌﾟ(&N)"),
            C(ID_DELETE_ALL_GUIDES, "全てのｶﾞｲﾄﾞの消去(&A)"),
            S(),
            C(ID_UNIT_SETTINGS, "単位設定..."),
            C(ID_SHOW_FIELD_INFO, "ﾌｨｰﾙﾄﾞ情報表示(&N)"),
        }),
        P("背景画像(&I)", {
            C(ID_SCAN_IMAGE, "ｽｷｬﾅから読み込み(&S)..."),
            C(ID_SELECT_SOURCE, "TWAIN機器設定(&T)..."),
            C(ID_LOAD_BACKGROUND, "ﾌｧｲﾙから読み込み(&F)..."),
            C(ID_SAVE_BACKGROUND, "背景画像の保存(&E)..."),
            S(),
            C(ID_ZOOM_IN_TOOL, "背景画像拡大表示"),
            C(ID_ZOOM_OUT_TOOL, "背景画像縮小表示"),
            C(ID_ZOOM_ACTUAL, "100%"),
            C(ID_ZOOM_FIT, "全体"),
            S(),
            C(ID_ROTATE_LEFT, "左90ﾟ回転"),
            C(ID_ROTATE_180, "180ﾟ回転"),
            C(ID_ROTATE_RIGHT, "右90ﾟ回転"),
            C(ID_DESKEW, "傾き補正...(&A)"),
            C(ID_RESET_DESKEW, "傾き補正の初期化(&U)"),
            C(ID_IMAGE_DPI, "解像度(dpi)設定..."),
            S(),
            C(ID_PRINT_BACKGROUND, "背景画像も印刷(&I)"),
            C(ID_AUTO_RECOGNIZE, "自動表認識(&R)"),
        }),
        P("ﾃﾞｰﾀ(&D)", {
            C(ID_NEW_TABLE_DATA, "新規作成(&N)..."),
            C(ID_LOAD_TABLE_DATA, "表ﾃﾞｰﾀの読み込み(&T)..."),
            C(ID_SAVE_TABLE_DATA, "表ﾃﾞｰﾀの保存(&E)..."),
            C(ID_CLEAR_TABLE_DATA, "表ﾃﾞｰﾀの初期化"),
            S(),
            C(ID_AUTOFIT_CELLS, "ｾﾙｻｲｽﾞの自動調整(&A)"),
            C(ID_CELL_SIZE, "ｾﾙｻｲｽﾞの手動調整(&M)..."),
            C(ID_ITEM_NAME_ROW, "一番上を項目名にする(&N)"),
            P("Enterｷｰの移動方向(&E)", {
                C(ID_ENTER_DOWN, "下"),
                C(ID_ENTER_LEFT, "左"),
                C(ID_ENTER_RIGHT, "右"),
                C(ID_ENTER_UP, "上"),
            }),
            C(ID_TABLE_ZOOM_IN, "表ﾃﾞｰﾀ拡大表示(&I)"),
            C(ID_TABLE_ZOOM_OUT, "表ﾃﾞｰﾀ縮小表示(&D)"),
            S(),
            C(ID_TABLE_PRINT, "表ﾃﾞｰﾀ印刷(&P)..."),
            C(ID_TABLE_PRINT_PREVIEW, "表ﾃﾞｰﾀ印刷ﾌﾟﾚﾋﾞｭｰ(&V)"),
            C(ID_TABLE_PRINT_SETUP, "表ﾃﾞｰﾀ印刷設定(&S)"),
            C(ID_PRINT_TABLE_AS_SHOWN, "表ｵﾌﾞｼﾞｪｸﾄを表示状態で印刷(&B)"),
        }),
        P("ｵﾌﾞｼﾞｪｸﾄ(&O)", {
            C(ID_TOOL_SELECT, "ｵﾌﾞｼﾞｪｸﾄ選択(&S)"),
            C(ID_TOOL_GUIDE, "ｶﾞｲﾄﾞ選択(&G)"),
            C(ID_TOOL_TEXT, "文字ｵﾌﾞｼﾞｪｸﾄ作成(&T)"),
            C(ID_TOOL_BULK_TEXT, "一括文字ｵﾌﾞｼﾞｪｸﾄ作成(&M)"),
            C(ID_TOOL_IMAGE, "画像ｵﾌﾞｼﾞｪｸﾄ作成(&I)"),
            C(ID_TOOL_SHAPE, "図形ｵﾌﾞｼﾞｪｸﾄ作成(&Q)"),
            C(ID_CREATE_TABLE_OBJECT, "表ｵﾌﾞｼﾞｪｸﾄ作成(&K)"),
            C(ID_TOOL_BARCODE, "ﾊﾞｰｺｰﾄﾞｵﾌﾞｼﾞｪｸﾄ作成"),
            C(ID_TOOL_TABLE_RANGE, "表範囲指定"),
            S(),
            P("一括選択(&E)", {
                C(ID_SELECT_TEXT_OBJECTS, "文字オブジェクト"),
                C(ID_SELECT_SHAPE_OBJECTS, "図形オブジェクト"),
                C(ID_SELECT_IMAGE_OBJECTS, "画像オブジェクト"),
                C(ID_SELECT_BARCODE_OBJECTS, "ﾊﾞｰｺｰﾄﾞオブジェクト一括選択"),
            }),
            S(),
            C(ID_BRING_TO_FRONT, "最前面へ移動(&F)"),
            C(ID_SEND_TO_BACK, "最背面へ移動(&B)"),
            P("整列(&A)", {
                C(ID_ALIGN_TOP, "上端合わせ(&U)"),
                C(ID_ALIGN_BOTTOM, "下端合わせ(&B)"),
                C(ID_ALIGN_LEFT, "左端合わせ(&L)"),
                C(ID_ALIGN_RIGHT, "右端合わせ(&R)"),
                S(),
                C(ID_CENTER_VERT, "垂直方向中央合わせ"),
                C(ID_CENTER_HORZ, "水平方向中央合わせ"),
                C(ID_DISTRIBUTE_VERT, "垂直方向均等分布"),
                C(ID_DISTRIBUTE_HORZ, "水平方向均等分布"),
                S(),
                C(ID_SAME_SIZE, "大きさ合わせ(&S)"),
                C(ID_SAME_WIDTH, "幅合わせ(&W)"),
                C(ID_SAME_HEIGHT, "高合せ(&H)"),
            }),
            P("回転(&R)", {
                C(ID_SHAPE_ROTATE_LEFT, "左90ﾟ回転"),
                C(ID_SHAPE_ROTATE_180, "180ﾟ回転"),
                C(ID_SHAPE_ROTATE_RIGHT, "右90ﾟ回転"),
            }),
            S(),
            C(ID_FIX_ALL, "ｵﾌﾞｼﾞｪｸﾄの一括固定(&A)"),
            C(ID_FIX_SELECTED, "ｵﾌﾞｼﾞｪｸﾄの選択固定(&X)"),
            C(ID_TRANSPARENT_ALL, "ｵﾌﾞｼﾞｪｸﾄの一括透過(&C)"),
            C(ID_TRANSPARENT_SELECTED, "ｵﾌﾞｼﾞｪｸﾄの透過表示(&V)"),
            S(),
            C(ID_OBJECT_PROPERTIES, "属性設定(&P)...\tAlt+Enter"),
            C(ID_OBJECT_GENERAL_PROPERTIES, "全般属性設定(&L)..."),
            C(ID_ATTRIBUTE_DEFAULTS, "属性初期値設定..."),
        }),
        P("ｳｨﾝﾄﾞｳ(&W)", {
            C(ID_LAYOUT_WINDOW, "背景画像ｳｨﾝﾄﾞｳ(&L)"),
            C(ID_TABLE_WINDOW, "表ｳｨﾝﾄﾞｳ(&R)"),
            C(ID_BOTH_WINDOWS, "一緒に表示(&C)"),
            C(ID_SPLIT_WINDOW, "ｳｨﾝﾄﾞｳの分割(&P)"),
        }),
        P("ﾍﾙﾌﾟ(&H)", {
            C(ID_HELP_FINDER, "ﾄﾋﾟｯｸの検索(&H)"),
            S(),
            C(ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."),
        }),
    };
}

// The outer pop-up only holds the items: LoadPopupMenu picks it by index 0 and doesn't read its
// text, hence the empty title. The ids are the main menu's, but some texts differ
// (ID_SEND_TO_BACK, ID_OBJECT_GENERAL_PROPERTIES), so these items can't use the shared actions.
std::vector<MenuEntry> MakeObjectContextMenu()
{
    return {
        P("", {
            C(ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"),
            C(ID_EDIT_REDO, "繰り返す(&R)\tShift+Ctrl+Z"),
            S(),
            C(ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"),
            C(ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"),
            C(ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"),
            C(ID_EDIT_CLEAR, "削除(&D)\tDEL"),
            S(),
            C(ID_EDIT_COPY_TEXT, "文字のみｺﾋﾟｰ\tShift+Ctrl+C"),
            C(ID_EDIT_PASTE_TEXT, "文字のみ貼り付け\tShift+Ctrl+V"),
            C(ID_EDIT_CLEAR_TEXT, "文字のみ削除\tShift+DEL"),
            S(),
            C(ID_BRING_TO_FRONT, "最前面へ移動(&F)"),
            C(ID_SEND_TO_BACK, "最後面へ移動(&B)"),
            S(),
            C(ID_OBJECT_PROPERTIES, "属性設定(&P)...\tAlt+Enter"),
            C(ID_OBJECT_GENERAL_PROPERTIES, "全般属性設定(&G)..."),
        }),
    };
}

// Searches depth first, in menu order, and leaves *out as it was when no entry has the id. *out
// must come in empty, because a text in it means "found". The id must be a real command's: 0 would
// match the first pop-up.
void FindText(const std::vector<MenuEntry>& items, UINT id, QString* out)
{
    for (const MenuEntry& e : items) {
        // Ends the search at every level once a nested call has found the text; without it the
        // loops above would go on and could overwrite the result.
        if (!out->isEmpty())
            return;
        if (e.id == id)
            *out = e.text;
        else if (e.IsPopup())
            FindText(e.items, id, out);
    }
}

// Adds the entries to the menu in order and calls itself for each pop-up, so menus may nest to any
// depth. The commands are the frame's shared actions, which is why a shortcut set by
// InstallAccelerators works on the same action that the menu shows.
void FillMenu(CFrameWnd* frame, QMenu* menu, const std::vector<MenuEntry>& items)
{
    for (const MenuEntry& e : items) {
        if (e.IsSeparator()) {
            menu->addSeparator();
        } else if (e.IsPopup()) {
            QMenu* sub = menu->addMenu(e.text);
            // The submenu is filled before it is tracked, so the frame gets it with its items in
            // place, and inner menus are tracked before the ones around them.
            FillMenu(frame, sub, e.items);
            frame->TrackMenu(sub);
        } else {
            // The menu's text; one action per id, so the menu's own text wins
            // over a shorter text that a toolbar may have given it.
            QAction* a = frame->CommandAction(e.id, e.text);
            // Adding an existing action doesn't give it to the menu: the same action may also sit
            // on a toolbar and on the frame, and it outlives the menu.
            menu->addAction(a);
        }
    }
}

// Prompts ("status-bar text\ntool tip") of the commands that have one.
const std::map<UINT, QString>& Prompts()
{
    // The lambda runs once, at the first call, and the map is constant from then on. An id without
    // an entry gets its texts from the main menu instead, so only commands that aren't in that
    // menu, or need other wording than it has, have to be listed.
    static const std::map<UINT, QString> prompts = [] {
        std::map<UINT, QString> m;
        // Both parts, split by one line break, are needed: GetCommandPrompt takes the first and
        // GetCommandToolTip the second, which would be empty without the break. A second entry for
        // an id would replace the first.
        auto add = [&m](UINT id, const char* text) { m[id] = QString::fromUtf8(text); };
        add(ID_COLOR_BUTTON, "色を指定します。\n色");
        add(ID_TOOL_TABLE_RANGE, "自動表認識での範囲を指定します。\n表範囲指定");
        add(ID_TOOL_BARCODE, "新規にﾊﾞｰｺｰﾄﾞｵﾌﾞｼﾞｪｸﾄを作成します｡\nﾊﾞｰｺｰﾄﾞｵﾌﾞｼﾞｪｸﾄ作成");
        add(ID_TEXT_BOLD, "太字の設定/解除を切り替えます。\n太字");
        add(ID_TEXT_ITALIC, "斜体の設定/解除を切り替えます。\n斜体");
        add(ID_TEXT_UNDERLINE, "下線の設定/解除を切り替えます。\n下線");
        add(ID_FONT_SIZE_UP, "選択したｵﾌﾞｼﾞｪｸﾄのﾌｫﾝﾄｻｲｽﾞを増加します。\nｻｲｽﾞ増加");
        add(ID_FONT_SIZE_DOWN, "選択したｵﾌﾞｼﾞｪｸﾄのﾌｫﾝﾄｻｲｽﾞを減小します。\nｻｲｽﾞ減小");
        add(ID_FONT_SIZE_AUTO, "選択したｵﾌﾞｼﾞｪｸﾄのﾌｫﾝﾄｻｲｽﾞを自動設定します。\nｻｲｽﾞ自動設定");
        add(ID_FONT_SIZE, "選択したｵﾌﾞｼﾞｪｸﾄのﾌｫﾝﾄｻｲｽﾞを変更します。\nﾌｫﾝﾄｻｲｽﾞ");
        add(ID_FONT_NAME, "選択したｵﾌﾞｼﾞｪｸﾄのﾌｫﾝﾄを変更します。\nﾌｫﾝﾄ");
        add(ID_SELECT_BARCODE_OBJECTS, "ﾊﾞｰｺｰﾄﾞオブジェクト選択のみを選択します。\nﾊﾞｰｺｰﾄﾞオブジェクト一括選択");
        add(ID_FIT_HEIGHT, "画像を縦に合わせて表示します。\n高さに合わせる");
        return m;
    }();
    return prompts;
}

// The table view's context menus: one pop-up each, every item with its
// shortcut hint.
std::vector<MenuEntry> MakeTableContextMenu(UINT menuId)
{
    // The entries that the three menus share are made once, so that their texts agree. These ids
    // are the table's own and not the ID_EDIT_ ones; they show shortcut hints but have no row in
    // GetAccelerators, where Ctrl+Z, for one, belongs to ID_EDIT_UNDO.
    const MenuEntry undo = C(ID_TABLE_UNDO, "元に戻す(&U)\tCtrl+Z");
    const MenuEntry redo = C(ID_TABLE_REDO, "繰り返す(&R)\tShift+Ctrl+Z");
    const MenuEntry copy = C(ID_TABLE_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C");
    const MenuEntry cut = C(ID_TABLE_CUT, "切り取り(&X)\tCtrl+X");
    const MenuEntry clear = C(ID_TABLE_CLEAR, "削除(&D)\tDEL");
    const MenuEntry paste = C(ID_TABLE_PASTE, "貼り付け(&P)\tCtrl+V");
    switch (menuId) {
    case IDR_CONTEXT_TABLE_ROW:
        return {P("行", {undo, redo, S(), C(ID_ADD_ROW, "行の追加(&A)"), C(ID_INSERT_ROW, "行の挿入(&I)"),
                         C(ID_DELETE_ROWS, "行の削除(&N)"), S(), copy, cut, clear, paste})};
    // The clipboard items come in another order here than in the row menu: copy, paste, clear, cut
    // against copy, cut, clear, paste.
    case IDR_CONTEXT_TABLE_COL:
        return {P("列", {undo, redo, S(), C(ID_ADD_COLUMN, "列の追加(&A)"), C(ID_INSERT_COLUMN, "列の挿入(&I)"),
                         C(ID_DELETE_COLUMNS, "列の削除(&N)"), S(), copy, paste, clear, cut})};
    // IDR_CONTEXT_TABLE_CELL comes here too, as would any other id.
    default:
        return {P("ｾﾙ", {undo, redo, S(), copy, paste, clear, cut})};
    }
}

// Reduces a menu text to its bare label. "開く(&O)...\tCtrl+O" loses the hint, then "(&O)", then the
// dots, and "開く" is left. The text is passed by value because it is edited in place.
QString PlainMenuText(QString text)
{
    // The hint has to go first, since the dots are looked for at the end of the text, and with a
    // hint behind them they wouldn't be there.
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text.truncate(tab);
    // "(&X)" mnemonics go with their brackets, a bare "&" alone.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
    // Before the bare "&" is removed: "(&O)" would otherwise turn into "(O)", which the pattern no
    // longer matches, and the brackets would stay in the label.
    text.remove(mnemonic);
    text.remove(QLatin1Char('&'));
    // After the mnemonic is gone, because it may stand behind the dots: "傾き補正...(&A)" ends in dots
    // only once "(&A)" has been removed.
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text.trimmed();
}

} // namespace

// The returned reference stays valid until the program ends, so callers may keep it or pointers to
// its entries. An unknown id gives an empty menu and not an error: loops over it do nothing, and
// LoadPopupMenu returns null for it.
const std::vector<MenuEntry>& GetMenuResource(UINT menuId)
{
    // All the menus are built together at the first call, whichever id it asks for; later calls
    // only choose one.
    static const std::vector<MenuEntry> mainMenu = MakeMainMenu();
    static const std::vector<MenuEntry> objectMenu = MakeObjectContextMenu();
    static const std::vector<MenuEntry> rowMenu = MakeTableContextMenu(IDR_CONTEXT_TABLE_ROW);
    static const std::vector<MenuEntry> colMenu = MakeTableContextMenu(IDR_CONTEXT_TABLE_COL);
    static const std::vector<MenuEntry> cellMenu = MakeTableContextMenu(IDR_CONTEXT_TABLE_CELL);
    static const std::vector<MenuEntry> none;
    switch (menuId) {
    case IDR_CONTEXT_TABLE_ROW:
        return rowMenu;
    case IDR_CONTEXT_TABLE_COL:
        return colMenu;
    case IDR_CONTEXT_TABLE_CELL:
        return cellMenu;
    case IDR_MAINFRAME:
        return mainMenu;
    case IDR_CONTEXT_OBJECT:
        return objectMenu;
    default:
        return none;
    }
}

// The text as the menu has it, with mnemonic and hint. Only the main menu is searched, so a
// command found only in a context menu or on a toolbar (ID_ADD_ROW, ID_FONT_SIZE_UP) gives an
// empty string.
QString GetCommandMenuText(UINT id)
{
    QString text;
    FindText(GetMenuResource(IDR_MAINFRAME), id, &text);
    return text;
}

// Appends the menus to the bar without clearing it first, so a second call on the same bar would
// add them all again.
void BuildMainMenu(CFrameWnd* frame, QMenuBar* bar)
{
    for (const MenuEntry& top : GetMenuResource(IDR_MAINFRAME)) {
        // The bar owns the menus made this way; the actions inside them stay the frame's.
        QMenu* menu = bar->addMenu(top.text);
        FillMenu(frame, menu, top.items);
        frame->TrackMenu(menu);
    }
}

// Builds a new menu at each call from the index-th pop-up of the menu. The parent owns it; with a
// null parent, or to free it before the parent goes, the caller has to delete it.
QMenu* LoadPopupMenu(CFrameWnd* frame, UINT menuId, int index, QWidget* parent)
{
    const std::vector<MenuEntry>& menu = GetMenuResource(menuId);
    // This also catches an unknown menuId, whose menu is empty, so that even index 0 is out of
    // range. The context menus hold one pop-up each, so 0 is their only valid index.
    if (index < 0 || index >= int(menu.size()))
        return nullptr;
    auto* popup = new QMenu(parent);
    for (const MenuEntry& e : menu[index].items) {
        // Unlike FillMenu this goes one level deep: a pop-up inside the chosen one gets no item.
        // The context menus have none, but the main menu's view, data and object menus do.
        if (e.IsSeparator()) {
            popup->addSeparator();
        } else if (!e.IsPopup()) {
            // The context menu's own texts, on actions of its own that run the
            // same commands (its texts differ from the main menu's in places).
            auto* a = new QAction(e.text, popup);
            // The id goes along as data and, in decimal, as the object name, so the command can be
            // told from the action. No shortcut is set: in the same window a second action with
            // the same keys would make them ambiguous, and Qt would then trigger neither.
            a->setData(e.id);
            a->setObjectName(QString::number(e.id));
            // The frame is the connection's context object, so the connection ends with the frame
            // and a later trigger can't reach a destroyed one. The id is copied into the lambda,
            // which leaves it independent of the loop's entry.
            QObject::connect(a, &QAction::triggered, frame, [frame, id = e.id] { frame->SendCommand(id); });
            popup->addAction(a);
        }
    }
    // Tracked once filled, as in FillMenu.
    frame->TrackMenu(popup);
    return popup;
}

// The key bindings of the main window. Every hint shown in the main menu has its row here; F1 and
// Shift+F1 are bound to commands that the menu doesn't list.
const std::vector<Accelerator>& GetAccelerators()
{
    // Keep one row per id and per key sequence. Setting a shortcut replaces the action's earlier
    // one, so of two rows with the same id the last would win, while two ids with the same keys
    // would be ambiguous to Qt.
    static const std::vector<Accelerator> table = {
        {ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {ID_FILE_OPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {ID_FILE_SAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {ID_FILE_PRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {ID_EDIT_REDO, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)},
        {ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_CLEAR, QKeySequence(Qt::Key_Delete)},
        {ID_EDIT_SELECT_ALL, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {ID_EDIT_COPY_TEXT, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_C)},
        {ID_EDIT_PASTE_TEXT, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V)},
        {ID_EDIT_CLEAR_TEXT, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {ID_EDIT_FIND, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {ID_EDIT_REPLACE, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {ID_OBJECT_PROPERTIES, QKeySequence(Qt::ALT | Qt::Key_Return)},
        {ID_HELP, QKeySequence(Qt::Key_F1)},
        {ID_CONTEXT_HELP, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
    };
    return table;
}

// Binds the keys to the frame's shared actions, the ones FillMenu puts in the menus, so a key and
// a menu item trigger the same action and are enabled or disabled together.
void InstallAccelerators(CFrameWnd* frame)
{
    for (const Accelerator& acc : GetAccelerators()) {
        // No text is passed here, as the accelerator table has none; the main menu supplies it in
        // FillMenu.
        QAction* a = frame->CommandAction(acc.id);
        a->setShortcut(acc.keys);
        // The keys work while the window holding the action is active, whichever of its child
        // widgets has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
        // Also when no menu or toolbar shows the action.
        frame->addAction(a);
    }
}

// The status-bar text. ID_TEXT_BOLD has an entry in the table and gets the part before the line
// break; ID_FILE_OPEN has none and gets its menu label, "開く". An id found in neither place gives
// an empty string.
QString GetCommandPrompt(UINT id)
{
    const auto& prompts = Prompts();
    // The table goes before the menu, so for ids that are in both, such as ID_TOOL_BARCODE, the
    // full sentence is used and not the menu label.
    if (auto it = prompts.find(id); it != prompts.end())
        return it->second.section(QLatin1Char('\n'), 0, 0);
    return PlainMenuText(GetCommandMenuText(id));
}

// Works as GetCommandPrompt does but takes the part after the line break: "太字" for ID_TEXT_BOLD. A
// command without an entry has the same text for both.
QString GetCommandToolTip(UINT id)
{
    const auto& prompts = Prompts();
    if (auto it = prompts.find(id); it != prompts.end())
        return it->second.section(QLatin1Char('\n'), 1, 1);
    return PlainMenuText(GetCommandMenuText(id));
}

// The id's distance from ID_COLOR_PALETTE_BLACK is the index into the palette: that id + 9 gives
// RGB(255, 0, 0). ID_COLOR_WINDOWTEXT, and any id outside the palette, gives the colour the caller
// passed in.
COLORREF GetColorCommandColor(UINT id, COLORREF windowText)
{
    // From ID_COLOR_PALETTE_BLACK on, in menu order.
    static const COLORREF palette[] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),
        RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0),
        RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255),
        RGB(255, 255, 255)};
    // Ties the table to the id range: the ids must run without gaps up to ID_COLOR_WINDOWTEXT, and
    // a colour added on one side only stops the build. The order isn't checked and has to be kept
    // by hand.
    static_assert(std::size(palette) == ID_COLOR_WINDOWTEXT - ID_COLOR_PALETTE_BLACK);
    // Both ends are tested before the subtraction: the ids are unsigned, so one below the first
    // would wrap round to a huge index.
    if (id < ID_COLOR_PALETTE_BLACK || id >= ID_COLOR_WINDOWTEXT)
        return windowText;
    return palette[id - ID_COLOR_PALETTE_BLACK];
}

// The command ids of a toolbar from first to last. Entries of 0 are not commands and may come
// first, last or several in a row, so a caller has to test for 0 before it looks up a text:
// GetCommandToolTip(0) would end up with the title of the first pop-up.
const std::vector<UINT>& GetToolbarButtons(UINT barId)
{
    static const std::map<UINT, std::vector<UINT>> bars = {
        {IDW_TOOLBAR_MAIN, {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_PRINT_POSITION,
                            ID_PRINT_BACKGROUND, ID_PRINT_PREVIEW, ID_FILE_PRINT, 0, ID_TOGGLE_RULERS,
                            ID_SHOW_GRID, 0, ID_LAYOUT_WINDOW, ID_BOTH_WINDOWS, ID_TABLE_WINDOW}},
        {IDW_TOOLBAR_EDIT, {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                            ID_EDIT_CLEAR, 0, ID_EDIT_FIND, ID_EDIT_REPLACE}},
        {IDW_TOOLBAR_IMAGE, {ID_SCAN_IMAGE, 0, ID_LOAD_BACKGROUND, ID_SAVE_BACKGROUND, 0, 0, 0,
                             ID_ZOOM_IN_TOOL, ID_ZOOM_OUT_TOOL, ID_ZOOM_ACTUAL, ID_ZOOM_FIT, 0, ID_DESKEW,
                             ID_ROTATE_LEFT, ID_ROTATE_180, ID_ROTATE_RIGHT}},
        {IDW_TOOLBAR_DATA, {ID_NEW_TABLE_DATA, ID_LOAD_TABLE_DATA, ID_SAVE_TABLE_DATA, 0, ID_AUTOFIT_CELLS,
                            ID_CELL_SIZE, 0, 0}},
        {IDW_TOOLBAR_OBJECT, {ID_AUTO_RECOGNIZE, ID_TOOL_TABLE_RANGE, ID_TOOL_SELECT, ID_TOOL_GUIDE,
                              ID_TOOL_TEXT, ID_TOOL_BULK_TEXT, ID_SHOW_FIELD_INFO, ID_TOOL_SHAPE,
                              ID_TOOL_IMAGE, ID_CREATE_TABLE_OBJECT, ID_OBJECT_PROPERTIES, 0,
                              ID_TRANSPARENT_ALL, ID_TRANSPARENT_SELECTED, ID_FIX_ALL, ID_FIX_SELECTED, 0,
                              ID_BRING_TO_FRONT, ID_SEND_TO_BACK}},
        {IDW_TOOLBAR_ALIGN, {ID_ALIGN_TOP, ID_ALIGN_BOTTOM, ID_ALIGN_LEFT, ID_ALIGN_RIGHT, 0, ID_CENTER_VERT,
                             ID_CENTER_HORZ, ID_DISTRIBUTE_VERT, ID_DISTRIBUTE_HORZ, 0, ID_SAME_WIDTH,
                             ID_SAME_HEIGHT, ID_SAME_SIZE, 0, ID_SHAPE_ROTATE_LEFT, ID_SHAPE_ROTATE_180,
                             ID_SHAPE_ROTATE_RIGHT}},
        {IDW_TOOLBAR_FONT, {0, 0, 0, 0, ID_FONT_SIZE_DOWN, ID_FONT_SIZE_UP, ID_FONT_SIZE_AUTO, ID_TEXT_BOLD,
                            ID_TEXT_ITALIC, ID_TEXT_UNDERLINE, ID_COLOR_BUTTON, 0}},
    };
    // An unknown bar gets this empty list. It is static, like the map, so the reference returned
    // is valid in either case.
    static const std::vector<UINT> none;
    auto it = bars.find(barId);
    return it == bars.end() ? none : it->second;
}
