#pragma once
// Command, bar, menu and control ids of the program. The numbers are part of
// the program's outside behaviour: bar ids key the saved bar state, command
// ids travel in menus, toolbars, accelerators and posted commands.
#include "platform/wintypes.h"

// ---- Menus and resources
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_CONTEXT_OBJECT = 151;  // the layout view's context menu
constexpr UINT IDR_CONTEXT_TABLE_ROW = 168;   // the table view's row header
constexpr UINT IDR_CONTEXT_TABLE_COL = 171;   // the table view's column header
constexpr UINT IDR_CONTEXT_TABLE_CELL = 210;  // the table view's data cells
constexpr UINT IDB_SPLASH = 208;

// ---- Bars (ids are also the keys of the saved bar state)
constexpr UINT IDW_TOOLBAR_MAIN = 128;
constexpr UINT IDW_TOOLBAR_EDIT = 297;
constexpr UINT IDW_TOOLBAR_IMAGE = 138;
constexpr UINT IDW_TOOLBAR_DATA = 133;
constexpr UINT IDW_TOOLBAR_OBJECT = 105;
constexpr UINT IDW_TOOLBAR_ALIGN = 255;
constexpr UINT IDW_TOOLBAR_FONT = 32778;
constexpr UINT IDW_STATUS_BAR = 59393;
constexpr UINT IDW_RULER_VERT = 1065;
constexpr UINT IDW_RULER_HORZ = 103;
// The splitter of the layout and table views, a window but no bar.
constexpr UINT IDW_PANE_FIRST = 59648;

// ---- Status-bar indicators
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_IMAGESIZE = 61456;
constexpr UINT ID_INDICATOR_DPI = 61447;
constexpr UINT ID_INDICATOR_DATASIZE = 61448;
constexpr UINT ID_INDICATOR_KANA = 59142;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;

// ---- Framework commands
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_FILE4 = 57619;
constexpr UINT ID_FILE_MRU_FILE16 = 57631;
constexpr UINT ID_EDIT_CLEAR = 57632;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_FIND = 57636;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_REPLACE = 57641;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_INDEX = 57666;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_CONTEXT_HELP = 57669;
constexpr UINT ID_HELP = 57670;
constexpr UINT ID_DEFAULT_HELP = 57671;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// ---- Frame: window layouts and bar toggles
constexpr UINT ID_INIT_BARS = 32770;
constexpr UINT ID_LAYOUT_WINDOW = 32771;
constexpr UINT ID_TABLE_WINDOW = 32772;
constexpr UINT ID_BOTH_WINDOWS = 32773;
constexpr UINT ID_SPLIT_WINDOW = 33052;
constexpr UINT ID_VIEW_EDITBAR = 33086;
constexpr UINT ID_VIEW_IMAGEBAR = 32803;
constexpr UINT ID_VIEW_DATABAR = 32804;
constexpr UINT ID_VIEW_OBJECTBAR = 32965;
constexpr UINT ID_VIEW_ALIGNBAR = 33058;
constexpr UINT ID_VIEW_FONTBAR = 32960;
constexpr UINT ID_COLOR_BUTTON = 59399;

// ---- Font bar
constexpr UINT ID_FONT_SIZE_DOWN = 59395;
constexpr UINT ID_FONT_SIZE_UP = 59394;
constexpr UINT ID_FONT_SIZE_AUTO = 59396;
constexpr UINT ID_TEXT_BOLD = 59397;
constexpr UINT ID_TEXT_ITALIC = 59398;
constexpr UINT ID_TEXT_UNDERLINE = 59400;
constexpr UINT ID_FONT_NAME = 59406;
constexpr UINT ID_FONT_SIZE = 59407;

