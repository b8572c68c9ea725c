// The toolbar pictures, drawn here: a few figures (alignment, rotation,
// zoom, bold, italic, underline, colour) and, for the other buttons, a framed
// letter in the colour of the button's toolbar.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>
#include <map>
#include "resources/menus.h"
#include "resources/resource.h"

namespace {

struct Glyph {
    const char* label;
    QRgb color;
};

constexpr QRgb kFile = 0xff1f4e9c, kEdit = 0xff6a3d9a, kImage = 0xff2e7d32, kData = 0xffb35806,
               kObject = 0xff00838f, kView = 0xff455a64;

const std::map<UINT, Glyph>& Glyphs()
{
    static const std::map<UINT, Glyph> g = {
        {ID_FILE_NEW, {"新", kFile}}, {ID_FILE_OPEN, {"開", kFile}}, {ID_FILE_SAVE, {"保", kFile}},
        {ID_PRINT_POSITION, {"位", kFile}}, {ID_PRINT_BACKGROUND, {"背", kImage}}, {ID_PRINT_PREVIEW, {"覧", kFile}},
        {ID_FILE_PRINT, {"印", kFile}}, {ID_TOGGLE_RULERS, {"定", kView}}, {ID_SHOW_GRID, {"#", kView}},
        {ID_LAYOUT_WINDOW, {"画", kView}}, {ID_BOTH_WINDOWS, {"両", kView}}, {ID_TABLE_WINDOW, {"表", kView}},
        {ID_EDIT_UNDO, {"戻", kEdit}}, {ID_EDIT_REDO, {"進", kEdit}}, {ID_EDIT_CUT, {"切", kEdit}},
        {ID_EDIT_COPY, {"写", kEdit}}, {ID_EDIT_PASTE, {"貼", kEdit}}, {ID_EDIT_CLEAR, {"削", kEdit}},
        {ID_EDIT_FIND, {"検", kEdit}}, {ID_EDIT_REPLACE, {"置", kEdit}},
        {ID_SCAN_IMAGE, {"ス", kImage}}, {ID_LOAD_BACKGROUND, {"読", kImage}}, {ID_SAVE_BACKGROUND, {"存", kImage}},
        {ID_ZOOM_ACTUAL, {"1", kImage}}, {ID_ZOOM_FIT, {"全", kImage}}, {ID_DESKEW, {"傾", kImage}},
        {ID_NEW_TABLE_DATA, {"新", kData}}, {ID_LOAD_TABLE_DATA, {"読", kData}}, {ID_SAVE_TABLE_DATA, {"存", kData}},
        {ID_AUTOFIT_CELLS, {"自", kData}}, {ID_CELL_SIZE, {"手", kData}},
        {ID_AUTO_RECOGNIZE, {"認", kObject}}, {ID_TOOL_TABLE_RANGE, {"範", kObject}}, {ID_TOOL_SELECT, {"選", kObject}},
        {ID_TOOL_GUIDE, {"ガ", kObject}}, {ID_TOOL_TEXT, {"A", kObject}}, {ID_TOOL_BULK_TEXT, {"括", kObject}},
        {ID_SHOW_FIELD_INFO, {"n", kObject}}, {ID_TOOL_SHAPE, {"□", kObject}}, {ID_TOOL_IMAGE, {"絵", kObject}},
        {ID_CREATE_TABLE_OBJECT, {"表", kObject}}, {ID_OBJECT_PROPERTIES, {"属", kObject}},
        {ID_TRANSPARENT_ALL, {"透", kObject}}, {ID_TRANSPARENT_SELECTED, {"透", kEdit}}, {ID_FIX_ALL, {"固", kObject}},
        {ID_FIX_SELECTED, {"固", kEdit}}, {ID_BRING_TO_FRONT, {"前", kObject}}, {ID_SEND_TO_BACK, {"後", kObject}},
        {ID_FONT_SIZE_DOWN, {"小", kEdit}}, {ID_FONT_SIZE_UP, {"大", kEdit}}, {ID_FONT_SIZE_AUTO, {"自", kEdit}},
    };
    return g;
}

QFont GlyphFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void DrawFramedLetter(QPainter& p, const Glyph& g)
{
    const QColor c = QColor::fromRgba(g.color);
    p.setPen(QPen(c, 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 2, 2);
    p.setPen(c);
    p.setFont(GlyphFont(12, true));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(g.label));
}

// Alignment figures: two boxes and the line they are aligned to.
void DrawAlign(QPainter& p, UINT id)
{
    const QColor box(0, 131, 143), line(200, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(box);
    auto line2 = [&](int x1, int y1, int x2, int y2) {
        p.setPen(QPen(line, 1));
        p.drawLine(x1, y1, x2, y2);
        p.setPen(Qt::NoPen);
    };
    switch (id) {
    case ID_ALIGN_TOP: p.drawRect(2, 2, 5, 10); p.drawRect(9, 2, 5, 6); line2(0, 1, 15, 1); break;
    case ID_ALIGN_BOTTOM: p.drawRect(2, 4, 5, 10); p.drawRect(9, 8, 5, 6); line2(0, 14, 15, 14); break;
    case ID_ALIGN_LEFT: p.drawRect(2, 2, 10, 5); p.drawRect(2, 9, 6, 5); line2(1, 0, 1, 15); break;
    case ID_ALIGN_RIGHT: p.drawRect(4, 2, 10, 5); p.drawRect(8, 9, 6, 5); line2(14, 0, 14, 15); break;
    case ID_CENTER_VERT: p.drawRect(2, 3, 5, 10); p.drawRect(9, 5, 5, 6); line2(0, 8, 15, 8); break;
    case ID_CENTER_HORZ: p.drawRect(3, 2, 10, 5); p.drawRect(5, 9, 6, 5); line2(8, 0, 8, 15); break;
    case ID_DISTRIBUTE_VERT: p.drawRect(4, 1, 8, 3); p.drawRect(4, 6, 8, 3); p.drawRect(4, 11, 8, 3); break;
    case ID_DISTRIBUTE_HORZ: p.drawRect(1, 4, 3, 8); p.drawRect(6, 4, 3, 8); p.drawRect(11, 4, 3, 8); break;
    case ID_SAME_WIDTH: p.drawRect(2, 2, 12, 4); p.drawRect(2, 9, 12, 5); break;
    case ID_SAME_HEIGHT: p.drawRect(2, 2, 4, 12); p.drawRect(9, 2, 5, 12); break;
    case ID_SAME_SIZE: p.drawRect(1, 1, 6, 6); p.drawRect(9, 9, 6, 6); break;
    }
}

// A turning arrow with the angle written in it.
void DrawRotate(QPainter& p, int degrees, const QColor& c)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(2, 2, 12, 12), 90);
    arc.arcTo(QRectF(2, 2, 12, 12), 90, degrees > 0 ? -270 : 270);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF tip = arc.currentPosition();
    p.drawEllipse(tip, 2, 2);
    p.setPen(c);
    p.setFont(GlyphFont(7));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, degrees == 180 ? QStringLiteral("180") : QStringLiteral("90"));
}

