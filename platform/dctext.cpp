// Fonts from LOGFONT and text output and measuring.
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/dc.h"
#include "platform/dc_internal.h"
#include "platform/fontmap.h"

namespace {

struct FontKey {
    QByteArray bytes;
    bool operator==(const FontKey& o) const { return bytes == o.bytes; }
};

size_t qHash(const FontKey& k, size_t seed = 0) { return ::qHash(k.bytes, seed); }

// Cell height over em height of a family (ascent plus descent at 1000 pixels).
double CellRatio(const QFont& base)
{
    static QHash<QString, double> cache;
    const QString key = base.family() + QLatin1Char('|') + QString::number(base.weight()) + (base.italic() ? QStringLiteral("i") : QString());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    QFont f = base;
    f.setPixelSize(1000);
    const QFontMetricsF fm(f);
    const double r = fm.height() > 0 ? fm.height() / 1000.0 : 1.0;
    cache.insert(key, r);
    return r;
}

using FontCache = QHash<FontKey, std::shared_ptr<const RealizedFont>>;

// A font holds Qt's font engines, and so the FreeType faces, of the thread
// that realized it; Qt closes a thread's faces when the thread ends, and a
// font drawn with after that reads a closed face. So fonts are shared by
// all threads only when realized on a thread that lives until the program
// ends: the program's own and those that say so. Any other thread keeps its
// fonts to itself, and they go with it.
thread_local bool t_sharesFonts = false;

bool SharesFonts()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return t_sharesFonts || !app || QThread::currentThread() == app->thread();
}

FontCache& CacheOfThisThread()
{
    static FontCache shared;
    thread_local FontCache own;
    return SharesFonts() ? shared : own;
}

}  // namespace

std::mutex& FontEngineMutex()
{
    static std::mutex mutex;
    return mutex;
}

void ShareFontsOfThisThread()
{
    t_sharesFonts = true;
}

std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& lf, double scaleY)
{
    QByteArray kb(reinterpret_cast<const char*>(&lf), sizeof lf);
    kb.append(reinterpret_cast<const char*>(&scaleY), sizeof scaleY);
    const FontKey key{kb};
    std::lock_guard lock(FontEngineMutex());
    FontCache& cache = CacheOfThisThread();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();

    auto rf = std::make_shared<RealizedFont>();
    rf->log = lf;
    rf->scaleY = scaleY;
    const FaceMapping face = MapFaceName(GetFaceName(lf), lf.lfCharSet, lf.lfPitchAndFamily);
    QFont font(face.family);
    font.setStyleStrategy(QFont::PreferDefault);
    font.setKerning(false);
    font.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight ? lf.lfWeight : FW_NORMAL), 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setHintingPreference(QFont::PreferFullHinting);

    // A positive height asks for the cell (ascent + descent), a negative one
    // for the em; both in logical units scaled to the device.
    const double h = lf.lfHeight == 0 ? 16.0 : std::abs(double(lf.lfHeight));
    const double devH = std::max(1.0, h * std::abs(scaleY));
    int pixel;
    if (lf.lfHeight >= 0)
        pixel = std::max(1, RoundHalfAwayInt(devH / CellRatio(font)));
    else
        pixel = std::max(1, RoundHalfAwayInt(devH));
    font.setPixelSize(pixel);
    rf->font = font;
    rf->metrics = QFontMetricsF(font);
    rf->cell = lf.lfHeight > 0 ? std::max(1, RoundHalfAwayInt(devH))
                               : std::max(1, RoundHalfAwayInt(rf->metrics.height()));
    const double total = rf->metrics.ascent() + rf->metrics.descent();
    rf->ascent = total > 0 ? RoundHalfAwayInt(rf->metrics.ascent() * rf->cell / total) : rf->cell;
    rf->descent = rf->cell - rf->ascent;
    rf->angle = lf.lfEscapement / 10.0;
    rf->vertical = face.vertical;
    rf->italic = lf.lfItalic != 0;
    // Direct glyph drawing only where the face itself has the style; synthetic
    // bold and slant go through the painter's text drawing.
    QRawFont raw = QRawFont::fromFont(font);
    const bool synthetic = (font.weight() >= QFont::DemiBold && raw.weight() < QFont::DemiBold) ||
                           (font.italic() && raw.style() == QFont::StyleNormal);
    if (raw.isValid() && !synthetic)
        rf->raw = raw;
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, rf);
    return rf;
}

