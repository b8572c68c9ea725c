#include "components/grid/gridfonts.h"
#include <algorithm>
#include <cmath>
#include <QVarLengthArray>
#include <iterator>

const QFont& GridFontCache::font(const CellFormat& f, double scale)
{
    int pixels = std::max(1, int(std::lround(f.fontSize * 96.0 / 72.0 * scale)));
    quint64 key = quint64(f.fontName) | (quint64(std::min(pixels, 0xFFFFF)) << 16) | (quint64(f.bold) << 40);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        QFont font(FontNames::name(f.fontName));
        font.setPixelSize(pixels);
        font.setBold(f.bold);
        it = m_fonts.emplace(key, font).first;
    }
    return it->second;
}

namespace {

constexpr double kUnknown = -1, kShaped = -2;

// Characters that a layout neither joins, reorders nor moves by their
// context, but for the kerning and ligatures of a pair, which apart() finds.
bool UnshapedChar(QChar q)
{
    if (q.isSurrogate())
        return false;
    switch (q.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (q.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

// The scripts measured a character at a time (0 the common characters), or
// -1 for the others.
int ScriptIndex(QChar::Script s)
{
    switch (s) {
    case QChar::Script_Common:
        return 0;
    case QChar::Script_Latin:
        return 1;
    case QChar::Script_Greek:
        return 2;
    case QChar::Script_Cyrillic:
        return 3;
    case QChar::Script_Han:
        return 4;
    case QChar::Script_Hiragana:
        return 5;
    case QChar::Script_Katakana:
        return 6;
    default:
        return -1;
    }
}

// A character that sets a run's script before common characters, and that
// no font kerns with its neighbours: a full-width one, for the Japanese
// scripts only. Common characters in a run of the other scripts are laid out
// with their line.
constexpr char16_t kAnchors[LineWidths::kScripts] = {0, 0, 0, 0, u'一', u'あ', u'ア'};

}  // namespace

LineWidths::LineWidths(const QFont& font) : m_metrics(font)
{
    std::fill(std::begin(m_anchors), std::end(m_anchors), kUnknown);
}

double LineWidths::inRun(int run, const QString& text)
{
    if (!kAnchors[run])
        return m_metrics.horizontalAdvance(text);
    if (m_anchors[run] == kUnknown)
        m_anchors[run] = m_metrics.horizontalAdvance(QString(QChar(kAnchors[run])));
    return m_metrics.horizontalAdvance(QChar(kAnchors[run]) + text) - m_anchors[run];
}

double LineWidths::unit(int run, char16_t c)
{
    std::unique_ptr<double[]>& page = m_pages[run][c >> 8];
    if (!page) {
        page = std::make_unique<double[]>(256);
        std::fill(page.get(), page.get() + 256, kUnknown);
    }
    double& a = page[c & 0xFF];
    if (a == kUnknown) {
        // Alone, a character of the run's script (or a common one in a run
        // of common characters) makes that run itself.
        const int own = ScriptIndex(QChar(c).script());
        if (own == run)
            a = m_metrics.horizontalAdvance(QString(QChar(c)));
        else if (kAnchors[run])
            a = inRun(run, QString(QChar(c)));
        else
            a = kShaped;
    }
    return a;
}

bool LineWidths::apart(int run, char16_t a, char16_t b)
{
    const quint64 key = quint64(run) << 32 | quint32(a) << 16 | b;
    auto known = m_pairs.constFind(key);
    if (known != m_pairs.cend())
        return *known;
    const QChar pair[2] = {QChar(a), QChar(b)};
    const bool own = ScriptIndex(pair[0].script()) == run || ScriptIndex(pair[1].script()) == run;
    const QString text(pair, 2);
    const bool same =
        (own ? m_metrics.horizontalAdvance(text) : inRun(run, text)) == unit(run, a) + unit(run, b);
    m_pairs.insert(key, same);
    return same;
}

int LineWidths::runScripts(QStringView line)
{
    // Common characters belong to the run they stand in, those before the
    // first other script to the first run.
    int scripts = 0, run = 0;
    for (QChar c : line) {
        const int own = ScriptIndex(c.script());
        if (own < 0 || !UnshapedChar(c))
            return -1;
        if (own != 0)
            run = own;
        if (run != 0)
            scripts |= 1 << run;
    }
    return run == 0 ? 1 : scripts;
}

double LineWidths::width(QStringView line)
{
    // The script of each character's run: common characters take that of
    // the run they stand in, those before the first other script the first
    // run's.
    QVarLengthArray<qint8, 128> runs(line.size());
    int run = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const int own = ScriptIndex(c.script());
        if (own < 0 || !UnshapedChar(c))
            return m_metrics.horizontalAdvance(line.toString());
        if (own != 0 && own != run) {
            if (run != 0) {
                for (; start < i; ++start)
                    runs[start] = qint8(run);
            }
            run = own;
        }
    }
    for (; start < line.size(); ++start)
        runs[start] = qint8(run);
    double sum = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        const double a = unit(runs[i], c);
        if (a < 0 || (i > 0 && runs[i] == runs[i - 1] && !apart(runs[i], line[i - 1].unicode(), c)))
            return m_metrics.horizontalAdvance(line.toString());
        sum += a;
    }
    return sum;
}