// ---- Background image
constexpr UINT ID_ZOOM_IN_TOOL = 118;
constexpr UINT ID_ZOOM_OUT_TOOL = 119;
constexpr UINT ID_ZOOM_ACTUAL = 32860;
constexpr UINT ID_ZOOM_FIT = 32968;
constexpr UINT ID_FIT_HEIGHT = 32863;
constexpr UINT ID_SCAN_IMAGE = 32781;
constexpr UINT ID_SELECT_SOURCE = 32913;
constexpr UINT ID_LOAD_BACKGROUND = 32984;
constexpr UINT ID_SAVE_BACKGROUND = 32985;
constexpr UINT ID_DESKEW = 32787;
constexpr UINT ID_RESET_DESKEW = 32988;
constexpr UINT ID_IMAGE_DPI = 33039;
constexpr UINT ID_ROTATE_LEFT = 32917;
constexpr UINT ID_ROTATE_180 = 32918;
constexpr UINT ID_ROTATE_RIGHT = 32919;
constexpr UINT ID_PRINT_BACKGROUND = 32956;
constexpr UINT ID_AUTO_RECOGNIZE = 32951;

// ---- Table data
constexpr UINT ID_NEW_TABLE_DATA = 32777;
constexpr UINT ID_LOAD_TABLE_DATA = 32981;
constexpr UINT ID_SAVE_TABLE_DATA = 32986;
constexpr UINT ID_CLEAR_TABLE_DATA = 33003;
constexpr UINT ID_AUTOFIT_CELLS = 32776;
constexpr UINT ID_CELL_SIZE = 32778;
constexpr UINT ID_TABLE_ZOOM_IN = 32779;
constexpr UINT ID_TABLE_ZOOM_OUT = 32780;
constexpr UINT ID_ITEM_NAME_ROW = 32975;
constexpr UINT ID_TABLE_PRINT = 33042;
constexpr UINT ID_TABLE_PRINT_PREVIEW = 33041;
constexpr UINT ID_TABLE_PRINT_SETUP = 33040;
constexpr UINT ID_PRINT_TABLE_AS_SHOWN = 33054;
constexpr UINT ID_ENTER_DOWN = 32971;
constexpr UINT ID_ENTER_RIGHT = 32972;
constexpr UINT ID_ENTER_UP = 32973;
constexpr UINT ID_ENTER_LEFT = 32974;

// ---- Table view
constexpr UINT ID_TABLE_COPY = 32902;
constexpr UINT ID_TABLE_PASTE = 32903;
constexpr UINT ID_TABLE_CLEAR = 32904;
constexpr UINT ID_TABLE_CUT = 32905;
constexpr UINT ID_TABLE_UNDO = 32911;
constexpr UINT ID_TABLE_REDO = 32912;
constexpr UINT ID_ADD_ROW = 32833;
constexpr UINT ID_INSERT_ROW = 32841;
constexpr UINT ID_DELETE_ROWS = 32843;
constexpr UINT ID_ADD_COLUMN = 32846;
constexpr UINT ID_INSERT_COLUMN = 32847;
constexpr UINT ID_DELETE_COLUMNS = 32848;
// The table toolbar's zoom combo.
constexpr UINT IDC_TABLE_ZOOM = 121;
constexpr UINT IDC_IMAGE_ZOOM = 116;

// ---- Printing and calibration
constexpr UINT ID_PRINT_POSITION = 32800;
constexpr UINT ID_AUTO_PRINT_POSITION = 32954;
constexpr UINT ID_PRINT_PREVIEW = 32895;
constexpr UINT ID_PRINT_TO_IMAGE = 32983;

// ---- Edit
constexpr UINT ID_EDIT_SELECT_ALL = 32875;
constexpr UINT ID_EDIT_COPY_TEXT = 33002;
constexpr UINT ID_EDIT_PASTE_TEXT = 33004;
constexpr UINT ID_EDIT_CLEAR_TEXT = 33000;
constexpr UINT ID_DELETE_OUTSIDE = 33074;
constexpr UINT ID_FIX_WORDS = 33044;