RealizedFont::Glyph RealizedFont::GlyphOfLocked(char16_t c) const
{
    const int page = c >> 8, slot = c & 0xFF;
    if (!m_pages[page]) {
        m_pages[page].reset(new Glyph[256]);
        m_known[page].reset(new bool[256]());
    }
    if (m_known[page][slot])
        return m_pages[page][slot];
    Glyph g;
    std::lock_guard engine(FontEngineMutex());
    if (raw.isValid() && raw.supportsCharacter(QChar(c))) {
        const QList<quint32> idx = raw.glyphIndexesForString(QString(QChar(c)));
        if (idx.size() == 1 && idx[0] != 0) {
            g.index = idx[0];
            const QList<QPointF> adv = raw.advancesForGlyphIndexes(idx);
            g.advance = adv.isEmpty() ? 0 : adv[0].x();
        }
    }
    if (g.index == 0)
        g.advance = metrics.horizontalAdvance(QChar(c));
    m_pages[page][slot] = g;
    m_known[page][slot] = true;
    return g;
}

void RealizedFont::ImagesOf(const GlyphList& glyphs, QRgb color, bool antialias, GlyphImageList* images) const
{
    std::lock_guard lock(m_mutex);
    images->resize(glyphs.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        (*images)[i] = ImageOfLocked(glyphs[i], color, antialias);
}

RealizedFont::GlyphImage RealizedFont::ImageOfLocked(quint32 glyph, QRgb color, bool antialias) const
{
    const quint64 key = (quint64(glyph) << 32) | (quint64(color & 0xFFFFFF) << 1) | (antialias ? 1 : 0);
    if (auto it = m_images.constFind(key); it != m_images.constEnd())
        return it.value();
    if (m_images.size() > 4096)
        m_images.clear();
    GlyphImage g;
    std::lock_guard engine(FontEngineMutex());
    const QRectF box = raw.boundingRect(glyph);
    if (!box.isEmpty()) {
        int left = int(std::floor(box.left())) - 1, top = int(std::floor(box.top())) - 1;
        const int w = int(std::ceil(box.right())) + 1 - left, h = int(std::ceil(box.bottom())) + 1 - top;
        g.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        g.image.fill(Qt::transparent);
        QPainter p(&g.image);
        p.setRenderHint(QPainter::TextAntialiasing, antialias);
        p.setPen(QColor::fromRgb(color));
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(0, 0)});
        p.drawGlyphRun(QPointF(-left, -top), run);
        p.end();
        // Kept to its ink only: fewer pixels to blend on every use.
        QRect ink;
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(g.image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(row[x]))
                    ink |= QRect(x, y, 1, 1);
        }
        if (ink.isEmpty()) {
            g.image = QImage();
        } else {
            g.image = g.image.copy(ink);
            left += ink.left();
            top += ink.top();
        }
        g.offset = QPoint(left, top);
    }
    return *m_images.insert(key, g);
}

bool RealizedFont::Glyphs(const QString& text, GlyphList* indexes, AdvanceList* advances) const
{
    if (!raw.isValid())
        return false;
    const int n = int(text.size());
    if (indexes)
        indexes->resize(n);
    if (advances)
        advances->resize(n);
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isSurrogate(c))
            return false;
        const Glyph g = GlyphOfLocked(c);
        if (g.index == 0)
            return false;
        if (indexes)
            (*indexes)[i] = g.index;
        if (advances)
            (*advances)[i] = g.advance;
    }
    return true;
}

const RealizedFont& CDC::Font() const
{
    const double sy = ScaleY();
    if (!m_realized || m_realized->scaleY != sy || std::memcmp(&m_realized->log, &m_logFont, sizeof(LOGFONT)) != 0)
        m_realized = RealizeFont(m_logFont, sy);
    return *m_realized;
}

namespace {

// Device advances of each unit (surrogate pairs advance on their first unit),
// filled in place: Qt 6.4's QVarLengthArray loses the heap block of a grown
// array that another one is assigned onto. In a vertical face the characters
// that stand upright take one em each, whatever their width lying down: a
// narrow kana of a proportional face then stands in the middle of its em
// square instead of reaching out of its place into its neighbours' (and out
// of the box at the line's start).
void Advances(const RealizedFont& f, const QString& text, AdvanceList* adv)
{
    if (!f.Glyphs(text, nullptr, adv)) {
        adv->resize(text.size());
        std::fill(adv->begin(), adv->end(), 0.0);
        std::lock_guard engine(FontEngineMutex());
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
                (*adv)[size_t(i)] = f.metrics.horizontalAdvance(text.mid(i, 2));
                ++i;
            } else {
                (*adv)[size_t(i)] = f.metrics.horizontalAdvance(text.at(i));
            }
        }
    }
    if (f.vertical)
        for (int i = 0; i < text.size(); ++i)
            if (IsUprightInVertical(text.at(i).unicode()))
                (*adv)[size_t(i)] = f.font.pixelSize();
}