void DrawZoom(QPainter& p, bool in)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(46, 125, 50), 1.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (in)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

void DrawStyleLetter(QPainter& p, const char* letter, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(letter));
}

} // namespace

namespace {

// The standard commands take the desktop's icons by their freedesktop names.
const char* ThemeIconName(UINT id)
{
    switch (id) {
    case ID_FILE_NEW: return "document-new";
    case ID_FILE_OPEN: return "document-open";
    case ID_FILE_SAVE: return "document-save";
    case ID_FILE_PRINT: return "document-print";
    case ID_PRINT_PREVIEW: return "document-print-preview";
    case ID_EDIT_CUT: return "edit-cut";
    case ID_EDIT_COPY: return "edit-copy";
    case ID_EDIT_PASTE: return "edit-paste";
    case ID_EDIT_UNDO: return "edit-undo";
    case ID_EDIT_REDO: return "edit-redo";
    case ID_EDIT_FIND: return "edit-find";
    case ID_EDIT_REPLACE: return "edit-find-replace";
    case ID_ZOOM_IN_TOOL: return "zoom-in";
    case ID_ZOOM_OUT_TOOL: return "zoom-out";
    case ID_EDIT_CLEAR: return "edit-delete";
    default: return nullptr;
    }
}

// Without a desktop (no theme set, or one without these names) the icons
// come from the theme the program's package list installs.
void EnsureIconTheme()
{
    static const bool done = [] {
        if (!QIcon::hasThemeIcon(QStringLiteral("document-open"))) {
            // Some platforms look in the program's resources only.
            QStringList paths = QIcon::themeSearchPaths();
            for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                                QStringLiteral("icons"), QStandardPaths::LocateDirectory))
                if (!paths.contains(dir))
                    paths.append(dir);
            QIcon::setThemeSearchPaths(paths);
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
            if (!QIcon::hasThemeIcon(QStringLiteral("document-open")))
                QIcon::setThemeName(QStringLiteral("Adwaita"));
        }
        return true;
    }();
    (void)done;
}

QIcon DrawnIcon(UINT id);

} // namespace

QIcon GetToolbarIcon(UINT id)
{
    const char* themeName = ThemeIconName(id);
    if (!themeName)
        return DrawnIcon(id);
    EnsureIconTheme();
    return QIcon::fromTheme(QString::fromLatin1(themeName), DrawnIcon(id));
}

namespace {

QIcon DrawnIcon(UINT id)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (id) {
    case ID_ALIGN_TOP: case ID_ALIGN_BOTTOM: case ID_ALIGN_LEFT: case ID_ALIGN_RIGHT:
    case ID_CENTER_VERT: case ID_CENTER_HORZ: case ID_DISTRIBUTE_VERT: case ID_DISTRIBUTE_HORZ:
    case ID_SAME_WIDTH: case ID_SAME_HEIGHT: case ID_SAME_SIZE:
        DrawAlign(p, id);
        break;
    case ID_ROTATE_LEFT: case ID_SHAPE_ROTATE_LEFT: DrawRotate(p, -90, QColor(46, 125, 50)); break;
    case ID_ROTATE_RIGHT: case ID_SHAPE_ROTATE_RIGHT: DrawRotate(p, 90, QColor(46, 125, 50)); break;
    case ID_ROTATE_180: case ID_SHAPE_ROTATE_180: DrawRotate(p, 180, QColor(46, 125, 50)); break;
    case ID_ZOOM_IN_TOOL: DrawZoom(p, true); break;
    case ID_ZOOM_OUT_TOOL: DrawZoom(p, false); break;
    case ID_TEXT_BOLD: DrawStyleLetter(p, "B", true, false, false); break;
    case ID_TEXT_ITALIC: DrawStyleLetter(p, "I", false, true, false); break;
    case ID_TEXT_UNDERLINE: DrawStyleLetter(p, "U", false, false, true); break;
    case ID_COLOR_BUTTON:
        DrawStyleLetter(p, "A", true, false, false);
        p.fillRect(QRect(1, 13, 14, 3), QColor(220, 0, 0));
        break;
    default: {
        const auto& glyphs = Glyphs();
        auto it = glyphs.find(id);
        if (it == glyphs.end())
            return QIcon();
        DrawFramedLetter(p, it->second);
    }
    }
    p.end();
    return QIcon(pm);
}

} // namespace