// ---- Objects and tools
constexpr UINT ID_TOOL_SELECT = 32789;
constexpr UINT ID_TOOL_GUIDE = 33067;
constexpr UINT ID_TOOL_BULK_TEXT = 33075;
constexpr UINT ID_TOOL_TEXT = 32788;
constexpr UINT ID_TOOL_IMAGE = 32958;
constexpr UINT ID_TOOL_SHAPE = 32949;
constexpr UINT ID_TOOL_TABLE_RANGE = 32979;
constexpr UINT ID_TOOL_BARCODE = 32998;
constexpr UINT ID_CREATE_TABLE_OBJECT = 33055;
constexpr UINT ID_SHOW_FIELD_INFO = 32801;
constexpr UINT ID_OBJECT_PROPERTIES = 33009;
constexpr UINT ID_DIRECT_EDIT = 106;
constexpr UINT ID_TEXT_DBLCLICK_EDIT = 33059;
constexpr UINT ID_TEXT_DBLCLICK_SHEET = 33060;

// ---- In-place text editor
constexpr UINT ID_DIRECT_EDIT_WND = 107;
constexpr UINT ID_EDITWND_UNDO = 108;
constexpr UINT ID_EDITWND_REDO = 109;
constexpr UINT ID_EDITWND_CUT = 110;
constexpr UINT ID_EDITWND_PASTE = 111;
constexpr UINT ID_EDITWND_COPY = 112;
constexpr UINT ID_EDITWND_DELETE = 113;
constexpr UINT ID_EDITWND_SELECT_ALL = 114;
constexpr UINT IDR_EDITWND_MENU = 284;
constexpr UINT ID_OBJECT_GENERAL_PROPERTIES = 33092;
constexpr UINT ID_ATTRIBUTE_DEFAULTS = 33057;
constexpr UINT ID_SELECT_TEXT_OBJECTS = 33070;
constexpr UINT ID_SELECT_SHAPE_OBJECTS = 33071;
constexpr UINT ID_SELECT_IMAGE_OBJECTS = 33072;
constexpr UINT ID_SELECT_BARCODE_OBJECTS = 33073;
constexpr UINT ID_BRING_TO_FRONT = 32790;
constexpr UINT ID_SEND_TO_BACK = 32791;
constexpr UINT ID_ALIGN_TOP = 32794;
constexpr UINT ID_ALIGN_BOTTOM = 32795;
constexpr UINT ID_ALIGN_LEFT = 32796;
constexpr UINT ID_ALIGN_RIGHT = 32797;
constexpr UINT ID_SAME_SIZE = 32987;
constexpr UINT ID_SAME_WIDTH = 32935;
constexpr UINT ID_SAME_HEIGHT = 32934;
constexpr UINT ID_CENTER_VERT = 32994;
constexpr UINT ID_CENTER_HORZ = 32995;
constexpr UINT ID_DISTRIBUTE_VERT = 32996;
constexpr UINT ID_DISTRIBUTE_HORZ = 32997;
constexpr UINT ID_SHAPE_ROTATE_180 = 32993;
constexpr UINT ID_SHAPE_ROTATE_RIGHT = 32992;
constexpr UINT ID_SHAPE_ROTATE_LEFT = 32991;
constexpr UINT ID_FIX_ALL = 32940;
constexpr UINT ID_TRANSPARENT_ALL = 32946;
constexpr UINT ID_TRANSPARENT_SELECTED = 32926;
constexpr UINT ID_FIX_SELECTED = 32936;

// ---- Grid, guides, rulers, units
constexpr UINT ID_TOGGLE_RULERS = 32989;
constexpr UINT ID_SHOW_GRID = 32980;
constexpr UINT ID_GRID_SETTINGS = 32990;
constexpr UINT ID_SNAP_TO_GRID = 33046;
constexpr UINT ID_SNAP_CORNER_TL = 33047;
constexpr UINT ID_SNAP_CORNER_TR = 33048;
constexpr UINT ID_SNAP_CORNER_BL = 33049;
constexpr UINT ID_SNAP_CORNER_BR = 33050;
constexpr UINT ID_NEW_GUIDE = 33061;
constexpr UINT ID_SHOW_GUIDES = 33062;
constexpr UINT ID_DELETE_ALL_GUIDES = 33063;
constexpr UINT ID_LOCK_GUIDES = 33064;
constexpr UINT ID_SNAP_TO_GUIDE = 33065;
constexpr UINT ID_UNIT_SETTINGS = 33037;