QString StripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == u'&') {
            if (i + 1 < s.size() && s.at(i + 1) == u'&')
                ++i;
            else
                continue;
        }
        out += s.at(i);
    }
    return out;
}

}  // namespace

CSize CDC::GetTextExtent(const QString& text) const
{
    const RealizedFont& f = Font();
    double w;
    if (f.vertical || f.raw.isValid()) {
        AdvanceList adv;
        Advances(f, text, &adv);
        w = 0;
        for (double a : adv)
            w += a;
    } else {
        std::lock_guard engine(FontEngineMutex());
        w = f.metrics.horizontalAdvance(text);
    }
    const double sx = std::abs(ScaleX()), sy = std::abs(ScaleY());
    return CSize(RoundHalfAwayInt(std::ceil(w - 0.01) / sx), RoundHalfAwayInt(f.cell / sy));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    const RealizedFont& f = Font();
    const double sx = std::abs(ScaleX()), sy = std::abs(ScaleY());
    std::memset(tm, 0, sizeof *tm);
    std::lock_guard engine(FontEngineMutex());
    tm->tmHeight = RoundHalfAwayInt(f.cell / sy);
    tm->tmAscent = RoundHalfAwayInt(f.ascent / sy);
    tm->tmDescent = tm->tmHeight - tm->tmAscent;
    tm->tmInternalLeading = std::max(0, RoundHalfAwayInt((f.cell - f.font.pixelSize()) / sy));
    tm->tmExternalLeading = RoundHalfAwayInt(f.metrics.leading() / sy);
    tm->tmAveCharWidth = RoundHalfAwayInt(f.metrics.averageCharWidth() / sx);
    tm->tmMaxCharWidth = RoundHalfAwayInt(f.metrics.maxWidth() / sx);
    tm->tmWeight = m_logFont.lfWeight ? m_logFont.lfWeight : FW_NORMAL;
    tm->tmItalic = m_logFont.lfItalic;
    tm->tmUnderlined = m_logFont.lfUnderline;
    tm->tmStruckOut = m_logFont.lfStrikeOut;
    tm->tmPitchAndFamily = m_logFont.lfPitchAndFamily;
    tm->tmCharSet = m_logFont.lfCharSet;
    return TRUE;
}

namespace {

// The tallest glyph (device pixels) drawn from a rendered copy.
constexpr int kMaxCopiedGlyph = 1024;

// In the colour; the painter's pen is set only where the painter draws the
// glyphs itself.
void DrawGlyphs(QPainter* p, QPointF baseline, const RealizedFont& f, const GlyphList& glyphs,
                const AdvanceList& adv, const QColor& color)
{
    // On raster devices, unturned and without lines through the text, each
    // glyph is blitted from a rendered copy at a whole pixel, as the platform
    // places glyphs; elsewhere (PDF, printers) the glyphs go out as text. So
    // do glyphs too large to copy: at a high zoom of a small picture a glyph
    // may be many times the window, and only the part in the window is drawn.
    const bool raster = p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster;
    if (raster && f.cell <= kMaxCopiedGlyph && !f.font.underline() && !f.font.strikeOut() &&
        p->worldTransform().type() <= QTransform::TxTranslate) {
        const bool aa = p->testRenderHint(QPainter::TextAntialiasing);
        const DirectTarget direct = DirectTargetOf(p);
        GlyphImageList images;
        f.ImagesOf(glyphs, color.rgb(), aa, &images);
        double x = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const RealizedFont::GlyphImage& g = images[i];
            const QPoint at(int(std::floor(baseline.x() + x + 0.5)) + g.offset.x(),
                            int(std::floor(baseline.y() + 0.5)) + g.offset.y());
            x += adv[i];
            if (g.image.isNull())
                continue;
            if (direct)
                BlendDirect(direct, at, g.image);
            else
                p->drawImage(at, g.image);
        }
        return;
    }
    QList<QPointF> positions;
    positions.reserve(qsizetype(adv.size()));
    double x = 0;
    for (double a : adv) {
        positions << QPointF(x, 0);
        x += a;
    }
    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
    run.setPositions(positions);
    run.setUnderline(f.font.underline());
    run.setStrikeOut(f.font.strikeOut());
    p->setPen(color);
    std::lock_guard engine(FontEngineMutex());
    p->drawGlyphRun(baseline, run);
}

}  // namespace

// Draws a run whose cell's top-left (TA_TOP | TA_LEFT) is at ref, in device
// pixels; dxDevice gives the advance of each unit, or null for the font's own.
void CDC::DrawRun(QPointF ref, const QString& text, const int* dxDevice)
{
    if (!CanDraw() || text.isEmpty())
        return;
    const RealizedFont& f = Font();
    GlyphList glyphs;
    AdvanceList adv;
    const bool direct = f.Glyphs(text, &glyphs, &adv) && !(f.vertical && std::any_of(text.begin(), text.end(), [](QChar c) {
                            return IsUprightInVertical(c.unicode());
                        }));
    const bool perUnit = dxDevice || f.vertical || direct;
    double width = 0;
    if (perUnit) {
        if (!direct)
            Advances(f, text, &adv);
        for (qsizetype i = 0; i < adv.size(); ++i) {
            if (dxDevice)
                adv[i] = dxDevice[i];
            width += adv[i];
        }
    } else {
        std::lock_guard engine(FontEngineMutex());
        width = f.metrics.horizontalAdvance(text);
    }

    // Alignment along the baseline and across it.
    double ox = 0, oy = 0;
    const UINT h = m_textAlign & 6, v = m_textAlign & 24;
    if (h == TA_RIGHT)
        ox = -width;
    else if (h == TA_CENTER)
        ox = -width / 2;
    if (v == TA_BASELINE)
        oy = -f.ascent;
    else if (v == TA_BOTTOM)
        oy = -f.cell;

    if (direct && f.angle == 0) {
        // Unturned: straight onto the device, no painter state to save.
        const QPointF origin = ref + QPointF(ox, oy);
        if (m_bkMode == OPAQUE)
            m_painter->fillRect(QRectF(origin.x(), origin.y(), width, f.cell), ToQColor(m_bkColor));
        DrawGlyphs(m_painter, origin + QPointF(0, f.ascent), f, glyphs, adv, ToQColor(m_textColor));
        return;
    }
    m_painter->save();
    m_painter->translate(ref);
    if (f.angle != 0)
        m_painter->rotate(-f.angle);  // the escapement turns counter-clockwise
    m_painter->translate(ox, oy);
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(QRectF(0, 0, width, f.cell), ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    if (direct) {
        DrawGlyphs(m_painter, QPointF(0, f.ascent), f, glyphs, adv, ToQColor(m_textColor));
        m_painter->restore();
        return;
    }
    std::lock_guard engine(FontEngineMutex());
    m_painter->setFont(f.font);
    if (!perUnit) {
        m_painter->drawText(QPointF(0, f.ascent), text);
    } else {
        double x = 0;
        for (int i = 0; i < text.size(); ++i) {
            const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString unit = text.mid(i, n);
            const double a = f.metrics.horizontalAdvance(unit);
            if (f.vertical && IsUprightInVertical(text.at(i).unicode())) {
                // Full-width characters of a vertical face stand upright: turned
                // back a quarter about the middle of their em square, which
                // comes to the middle of their place along the line.
                const double em = f.font.pixelSize();
                const double emTop = f.ascent - std::min<double>(f.ascent, em);
                m_painter->save();
                m_painter->translate(x + adv[size_t(i)] / 2, f.cell / 2.0);
                m_painter->rotate(-90);
                m_painter->drawText(QPointF(-a / 2, f.ascent - emTop - em / 2), unit);
                m_painter->restore();
            } else {
                m_painter->drawText(QPointF(x, f.ascent), unit);
            }
            x += adv[size_t(i)];
            if (n == 2)
                x += adv[size_t(i + 1)];
            i += n - 1;
        }
    }
    m_painter->restore();
}

BOOL CDC::TextOut(int x, int y, const QString& text)
{
    QPoint p(x, y);
    if (m_textAlign & TA_UPDATECP)
        p = QPoint(m_curPos.x, m_curPos.y);
    DrawRun(ToDevice(p.x(), p.y()), text, nullptr);
    if (m_textAlign & TA_UPDATECP)
        m_curPos.x += GetTextExtent(text).cx;
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT, const RECT* rect, const QString& text, const int* dx)
{
    if (!dx) {
        if (rect && m_bkMode == OPAQUE)
            FillSolidRect(*rect, m_bkColor);
        return TextOut(x, y, text);
    }
    std::vector<int> dev(size_t(text.size()));
    for (int i = 0; i < text.size(); ++i)
        dev[size_t(i)] = RoundHalfAwayInt(dx[i] * std::abs(ScaleX()));
    DrawRun(ToDevice(x, y), text, dev.data());
    return TRUE;
}

BOOL CDC::PlacedTextOut(const int* xs, int y, const QString& text)
{
    if (text.isEmpty())
        return TRUE;
    std::vector<int> dev(size_t(text.size()));
    int at = ToDevice(xs[0], y).x();
    const QPoint ref(at, ToDevice(xs[0], y).y());
    for (int i = 0; i < text.size(); ++i) {
        const int next = ToDevice(xs[i + 1], y).x();
        dev[size_t(i)] = next - at;
        at = next;
    }
    DrawRun(ref, text, dev.data());
    return TRUE;
}

int CDC::DrawTextLine(const QString& line, int x, int y, bool draw)
{
    if (!draw)
        return GetTextExtent(line).cx;
    DrawRun(ToDevice(x, y), line, nullptr);
    return 0;
}

int CDC::DrawText(const QString& input, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    const QString text = (format & DT_NOPREFIX) ? input : StripPrefix(input);
    const RealizedFont& f = Font();
    const int lineHeight = RoundHalfAwayInt(f.cell / std::abs(ScaleY()));

    QStringList lines;
    lines.reserve(1);
    if (format & DT_SINGLELINE) {
        QString one = text;
        one.remove(u'\r');
        one.remove(u'\n');
        lines << one;
    } else if (!text.contains(u'\r') && !text.contains(u'\n')) {
        lines << text;
    } else {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        lines = t.split(u'\n');
    }
    if (format & DT_WORDBREAK) {
        // Breaks at spaces and between full-width characters; a word longer than
        // the width stays whole.
        const int width = rect->right - rect->left;
        QStringList wrapped;
        for (const QString& l : lines) {
            QString cur;
            int breakAt = -1;  // a line may end before this index of cur
            for (int i = 0; i < l.size(); ++i) {
                const QChar c = l.at(i);
                const bool wide = IsUprightInVertical(c.unicode());
                if (!cur.isEmpty() && (wide || IsUprightInVertical(cur.back().unicode())) && cur.back() != u' ')
                    breakAt = int(cur.size());
                if (!cur.isEmpty() && c != u' ' && breakAt > 0 && GetTextExtent(cur + c).cx > width) {
                    QString head = cur.left(breakAt);
                    while (head.endsWith(u' '))
                        head.chop(1);
                    wrapped << head;
                    cur = cur.mid(breakAt);
                    while (cur.startsWith(u' '))
                        cur.remove(0, 1);
                    breakAt = -1;
                }
                cur += c;
                if (c == u' ')
                    breakAt = int(cur.size());
            }
            wrapped << cur;
        }
        lines = wrapped;
    }
    if (text.isEmpty())
        lines.clear();

    int maxWidth = 0;
    QVarLengthArray<int, 8> widths;
    for (const QString& l : lines) {
        widths.push_back(GetTextExtent(l).cx);
        maxWidth = std::max(maxWidth, widths.back());
    }
    const int height = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        rect->right = rect->left + maxWidth;
        rect->bottom = rect->top + height;
        return height;
    }
    if (!CanDraw() || lines.isEmpty())
        return height;

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    // Clipped to the rectangle unless asked not to; text that lies inside it
    // anyway is drawn without a clip.
    const int left = std::min(rect->left, rect->right), right = std::max(rect->left, rect->right);
    const bool inside = f.angle == 0 && !f.vertical && !f.italic && maxWidth <= right - left &&
                        y >= rect->top && y + height <= rect->bottom;
    const bool clip = !(format & DT_NOCLIP) && !inside;
    if (clip) {
        const QPoint a = ToDevice(rect->left, rect->top), b = ToDevice(rect->right, rect->bottom);
        const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                        QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
        m_painter->setClipRect(box, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    const UINT align = m_textAlign;
    m_textAlign = TA_LEFT | TA_TOP;
    for (int i = 0; i < lines.size(); ++i) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - widths[size_t(i)]) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - widths[size_t(i)];
        DrawTextLine(lines[i], x, y, true);
        y += lineHeight;
    }
    m_textAlign = align;
    if (clip)
        ApplyClip();
    return height;
}