// ---- Colour menu
constexpr UINT ID_COLOR_FIRST = 32878;
// The unlabelled first item of the colour menu (palette black).
constexpr UINT ID_COLOR_PALETTE_BLACK = 32877;
// The first of the bright colours (red, green, yellow, blue, magenta, cyan,
// white), which the "other colours" item shows in strips.
constexpr UINT ID_COLOR_RED = 32886;
constexpr UINT ID_COLOR_WINDOWTEXT = 32893;
constexpr UINT ID_COLOR_OTHER = 32894;

// ---- The program's own cursors (drawn in resources/cursors.cpp)
constexpr UINT IDC_ROTATE = 161;          // a shape's rotation handle
constexpr UINT IDC_LINE_POINT = 208;      // a line's end point
constexpr UINT IDC_ROUND_CORNER = 232;    // a rectangle's corner rounding
constexpr UINT IDC_COLUMN_DRAG = 234;     // a table column dragged
constexpr UINT IDC_PICK_COLOR = 235;      // the transparent colour picked
constexpr UINT IDC_GUIDE = 286;           // the guide tool
constexpr UINT IDC_SPLIT_ROW = 287;       // a horizontal line moved up or down
constexpr UINT IDC_SPLIT_COLUMN = 288;    // a vertical line moved left or right
constexpr UINT IDC_VERTICAL_IBEAM = 290;  // text written from top to bottom
constexpr UINT IDC_ZOOM_OUT = 303;
constexpr UINT IDC_ZOOM_IN = 304;
constexpr UINT IDC_ZOOM_LIMIT = 310;

// ---- Dialog controls
constexpr UINT IDC_SHEET_LIST = 1162;     // the worksheets of a workbook

// ---- Strings of the string table
constexpr UINT IDS_APP_TITLE = 57344;
constexpr UINT IDS_IDLE_PROMPT = 57345;
constexpr UINT IDS_ASK_SAVE = 61451;
constexpr UINT IDS_ASK_QUIT = 61454;
constexpr UINT IDS_SAVE_FAILED = 61667;
constexpr UINT IDS_LOAD_FAILED = 61668;
constexpr UINT IDS_TOO_MANY_OBJECTS = 62044;
constexpr UINT IDS_NO_PRINTER = 62045;
constexpr UINT IDS_SAVE_LOSSY_TEXT = 62901;
// A save whose folder lets no new file be made in it ("%s" the folder): the
// document's, then the table data's.
constexpr UINT IDS_SAVE_FOLDER_REFUSED = 62930;
constexpr UINT IDS_TABLE_SAVE_FOLDER_REFUSED = 62931;
constexpr UINT IDS_SAVE_OBJECT_REFUSED = 62935;
constexpr UINT IDS_GUIDE_DELETE_ITEM = 62041;
constexpr UINT IDS_KIND_NOT_FOUND = 62048;
constexpr UINT IDS_KIND_NOT_IN_SELECTION = 62049;
constexpr UINT IDS_ASK_DELETE_OUTSIDE = 62053;
constexpr UINT IDS_CLIPBOARD_UNREADABLE = 62910;
// Loaded or pasted table data: texts longer than a cell holds were cut (told
// once a load or paste).
constexpr UINT IDS_TABLE_CELLS_CUT = 62911;
// A path named from outside that is there but is no regular file (a pipe, a
// device, a folder): refused before it is opened ("%s" the path).
constexpr UINT IDS_NOT_A_FILE = 62920;
// A file that needs the scratch folder found no room there ("%s" the folder).
constexpr UINT IDS_TEMP_FULL = 62922;
// A CSV file read otherwise than it was meant, told once a load: UTF-16
// without a mark told by its bytes; a quoted field open at the end ("%d" the
// line where it began); bytes that are no character ("%d" how many, "%d"
// the first line).
constexpr UINT IDS_CSV_UNMARKED_UTF16 = 62940;
constexpr UINT IDS_CSV_QUOTE_OPEN = 62941;
constexpr UINT IDS_CSV_UNDECODABLE = 62942;
// The settings file is there but is no regular file: the defaults are used
// for this run ("%s" the file).
constexpr UINT IDS_SETTINGS_NOT_A_FILE = 62932;
// The background's dialogs: the picture too large for the skew correction's
// copy; an angle out of its range; the PDF page's resolution and page
// number out of theirs ("%d" the page count).
constexpr UINT IDS_DESKEW_TOO_LARGE = 62950;
constexpr UINT IDS_DESKEW_ANGLE_RANGE = 62951;
constexpr UINT IDS_PDF_DPI_RANGE = 62952;
constexpr UINT IDS_PDF_PAGE_RANGE = 62953;
// A print dialog's page list that names no page of the document ("%d" the
// page count).
constexpr UINT IDS_PRINT_PAGE_RANGE = 62982;
// The recognition library missing ("%1" the command); a recognition that
// failed ("%1" the command, "%2" why) and its reasons.
constexpr UINT IDS_RECOG_MISSING = 62954;
constexpr UINT IDS_RECOG_FAILED = 62955;
constexpr UINT IDS_RECOG_BAD_PICTURE = 62956;
constexpr UINT IDS_RECOG_NO_MEMORY = 62957;
constexpr UINT IDS_RECOG_NOT_EXAMINED = 62958;
constexpr UINT IDS_ASK_AUTO_TABLE = 62959;
// A document already open elsewhere; the help file missing or not opened
// ("%1" its name).
constexpr UINT IDS_ALREADY_OPEN = 62960;
constexpr UINT IDS_HELP_MISSING = 62961;
constexpr UINT IDS_HELP_UNOPENED = 62962;
// An earlier edition's document whose picture or table data file is gone.
constexpr UINT IDS_EARLIER_IMAGE_MISSING = 62963;
constexpr UINT IDS_EARLIER_TABLE_MISSING = 62964;
// A table data file that could not be opened, by the reason; a table too
// large; a table data file not read.
constexpr UINT IDS_FILE_ACCESS_DENIED = 62965;
constexpr UINT IDS_FILE_NOT_FOUND = 62966;
constexpr UINT IDS_FILE_BAD_HANDLE = 62967;
constexpr UINT IDS_FILE_IN_USE = 62968;
constexpr UINT IDS_TABLE_TOO_LARGE = 62969;
constexpr UINT IDS_TABLE_UNREADABLE = 62970;
// The picture dialog's PDF status: not readable, converting, protected.
constexpr UINT IDS_PDF_UNREADABLE = 62971;
constexpr UINT IDS_PDF_CONVERTING = 62972;
constexpr UINT IDS_PDF_PROTECTED = 62973;
// Text objects made in bulk: placing them; more than the document holds.
constexpr UINT IDS_BULKTEXT_PLACE_PROMPT = 62974;
constexpr UINT IDS_BULKTEXT_TOO_MANY = 62975;
// The scanner dialog's status: reading; the area wrong; no paper; a failure
// ("%1" the scanner's reason).
constexpr UINT IDS_SCAN_READING = 62976;
constexpr UINT IDS_SCAN_BAD_AREA = 62977;
constexpr UINT IDS_SCAN_NO_PAPER = 62978;
constexpr UINT IDS_SCAN_READ_FAILED = 62979;
// Attribute sheets: captions, then the pages' messages.
constexpr UINT IDS_SHEET_GENERAL = 62024;
constexpr UINT IDS_SHEET_TEXT = 62025;
constexpr UINT IDS_SHEET_IMAGE = 62026;
constexpr UINT IDS_SHEET_SHAPE = 62027;
constexpr UINT IDS_SHEET_BARCODE = 62028;
constexpr UINT IDS_SHEET_RANGE = 62029;
constexpr UINT IDS_SHEET_BULKTEXT = 62034;
constexpr UINT IDS_SHEET_TABLE = 62039;
constexpr UINT IDS_NO_ASPECT = 62042;
constexpr UINT IDS_FIELDNO_USED = 62052;
constexpr UINT IDS_SIZE_NEGATIVE = 62902;
constexpr UINT IDS_BARCODE_INVALID = 62060;
constexpr UINT IDS_BOOK_NO_COLUMN = 62072;
constexpr UINT IDS_BOOK_NO_ROW = 62074;
constexpr UINT IDS_FONT_SIZE_RANGE = 61450;   // also the font bar's
constexpr UINT IDS_TEXT_TOO_LONG = 62903;
// The document's files, its background and its table data.
constexpr UINT IDS_OLD_VERSION = 62043;
constexpr UINT IDS_LITE_EDITION = 62078;
constexpr UINT IDS_CANNOT_LOAD = 61672;
constexpr UINT IDS_CANNOT_SAVE_IMAGE = 61670;
constexpr UINT IDS_DPI_FAILED = 62068;
constexpr UINT IDS_TABLE_OBJECT_DELETED = 62071;
constexpr UINT IDS_CLEAR_TABLE = 62020;
constexpr UINT IDS_TABLE_SAVE_FAILED = 61669;
constexpr UINT IDS_FITTED_TO_IMAGE = 62038;
constexpr UINT IDS_SCAN_FAILED = 32806;
// The scanner sent a picture of another size than it announced (the scan
// dialog's status).
constexpr UINT IDS_SCAN_FRAME_MISMATCH = 62923;
// The frame's bars and dialogs.
constexpr UINT IDS_BAD_NUMBER = 61449;
constexpr UINT IDS_IMAGE_ZOOM_RANGE = 62058;
constexpr UINT IDS_SEARCH_AGAIN = 62021;
constexpr UINT IDS_BAD_RANGE = 62065;
// Printing.
constexpr UINT IDS_NO_PRINTER_FOR_IMAGE = 62077;
constexpr UINT IDS_PRINT_IMAGE_FAILED = 62019;
// The table: its limits, files, clipboard, view and printing.
constexpr UINT IDS_TABLE_TOO_MANY_ROWS = 61691;
constexpr UINT IDS_TABLE_TOO_MANY_COLS = 61692;
constexpr UINT IDS_PASTE_TOO_MANY_ROWS = 61693;
constexpr UINT IDS_PASTE_TOO_MANY_COLS = 61694;
constexpr UINT IDS_TABLE_LOSS_WARNING = 62035;
// A ".ovt" file whose version no edition wrote ("%s" the path).
constexpr UINT IDS_NOT_OVT_FILE = 62921;
constexpr UINT IDS_XLS_TOO_MANY_COLUMNS = 62900;
constexpr UINT IDS_FIT_REFUSED = 62040;
constexpr UINT IDS_ZOOM_RANGE = 62059;
constexpr UINT IDS_MARGINS_TOO_LARGE = 62079;
constexpr UINT IDS_TABLE_PRINT_ABORT = 62980;
// The printer line of a print setup while the PDF file output is the
// printer: the name Qt's print dialog gives that output.
constexpr UINT IDS_PDF_OUTPUT_PRINTER = 62981;
constexpr UINT IDS_COLUMN_RANGE = 62061;
constexpr UINT IDS_ROW_RANGE = 62062;
constexpr UINT IDS_COLUMN_TWICE = 62063;
constexpr UINT IDS_ROW_TWICE = 62064;
// The undo menu's texts with nothing to undo or redo; the width maps.
constexpr UINT IDS_NO_UNDO = 61677;
constexpr UINT IDS_NO_REDO = 61690;
constexpr UINT IDS_HTOF_MAP_MISSING = 62031;
constexpr UINT IDS_FTOH_MAP_MISSING = 62032;
