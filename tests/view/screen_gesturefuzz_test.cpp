// Random but legal gestures made through the real program, so many from a
// seed: menu commands and the recent files (their dialogs typed into, or
// answered by Enter or Escape), the tool bars' buttons, clicks, double clicks
// and drags on the layout and the grid, right-drags from the column headers,
// the context menus, the tool bars' lists (by the mouse and by the keys),
// a column's border in the grid dragged, the grid's far keys followed by
// Delete or Ctrl+X, text typed with and without the input method, values at
// the limits of the sheets' boxes, keys, undo and redo, zoom, save, and
// reopen, the file dialogs given now and then a bad file (a pipe, a folder,
// an empty file, a cut document). Run against the AddressSanitizer build of
// the program (tests/fuzz/sanitize.sh address sets ORV_TEST_PROGRAM), a
// crash, a sanitizer's report, an end of the program (no legal gesture ends
// it) or a program that does not answer for ten seconds fails the check,
// which prints the seed and the last gestures; so does a document or a table
// file that the program saved and that does not read back as it was written,
// at the end, when the program is ended through its menu, a leak it reports,
// and then a saved document that the program does not open again. A
// gesture takes effect when the screen changes, a dialog comes or a file is
// written; the check tells how many did, and fails when fewer than a third
// did (many legal gestures change nothing: Escape with nothing open, undo
// with nothing to undo, a click on the empty form).
//
//   FUZZ_GESTURES  how many gestures (default 40, a minute and a half)
//   FUZZ_SEED      the seed (by default one from the clock, so that each run
//                  tries new gestures); the same seed makes the same
//                  choices for each gesture whatever the timing, so a
//                  failure can be replayed: the seed is printed first, and
//                  a failure prints the command that replays it
//   FUZZ_SECONDS   an upper bound of the time (none by default): the run
//                  stops there, and says after how many gestures
#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QMap>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include "app/layboarddoc.h"
#include "gestures.h"
#include "objects/drawbarcode.h"
#include "objects/drawrect.h"
#include "objects/kdrawimg.h"
#include "objects/kdrawrect.h"
#include "objects/guideline.h"
#include "platform/archive.h"
#include "platform/msgbox.h"
#include "platform/stringtable.h"
#include "programdocs.h"
#include "resources/menus.h"
#include "resources/resource.h"
#include "screenlook.h"
#include "table/table.h"
#include "tests/common/files.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"
#include "tests/common/tableobject.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
constexpr int kFuzzRecords = 5, kFuzzColumns = 3;

// The commands a fuzzer must not give: the end of the program.
bool Forbidden(UINT id)
{
    return id == ID_APP_EXIT;
}

// One way to a menu command: the keys that open its menus (each waits for
// its popup), then the keys that pick it.
struct MenuWay {
    QString text;
    QList<QStringList> opens;  // the keys that open each menu on the way
    QStringList picks;
};

QString Mnemonic(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toLower() : QString();
}

// The accelerator a menu text shows after its tab, as xdotool names it.
QString Accelerator(const QString& text)
{
    const QString shown = text.section(QLatin1Char('\t'), 1);
    if (shown.isEmpty())
        return QString();
    QStringList keys;
    for (QString part : shown.split(QLatin1Char('+'))) {
        part = part.trimmed();
        if (part == QLatin1String("DEL"))
            keys << QStringLiteral("Delete");
        else if (part == QLatin1String("Enter"))
            keys << QStringLiteral("Return");
        else if (part.size() == 1)
            keys << part.toLower();
        else
            keys << part.toLower();
    }
    return keys.join(QLatin1Char('+'));
}

// The keys that reach an item of a menu by its letter m: items (and
// submenus) that share the letter are stepped through by it, and a command
// reached so is then taken by Enter; a submenu opens as the letter reaches
// it.
QStringList ByLetter(const std::vector<MenuEntry>& items, const MenuEntry& e, const QString& m)
{
    int rank = 0, shared = 0;
    for (const MenuEntry& o : items) {
        if (o.IsSeparator() || Mnemonic(o.text) != m)
            continue;
        if (&o == &e)
            rank = shared;
        ++shared;
    }
    QStringList keys;
    for (int i = 0; i <= rank; ++i)
        keys << m;
    if (shared > 1 && !e.IsPopup())
        keys << QStringLiteral("Return");
    return keys;
}

void AddWays(const std::vector<MenuEntry>& items, const QList<QStringList>& opens, bool mayWalk, QList<MenuWay>* out)
{
    int index = 0;
    for (const MenuEntry& e : items) {
        if (e.IsSeparator())
            continue;
        const QString m = Mnemonic(e.text);
        if (e.IsPopup()) {
            if (!m.isEmpty())
                AddWays(e.items, opens + QList<QStringList>{ByLetter(items, e, m)}, true, out);
            ++index;
            continue;
        }
        if (Forbidden(e.id)) {
            ++index;
            continue;
        }
        if (!m.isEmpty()) {
            out->append({e.text, opens, ByLetter(items, e, m)});
        } else if (const QString acc = Accelerator(e.text); !acc.isEmpty()) {
            out->append({e.text, {}, {acc}});
        } else if (mayWalk) {
            // Down from the first item (a disabled item is stepped over, so
            // this may reach a later one: a legal command all the same).
            QStringList picks;
            for (int i = 0; i < index; ++i)
                picks << QStringLiteral("Down");
            out->append({e.text, opens, picks << QStringLiteral("Return")});
        }
        ++index;
    }
}

// Every command of the main menu that the keys reach. The file menu is not
// walked by Down: its last item ends the program.
QList<MenuWay> MenuWays()
{
    QList<MenuWay> ways;
    for (const MenuEntry& top : GetMenuResource(IDR_MAINFRAME)) {
        const QString m = Mnemonic(top.text);
        AddWays(top.items, {{QStringLiteral("alt+") + m}}, m != QLatin1String("f"), &ways);
    }
    return ways;
}

// The form with objects of every kind, a table object and five records.
bool FuzzDocument(const QString& path)
{
    CLayboardDoc doc;
    if (!SetStoredBackground(doc, MarkedForm(1654, 2339)))
        return false;
    auto* text = new CDrawRect(CRect(150, 150, 550, 250), &doc);
    text->m_text = WString(u"文字");
    text->m_logfont.lfHeight = 40;
    auto* bound = new CDrawRect(CRect(150, 280, 550, 340), &doc);
    bound->m_nColumn = 1;
    auto* shape = new CKDrawRect(CRect(150, 380, 300, 480), &doc);
    shape->SetShape(shapeStar);
    auto* code = new CDrawBarcode(CRect(320, 380, 560, 480), &doc);
    code->m_nType = barcodeJan13;
    code->m_strData = QStringLiteral("4901234567894");
    auto* picture = new CKDrawImg(CRect(150, 500, 300, 600), &doc);
    if (!picture->m_image.CreateFromBitmap(PlainPicture(150, 100, QColor(40, 120, 200)), 96, 96))
        return false;
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    if (!table->NewTable(kFuzzRecords, kFuzzColumns))
        return false;
    for (int r = 0; r < kFuzzRecords; ++r)
        for (int c = 0; c < kFuzzColumns; ++c)
            table->SetCellText(r, c, QStringLiteral("%1%2").arg(QChar(u'甲' + c)).arg(r + 1));
    doc.m_pTable = table.release();
    for (CDrawObj* o : std::initializer_list<CDrawObj*>{text, bound, shape, code, picture})
        if (!doc.AddObject(o))
            return false;
    return doc.AddObject(MakeTableObject(CRect(320, 500, 560, 700), &doc, 2, 110, 4)) && doc.OnSaveDocument(path);
}

// What gdb tells of the threads of a program that does not answer.
QString Stacks(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty() || pid <= 0)
        return QStringLiteral("(no gdb for the stacks)");
    QProcess p;
    p.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid), QStringLiteral("-ex"),
                  QStringLiteral("thread apply all bt 30")});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Where the document's record goes on after the printer's: the name and
// the paper that each process fills in from its own printer. -1 when the
// bytes do not hold a header.
qsizetype AfterPrinter(const QByteArray& bytes)
{
    try {
        QByteArray in = bytes;
        CArchive ar(&in, CArchive::load);
        QString version, printer;
        int next, fit, background, paper, orientation;
        ar >> version >> next >> fit >> background >> printer >> paper >> orientation;
        // Written again as the writer writes it: the header's length.
        QByteArray head;
        CArchive out(&head, CArchive::store);
        out << version << next << fit << background << printer << paper << orientation;
        out.Flush();
        return head.size();
    } catch (const CArchiveException&) {
        return -1;
    }
}

// The parts of a document as its records store them, each named: its
// table, its objects, its guides.
QList<std::pair<QString, QByteArray>> Parts(CLayboardDoc& doc)
{
    QList<std::pair<QString, QByteArray>> parts;
    const auto record = [&](const QString& name, const std::function<void(CArchive&)>& write) {
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        ar.m_pDocument = &doc;
        write(ar);
        ar.Flush();
        parts.append({name, bytes});
    };
    if (CTable* t = doc.GetTable())
        record(QStringLiteral("the table"), [&](CArchive& ar) { t->Serialize(ar); });
    int i = 0;
    for (CDrawObj* o : doc.GetObjects())
        record(QStringLiteral("object %1 (%2)").arg(i++).arg(QLatin1String(o->GetRuntimeClass()->m_lpszClassName)),
               [&](CArchive& ar) { ar.WriteObject(o); });
    record(QStringLiteral("the guides"), [&](CArchive& ar) {
        for (CGuideLine* g : doc.GetGuides())
            ar.WriteObject(g);
    });
    return parts;
}

// The record of a table: its cells, checks and sizes as a document holds
// them.
QByteArray TableRecord(CTable& table)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    table.Serialize(ar);
    ar.Flush();
    return bytes;
}

// A table file read by the program's own reader into a new table (the first
// sheet of a workbook); null when it does not read. The messages the reader
// gave, or the writer when `save` writes the table to that path after, are
// in *why; the writer's question whether to save in a format that keeps
// less is answered yes.
std::unique_ptr<CTable> ReadTable(CLayboardDoc& doc, const QString& path, QString* why, const QString& save = {})
{
    QStringList messages;
    SetMessageBoxHook([&](const QString& text, UINT type) {
        if ((type & 0x0F) == MB_YESNO && text == LoadResString(IDS_TABLE_LOSS_WARNING))
            return IDYES;
        messages << text;
        return IDOK;
    });
    std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
    const bool ok = table->ReadFile(path, 0) && !table->LoadedNothing();
    if (ok && !save.isEmpty() && (!table->WriteFile(save) || !QFileInfo::exists(save)))
        messages << QStringLiteral("(does not save again)");
    SetMessageBoxHook({});
    *why = messages.join(u'|');
    if (!ok)
        table.reset();
    return table;
}

class Fuzzer {
public:
    // The documents it reopens by name; the first is the one open at first.
    Fuzzer(ScreenSession& s, GestureDriver& d, const QStringList& paths, unsigned seed)
        : m_s(s), m_d(d), m_paths(paths), m_rng(seed), m_ways(MenuWays())
    {
    }

    // Reads where the panes and the tool bars' buttons are.
    bool Look() { return Look(m_s.Grab()); }
    bool Look(const QImage& shot)
    {
        const SeenGrid grid = FindGrid(shot);
        // The picture's corner moves with a scroll or a zoom; while it does
        // not show, the last place seen stands.
        if (const QPoint marker = MarkerAt(shot); marker.x() >= 0)
            m_corner = marker;
        const int right = grid.Ok() ? grid.recordHeader.left() - 24 : kScreenW / 2, bottom = kScreenH - 60;
        QPoint layout = m_corner.x() >= 0 ? m_corner : m_d.Layout();
        // A form turned or scrolled far shows its corner's colour low or far
        // right, even under the window's frame: the pane's own corner stands
        // then, so that no gesture lands outside the pane (a right click on
        // the frame opens the window manager's menu, which takes the keys).
        if (layout.y() > bottom - 40 || layout.x() > right - 40)
            layout = m_d.Layout();
        m_layout = QRect(QPoint(std::max(layout.x(), 4), layout.y()), QPoint(right, bottom));
        m_grid = grid.Ok() ? QRect(grid.recordHeader.topLeft(), QPoint(kScreenW - 20, grid.recordHeader.top() + 180))
                           : QRect();
        // The headers of the table's columns, and its cells, right of the
        // check boxes: the grid shows empty columns and rows beyond them,
        // which have no menu.
        m_headers = grid.Ok() ? grid.headers.mid(1, kFuzzColumns) : QList<QRect>();
        m_gridHeaders = grid.Ok() ? grid.headers : QList<QRect>();
        m_cells = grid.Ok() ? QRect(grid.Cell(2, 0).topLeft(), grid.Cell(1 + kFuzzColumns, kFuzzRecords - 1).bottomRight())
                            : QRect();
        m_buttons.clear();
        m_boxes.clear();
        for (const Accessible& a : m_s.AccessibleTree(m_title)) {
            if (!a.showing || a.extents.top() >= layout.y())
                continue;
            if (a.role == QLatin1String("push button") && a.depth == 2 && !a.name.isEmpty())
                m_buttons.append({a.name, a.extents});
            // The tool bars' lists: the zoom, the table's zoom, the face, the size.
            if (a.role == QLatin1String("combo box") && a.extents.width() > 20)
                m_boxes.append(a.extents);
        }
        return m_layout.isValid();
    }
    void SetTitle(const QString& title) { m_title = title; }
    // The files the dialogs are given now and then instead of a good one.
    void SetBadFiles(const QStringList& paths) { m_badFiles = paths; }
    // The documents under the folder and their times now: a document
    // written later is read back.
    void WatchSaves(const QString& folder)
    {
        m_folder = folder;
        m_written = Written();
    }

    // One gesture, chosen by the seed's numbers, each kind as often as its
    // weight says. Each gesture draws its choices from numbers of its own,
    // and the answers to the dialogs it opens from others: a gesture that
    // waits longer or meets one dialog more on a slow run leaves the
    // choices of the next ones as they were.
    void Step()
    {
        m_step.seed(m_rng());
        m_answers.seed(m_rng());
        static const std::pair<int, bool (Fuzzer::*)()> kinds[] = {
            {20, &Fuzzer::MenuCommand}, {8, &Fuzzer::ToolButton},  {14, &Fuzzer::OnLayout}, {10, &Fuzzer::OnGrid},
            {3, &Fuzzer::HeaderDrag},   {3, &Fuzzer::GridMenu},    {5, &Fuzzer::TypeText},  {4, &Fuzzer::Compose},
            {7, &Fuzzer::Keys},         {5, &Fuzzer::UndoRedo},    {4, &Fuzzer::Save},      {2, &Fuzzer::Reopen},
            {3, &Fuzzer::RecentFile},   {5, &Fuzzer::ToolbarList}, {3, &Fuzzer::GridBorder}, {4, &Fuzzer::GridFarKeys},
        };
        const QImage before = m_s.Grab();
        m_dialogs = 0;
        bool done = false;
        int pick = Roll(100);
        if (m_s.XDo({QStringLiteral("getwindowname"), m_d.Window()}).startsWith(QStringLiteral("無題"))) {
            // A new document (File > New) shows nothing that most gestures
            // could change: one of the documents is opened again first.
            done = Reopen();
        } else {
            for (const auto& [weight, gesture] : kinds) {
                if (pick < weight) {
                    done = (this->*gesture)();
                    break;
                }
                pick -= weight;
            }
        }
        Settle();
        // Done where something changed: the screen (more than a caret's
        // blink), a dialog came, a file was written. The screen once the
        // program has run its queue: a repaint it owes shows then, however
        // slow the machine.
        const QImage after =
            SettledGrab(m_s, [](const QImage& now, const QImage& earlier) { return !Changed(earlier, now); });
        const bool changed = Changed(before, after);
        const bool saved = ReadBackSaves();
        if (done && (changed || m_dialogs > 0 || saved))
            ++m_effective;
        else if (done)
            m_d.Note(QStringLiteral("  (nothing changed)"));
        // The panes and the buttons are read again after a window changed.
        if (changed && m_s.ProgramRunning())
            Look(after);
    }

    // A dialog stayed although Enter and Escape were given to it.
    QString Stuck() const { return m_stuck; }
    // The gestures that did what they meant (a menu opened, a key sent, a
    // file written), and those that failed, with why.
    int Effective() const { return m_effective; }
    const QStringList& Failures() const { return m_failures; }
    // A document the program saved that did not read back as it was
    // written: which and why.
    QString Unreadable() const { return m_unreadable; }
    int ReadBackCount() const { return m_readBack; }
    // The names of the files read back, once each time it was written.
    const QStringList& ReadBackNames() const { return m_readBackNames; }
    // Copies of the documents the program saved, each content once, for the
    // program to open again.
    const QStringList& SavedCopies() const { return m_copies; }

    // The program started on the document: empty once its window shows it
    // in front, with no message before it; else why not.
    QString OpenedByTheProgram(const QString& path)
    {
        const QString name = QFileInfo(path).fileName();
        m_d.Note(QStringLiteral("the program opens %1").arg(name));
        if (!m_s.StartProgram({path}))
            return QStringLiteral("the program did not start");
        const QString win = m_d.WaitActive(QStringLiteral("^") + QRegularExpression::escape(name), 60000);
        QString why;
        if (win.isEmpty()) {
            const QString active = m_d.Active();
            why = QStringLiteral("its window did not come; in front: \"%1\"")
                      .arg(active.isEmpty() ? QString() : m_s.XDo({QStringLiteral("getwindowname"), active}));
        } else if (!m_s.Answers(10000) ||
                   // A document with a table fits its cells once open, in a
                   // wait window in front for a while (long on a loaded
                   // machine); any other window in front stays there.
                   !WaitUntil(
                       m_s,
                       [&] {
                           return m_d.Active() == win &&
                                  m_s.WaitForWindow(QStringLiteral("^ｾﾙのｻｲｽﾞを自動調整しています。$"), 0).isEmpty();
                       },
                       60000)) {
            why = QStringLiteral("its window came, then another in front of it");
        }
        if (m_s.Output().contains(QStringLiteral("Sanitizer")))
            why += QStringLiteral(" a sanitizer's report:\n") + m_s.Output();
        if (!why.isEmpty())
            KeepInBuild(m_s.Grab(), "fuzz-open.png");
        m_s.StopProgram();
        return why;
    }

    // Every document written since the last look is opened by the
    // program's own reader in a fresh document, which is saved again: the
    // record after the printer's must come out byte for byte as the program
    // wrote it. The objects, the texts and the table are in that record,
    // and a field the writer dropped shifts what the reader takes for the
    // ones after it. TRUE when a document was written.
    bool ReadBackSaves()
    {
        const QMap<QString, std::pair<QDateTime, qint64>> now = Written();
        bool any = false;
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (m_written.value(it.key()) == it.value())
                continue;
            any = true;
            ++m_readBack;
            m_readBackNames << QFileInfo(it.key()).fileName();
            const QString why = ReadBack(it.key());
            m_d.Note(QStringLiteral("  (saved %1%2)").arg(QFileInfo(it.key()).fileName(),
                                                          why.isEmpty() ? QStringLiteral(", reads back") : QString()));
            if (!why.isEmpty() && m_unreadable.isEmpty())
                m_unreadable = QStringLiteral("%1 %2").arg(it.key(), why);
        }
        m_written = now;
        return any;
    }

private:
    int Roll(int n) { return int(m_step() % unsigned(n)); }
    // A gesture that failed: why, and the screen then, kept in the build
    // by the number of the failure.
    bool Failed(const QString& why)
    {
        m_d.Note(QStringLiteral("  (failed: %1)").arg(why));
        m_failures << why;
        KeepInBuild(m_s.Grab(), QStringLiteral("fuzz-failed-%1.png").arg(m_failures.size()).toUtf8().constData());
        return false;
    }
    QPoint In(const QRect& r)
    {
        return QPoint(r.left() + Roll(std::max(r.width(), 1)), r.top() + Roll(std::max(r.height(), 1)));
    }

    // TRUE when the pictures differ by more than a text cursor's blink: a
    // caret is a line one or two pixels wide.
    static bool Changed(const QImage& shotA, const QImage& shotB)
    {
        const QImage a = shotA.convertToFormat(QImage::Format_RGB32), b = shotB.convertToFormat(QImage::Format_RGB32);
        if (a.size() != b.size())
            return true;
        int left = a.width(), right = -1;
        for (int y = 0; y < a.height(); ++y) {
            const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            if (std::memcmp(pa, pb, size_t(a.bytesPerLine())) == 0)
                continue;
            for (int x = 0; x < a.width(); ++x)
                if (pa[x] != pb[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        return right - left > 3;
    }

    // The documents under the watched folder (the bad files and the read
    // back's own left out) and when each was written.
    QMap<QString, std::pair<QDateTime, qint64>> Written() const
    {
        QMap<QString, std::pair<QDateTime, qint64>> out;
        if (m_folder.isEmpty())
            return out;
        QDirIterator it(m_folder, {QStringLiteral("*.ovm"), QStringLiteral("*.ovt"), QStringLiteral("*.csv"),
                                   QStringLiteral("*.xls")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/bad/")) || path.contains(QLatin1String("/readback/")))
                continue;
            const QFileInfo info(path);
            out.insert(path, {info.lastModified(), info.size()});
        }
        return out;
    }

    QString ReadBack(const QString& path)
    {
        return path.endsWith(QLatin1String(".ovm"), Qt::CaseInsensitive) ? ReadBackDocument(path)
                                                                          : ReadBackTable(path);
    }

    // A table file read, written again in its format and read again: the
    // same cells, checks and sizes, and the same bytes as the program wrote.
    QString ReadBackTable(const QString& path)
    {
        const QString suffix = QFileInfo(path).suffix().toLower();
        const QString folder = m_s.Path(QStringLiteral("readback"));
        QDir().mkpath(folder);
        const QString again = folder + QStringLiteral("/again.") + suffix;
        QFile::remove(again);
        CLayboardDoc doc;
        QString why;
        std::unique_ptr<CTable> first = ReadTable(doc, path, &why, again);
        if (!first)
            return QStringLiteral("does not read: ") + why;
        if (!why.isEmpty())
            return QStringLiteral("reads or saves again with messages: ") + why;
        std::unique_ptr<CTable> second = ReadTable(doc, again, &why);
        if (!second)
            return QStringLiteral("saved again, does not read: ") + why;
        if (TableRecord(*first) != TableRecord(*second))
            return QStringLiteral("saved again, reads otherwise: its cells, checks or sizes differ");
        if (ReadAll(path) != ReadAll(again))
            return QStringLiteral("saved again, other bytes than the program wrote");
        return QString();
    }

    QString ReadBackDocument(const QString& path)
    {
        const QByteArray saved = ReadAll(path);
        QString why;
        std::unique_ptr<CLayboardDoc> first = m_d.Open(path, &why);
        if (!first)
            return QStringLiteral("does not read: ") + why;
        const QString folder = m_s.Path(QStringLiteral("readback"));
        QDir().mkpath(folder);
        if (!m_copied.contains(saved)) {
            m_copied.insert(saved);
            const QString copy = folder + QStringLiteral("/saved-%1.ovm").arg(m_copies.size() + 1);
            if (WriteAll(copy, saved))
                m_copies << copy;
        }
        const QString again = folder + QStringLiteral("/again.ovm");
        if (!first->OnSaveDocument(again))
            return QStringLiteral("read, but does not save again");
        const QByteArray rewritten = ReadAll(again);
        const qsizetype a = AfterPrinter(saved), b = AfterPrinter(rewritten);
        if (a < 0 || b < 0)
            return QStringLiteral("has no header");
        const QByteArray was = saved.mid(a), is = rewritten.mid(b);
        if (was == is)
            return QString();
        qsizetype at = 0;
        while (at < was.size() && at < is.size() && was[at] == is[at])
            ++at;
        QString part = QStringLiteral("a field of the document's own");
        if (std::unique_ptr<CLayboardDoc> second = m_d.Open(again, &why)) {
            const auto one = Parts(*first), two = Parts(*second);
            for (qsizetype i = 0; i < std::max(one.size(), two.size()); ++i)
                if (i >= one.size() || i >= two.size() || one[i] != two[i]) {
                    part = i < one.size() ? one[i].first : two[i].first;
                    break;
                }
        } else {
            part = QStringLiteral("the document saved again, which does not read: ") + why;
        }
        return QStringLiteral("reads back otherwise than it was written: %1 of %2 bytes after the printer agree, "
                              "then %3 differs")
            .arg(at)
            .arg(was.size())
            .arg(part);
    }

    bool MenuCommand()
    {
        if (m_ways.isEmpty())
            return false;
        const MenuWay& w = m_ways[Roll(int(m_ways.size()))];
        const QString name = w.text.section(QLatin1Char('\t'), 0, 0);
        m_d.Note(QStringLiteral("command %1").arg(name));
        for (const QStringList& keys : w.opens)
            if (!m_s.OpenMenu(keys, 5000))
                return Failed(QStringLiteral("the menu of \"%1\" did not open").arg(name));
        for (const QString& k : w.picks)
            if (!m_d.Key(k))
                return false;
        return true;
    }
    bool ToolButton()
    {
        if (m_buttons.isEmpty())
            return false;
        const auto& b = m_buttons[Roll(int(m_buttons.size()))];
        m_d.Note(QStringLiteral("tool button %1").arg(b.first.section(QLatin1Char('\t'), 0, 0)));
        m_d.Click(b.second.center());
        return true;
    }
    // A context menu opened by the right button there, then one of its
    // items by its letter, or none.
    bool ContextMenu(QPoint at, const char* const (&letters)[10], const char* what)
    {
        const QString letter = QString::fromLatin1(letters[Roll(10)]);
        if (!m_d.ClickForMenu(at))
            return Failed(QStringLiteral("%1 did not open").arg(QLatin1String(what)));
        return m_d.Key(letter);
    }
    bool OnLayout()
    {
        const int how = Roll(7);
        if (how == 0)
            m_d.Click(In(m_layout));
        else if (how == 1)
            m_d.DoubleClick(In(m_layout));
        else if (how == 2) {
            static const char* const letters[] = {"u", "r", "t", "c", "p", "d", "f", "b", "g", "Escape"};
            return ContextMenu(In(m_layout), letters, "the objects' menu");
        } else if (how == 3) {
            // The wheel: a scroll, with Ctrl a zoom.
            m_d.Move(In(m_layout));
            const QString button = Roll(2) ? QStringLiteral("4") : QStringLiteral("5");
            const bool zoom = Roll(2);
            m_d.Note(QStringLiteral("wheel %1%2").arg(button, zoom ? QStringLiteral(" with Ctrl") : QString()));
            if (zoom)
                m_s.XDo({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), button,
                         QStringLiteral("keyup"), QStringLiteral("ctrl")});
            else
                m_s.XDo({QStringLiteral("click"), button});
        } else {
            m_d.Drag(In(m_layout), In(m_layout));
        }
        return true;
    }
    bool OnGrid()
    {
        if (m_grid.isEmpty())
            return OnLayout();
        const int how = Roll(4);
        if (how == 0 || how == 1)
            m_d.Click(In(m_grid));
        else if (how == 2)
            m_d.DoubleClick(In(m_grid));
        else
            m_d.Drag(In(m_grid), In(m_grid));
        return true;
    }
    bool HeaderDrag()
    {
        if (m_headers.isEmpty())
            return OnLayout();
        m_d.Drag(m_headers[Roll(int(m_headers.size()))].center(), In(m_layout), 3);
        return true;
    }
    bool GridMenu()
    {
        if (m_grid.isEmpty() || m_headers.isEmpty())
            return false;
        // A column's header, or a cell of the records shown.
        const bool header = Roll(2);
        const QPoint at = header ? m_headers[Roll(int(m_headers.size()))].center() : In(m_cells);
        static const char* const letters[] = {"a", "i", "n", "c", "x", "d", "p", "u", "r", "Escape"};
        return ContextMenu(at, letters, header ? "a column's menu" : "a cell's menu");
    }
    // An entry of a tool bar's list: the zoom, the table's zoom, the face,
    // the size; by the mouse, or by the keys in the list.
    bool ToolbarList()
    {
        if (m_boxes.isEmpty())
            return false;
        const QRect box = m_boxes[Roll(int(m_boxes.size()))];
        if (Roll(2)) {
            m_d.Note(QStringLiteral("a tool bar's list by the mouse"));
            m_d.Click(QPoint(box.right() - 6, box.center().y()));
            const auto entries = m_d.ListUnder(m_title, box, 5000);
            if (entries.isEmpty())
                return Failed(QStringLiteral("the tool bar's list did not open"));
            const auto& [name, at] = entries[Roll(int(entries.size()))];
            m_d.Note(QStringLiteral("pick \"%1\"").arg(name));
            m_d.Click(at.center());
            return true;
        }
        QStringList keys;
        for (int i = 0, n = 1 + Roll(4); i < n; ++i)
            keys << (Roll(3) ? QStringLiteral("Down") : QStringLiteral("Up"));
        m_d.Note(QStringLiteral("a tool bar's list by the keys"));
        if (!m_d.PickByKeys(box, keys))
            return Failed(QStringLiteral("the tool bar's list did not open by Alt+Down or did not close"));
        return true;
    }
    // The border right of a header in the grid dragged, wider or narrower.
    bool GridBorder()
    {
        if (m_gridHeaders.size() < 2)
            return OnGrid();
        const QRect h = m_gridHeaders[Roll(int(m_gridHeaders.size()))];
        const QPoint from(h.right() + 1, h.center().y());
        m_d.Drag(from, from + QPoint(Roll(121) - 60, 0), 1, 8);
        return true;
    }
    // A cell clicked, a far key (the table's end or start, a page on or
    // back), then Delete or Ctrl+X on what the keys selected.
    bool GridFarKeys()
    {
        if (m_cells.isEmpty())
            return OnGrid();
        static const char* const far[] = {"ctrl+End", "ctrl+Home", "Prior", "Next"};
        m_d.Click(In(m_cells));
        return m_d.Key(QString::fromLatin1(far[Roll(4)])) &&
               m_d.Key(Roll(2) ? QStringLiteral("Delete") : QStringLiteral("ctrl+x"));
    }
    bool TypeText()
    {
        static const char* const texts[] = {"a", "xy", "123", "表", "住所 1-2", "ｶﾅ", "%d%s", "あいう"};
        return m_d.Type(QString::fromUtf8(texts[Roll(8)]));
    }
    bool Compose()
    {
        if (!m_d.InputMethod())
            return TypeText();
        m_d.Note(QStringLiteral("compose nihongo"));
        // Not waited on: what the focused widget does with it is its own.
        for (const char* k : {"ctrl+space"})
            m_s.Keys({QString::fromLatin1(k)});
        m_s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("nihongo")});
        for (const char* k : {"space", "Return", "ctrl+space"})
            m_s.Keys({QString::fromLatin1(k)});
        return true;
    }
    bool Keys()
    {
        static const char* const keys[] = {"Return", "Escape", "Tab", "Delete", "BackSpace", "Left", "Right",
                                           "Up",     "Down",   "F2",  "ctrl+a", "ctrl+c",    "ctrl+v", "ctrl+x",
                                           "Home",   "End",    "Next", "Prior", "shift+Tab", "alt+Return"};
        return m_d.Key(QString::fromLatin1(keys[Roll(int(std::size(keys)))]));
    }
    bool UndoRedo() { return m_d.Key(Roll(2) ? QStringLiteral("ctrl+z") : QStringLiteral("shift+ctrl+z")); }
    // Ctrl+S to the document open now, whichever it is: TRUE when a file
    // was written (a document that is not modified is not).
    bool Save()
    {
        QList<QDateTime> before;
        for (const QString& p : m_paths)
            before << QFileInfo(p).lastModified();
        if (!m_d.Key(QStringLiteral("ctrl+s")))
            return false;
        const auto written = [&] {
            for (int i = 0; i < m_paths.size(); ++i)
                if (QFileInfo(m_paths[i]).lastModified() != before[i])
                    return true;
            return false;
        };
        // The program writes as it takes the key: once it has answered
        // since, a file not written was not saved (however slow the machine).
        return WaitUntil(m_s, written, 3000) || (m_s.Answers(30000) && written());
    }
    bool Reopen()
    {
        // One time in four a bad file, which the program must refuse.
        const QString path = !m_badFiles.isEmpty() && Roll(4) == 0 ? m_badFiles[Roll(int(m_badFiles.size()))]
                                                                   : m_paths[Roll(int(m_paths.size()))];
        Save();
        Settle();
        m_d.Note(QStringLiteral("reopen %1").arg(QFileInfo(path).fileName()));
        const QString dialog = m_d.KeyOpens(QStringLiteral("ctrl+o"), QStringLiteral("^Orvantaファイルを開く$|^Orvanta Vista対応版$"));
        if (dialog.isEmpty())
            return Failed(QStringLiteral("the open dialog did not come"));
        // A save question first: Enter says yes. A document never saved is
        // then named first, which the next settling answers.
        if (m_s.XDo({QStringLiteral("getwindowname"), dialog}).startsWith(QStringLiteral("Orvanta Vista"))) {
            const QString next = m_d.Key(QStringLiteral("Return"))
                                     ? m_d.WaitActive(QStringLiteral("^Orvantaファイルを開く$|^名前を付けて保存$"), 10000)
                                     : QString();
            if (next.isEmpty())
                return Failed(QStringLiteral("the open dialog did not come after the save question"));
            if (m_s.XDo({QStringLiteral("getwindowname"), next}).startsWith(QStringLiteral("名前")))
                return false;
        }
        return m_d.EnterPath(path);
    }

    // One of the recent files from the file menu, by the number it shows
    // there: the document open now, or the one before it (once the other
    // document has been open).
    bool RecentFile()
    {
        const int n = 1 + Roll(int(m_paths.size()));
        m_d.Note(QStringLiteral("recent file %1").arg(n));
        if (!m_s.OpenMenu({QStringLiteral("alt+f")}, 5000))
            return Failed(QStringLiteral("the file menu did not open"));
        return m_d.Key(QString::number(n));
    }

    // What a dialog that comes gets, as a person answers it: Escape, Enter,
    // or a value typed into the box that has the focus (or the next one)
    // and Enter.
    void Answer(const QString& title)
    {
        // Values at the boxes' limits and past them, huge and negative, and
        // in full-width letters.
        static const char* const values[] = {"7",          "3",          "0",         "12.5",        "-1",
                                             "999999",     "abc",        "表 1",      "10000001",    "-10000001",
                                             "2147483648", "-99999999999", "1e308",   "１２３４５", "－３",
                                             "０．５"};
        const int how = int(m_answers() % 10);
        const QString value = QString::fromUtf8(values[m_answers() % std::size(values)]);
        const int bad = int(m_answers() % 4);
        // An open dialog is given a bad file now and then.
        if (!m_badFiles.isEmpty() && bad == 0 &&
            title.contains(QRegularExpression(QStringLiteral("開く|読み込み|^背景画像$|ｲﾒｰｼﾞ"))) &&
            !title.contains(QLatin1String("保存"))) {
            const QString file = m_badFiles[m_answers() % unsigned(m_badFiles.size())];
            m_d.Note(QStringLiteral("  a bad file to \"%1\":").arg(title));
            m_d.EnterPath(file);
            return;
        }
        if (how == 8 && m_d.InputMethod()) {
            // Digits composed through the input method come in full width.
            m_d.Note(QStringLiteral("  composed into \"%1\":").arg(title));
            m_d.Key(QStringLiteral("ctrl+a"));
            m_s.Keys({QStringLiteral("ctrl+space")});
            m_s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                     bad < 2 ? QStringLiteral("99999999999") : QStringLiteral("-12345")});
            m_s.Keys({QStringLiteral("Return")});
            m_s.Keys({QStringLiteral("ctrl+space")});
            m_d.Note(QStringLiteral("  Enter to \"%1\"").arg(title));
            m_s.Keys({QStringLiteral("Return")});
            return;
        }
        if (how < 4) {
            m_d.Note(QStringLiteral("  Escape to \"%1\"").arg(title));
            m_s.Keys({QStringLiteral("Escape")});
            return;
        }
        if (how >= 7) {
            m_d.Note(QStringLiteral("  typed into \"%1\":").arg(title));
            if (how == 9)
                m_d.Key(QStringLiteral("Tab"));
            m_d.Key(QStringLiteral("ctrl+a"));
            m_d.Type(value);
        }
        m_d.Note(QStringLiteral("  Enter to \"%1\"").arg(title));
        m_s.Keys({QStringLiteral("Return")});
    }

    // Until the main window has the focus and no menu is open: each dialog
    // that comes is answered once; one that stays after its answer gets
    // Escape, and so does every dialog after a few.
    void Settle()
    {
        const QString pid = QString::number(m_s.ProgramId());
        const auto popups = [&] {
            return m_s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid})
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size() -
                   1;
        };
        QString answered;
        int dialogs = 0;
        for (int round = 0; round < 14 && m_s.ProgramRunning(); ++round) {
            // A dialog a command opens takes a moment to come.
            WaitUntil(m_s, [&] { return m_d.Active() != m_d.Window(); }, round == 0 ? 700 : 300);
            const QString active = m_d.Active();
            if (active == m_d.Window() || active.isEmpty()) {
                if (popups() <= 0)
                    return;
                m_d.Key(QStringLiteral("Escape"));
                continue;
            }
            const QString title = m_s.XDo({QStringLiteral("getwindowname"), active});
            ++m_dialogs;
            if (active == answered || ++dialogs > 6) {
                m_d.Note(QStringLiteral("  Escape to \"%1\"").arg(title));
                m_s.Keys({QStringLiteral("Escape")});
            } else {
                Answer(title);
            }
            answered = active;
            WaitUntil(m_s, [&] { return m_d.Active() != active; }, 3000);
        }
        if (m_s.ProgramRunning() && m_d.Active() != m_d.Window())
            m_stuck = m_s.XDo({QStringLiteral("getwindowname"), m_d.Active()});
    }

    ScreenSession& m_s;
    GestureDriver& m_d;
    QStringList m_paths;
    QString m_title, m_stuck, m_unreadable, m_folder;
    QStringList m_badFiles, m_copies, m_readBackNames;
    QSet<QByteArray> m_copied;
    QMap<QString, std::pair<QDateTime, qint64>> m_written;
    int m_dialogs = 0, m_readBack = 0;
    QPoint m_corner{-1, -1};
    QList<QRect> m_gridHeaders, m_boxes;
    std::mt19937 m_rng, m_step, m_answers;
    QList<MenuWay> m_ways;
    int m_effective = 0;
    QStringList m_failures;
    QRect m_layout, m_grid, m_cells;
    QList<QRect> m_headers;
    QList<std::pair<QString, QRect>> m_buttons;
};

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariable(name).toInt(&ok);
    return ok ? v : fallback;
}

// The command that makes the same gestures up to the one given, against the
// same build of the program.
QString ReplayCommand(unsigned seed, int gestures)
{
    QStringList words = {QStringLiteral("FUZZ_SEED=%1").arg(seed), QStringLiteral("FUZZ_GESTURES=%1").arg(gestures)};
    for (const char* name : {"ORV_TEST_PROGRAM", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const QString value = qEnvironmentVariable(name); !value.isEmpty())
            words << QStringLiteral("%1='%2'").arg(QLatin1String(name), value);
    words << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=GestureFuzz.*");
    return words.join(QLatin1Char(' '));
}

} // namespace

TEST(GestureFuzz, RandomLegalGesturesFromASeedNeitherCrashNorHang)
{
    const unsigned seed = unsigned(EnvInt("FUZZ_SEED", int(QDateTime::currentSecsSinceEpoch() % 1000000000)));
    const int count = EnvInt("FUZZ_GESTURES", 40);
    const int seconds = EnvInt("FUZZ_SECONDS", 0);
    std::printf("gesture fuzz: seed %u\n", seed);
    std::fflush(stdout);
    ScreenSession s(QSize(kScreenW, kScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    GestureDriver d(s);
    QString why;
    ORV_NEED(d.UseInputMethod(&why), why.toStdString());
    // SANE's test device, so that a scan scans.
    const QString sane = s.Path(QStringLiteral("sane"));
    QDir().mkpath(sane);
    WriteAll(sane + QStringLiteral("/dll.conf"), "test\n");
    WriteAll(sane + QStringLiteral("/test.conf"), "number_of_devices 1\nbr_x 60.0\nbr_y 40.0\n");
    s.SetProgramVariable(QStringLiteral("SANE_CONFIG_DIR"), sane);
    // Two documents, the other one in the recent files already, as the
    // program left it when it ended last: the recent files hold both once
    // the first is open, and the reopening picks from them.
    const QString path = s.Path(QStringLiteral("fuzz.ovm")), other = s.Path(QStringLiteral("other.ovm"));
    ASSERT_TRUE(FuzzDocument(other));
    ASSERT_TRUE(FuzzDocument(path));
    {
        QDir().mkpath(s.Path(QStringLiteral("config/Tavrel")));
        QSettings profile(s.Path(QStringLiteral("config/Tavrel/Orvanta Vista対応版.ini")), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Recent File List/File1"), other);
    }
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("start.png"));

    // The bad files: a pipe that no one writes, a folder, an empty file and
    // a document cut in half.
    const QString bad = s.Path(QStringLiteral("bad"));
    QDir().mkpath(bad + QStringLiteral("/folder.ovm"));
    ASSERT_EQ(mkfifo(QFile::encodeName(bad + QStringLiteral("/pipe.ovm")).constData(), 0600), 0);
    ASSERT_TRUE(WriteAll(bad + QStringLiteral("/empty.ovm"), QByteArray()));
    const QByteArray whole = ReadAll(path);
    ASSERT_TRUE(WriteAll(bad + QStringLiteral("/cut.ovm"), whole.left(whole.size() / 2)));

    Fuzzer fuzz(s, d, {path, other}, seed);
    fuzz.SetTitle(QStringLiteral("^fuzz\\.ovm"));
    fuzz.SetBadFiles({bad + QStringLiteral("/pipe.ovm"), bad + QStringLiteral("/folder.ovm"),
                      bad + QStringLiteral("/empty.ovm"), bad + QStringLiteral("/cut.ovm")});
    fuzz.WatchSaves(s.Path(QString()));
    ASSERT_TRUE(fuzz.Look()) << d.Evidence(QStringLiteral("look.png"));
    QElapsedTimer clock;
    clock.start();
    int gestures = 0;
    const auto told = [&](const char* what) {
        return QStringLiteral("%1 at gesture %2 after %3 s with seed %4; replay: %5")
                   .arg(QLatin1String(what))
                   .arg(gestures)
                   .arg(clock.elapsed() / 1000)
                   .arg(seed)
                   .arg(ReplayCommand(seed, std::max(gestures, 1)))
                   .toStdString();
    };
    for (; gestures < count && (seconds <= 0 || clock.elapsed() < seconds * 1000LL);) {
        ++gestures;
        fuzz.Step();
        // The input method's bus monitor is read as it writes: a full pipe
        // would hold up its bus, and the program's calls on it.
        QCoreApplication::processEvents();
        // No legal gesture ends the program: a clean end is a fault too.
        ASSERT_TRUE(s.ProgramRunning()) << told("the program ended") << " with code " << s.ExitCode()
                                        << d.Evidence(QStringLiteral("ended.png"));
        ASSERT_FALSE(s.Output().contains(QStringLiteral("Sanitizer")))
            << told("a sanitizer's report") << d.Evidence(QStringLiteral("sanitizer.png"));
        if (!s.Answers(10000)) {
            const QString stacks = Stacks(s.ProgramId());
            FAIL() << told("no answer for 10 s") << d.Evidence(QStringLiteral("hang.png")) << "\nits threads:\n"
                   << stacks.toStdString();
        }
        ASSERT_TRUE(fuzz.Stuck().isEmpty()) << told("a dialog that Enter and Escape do not close: ")
                                            << fuzz.Stuck().toStdString() << d.Evidence(QStringLiteral("stuck.png"));
        ASSERT_TRUE(fuzz.Unreadable().isEmpty())
            << told("a saved document or table file that does not read back") << ": "
            << fuzz.Unreadable().toStdString() << d.Evidence(QStringLiteral("readback.png"));
    }
    // Ended through its menu, the program reports what it leaked (under the
    // address sanitizer); a save question is answered yes.
    d.Note(QStringLiteral("end of the program"));
    if (s.OpenMenu({QStringLiteral("alt+f")}, 10000) && d.Key(QStringLiteral("x"))) {
        for (int round = 0; round < 8 && !s.WaitForProgramEnd(3000); ++round)
            if (d.Active() != d.Window())
                s.Keys({QStringLiteral("Return")});
    }
    EXPECT_TRUE(s.WaitForProgramEnd(120000)) << told("the program did not end by its menu")
                                             << d.Evidence(QStringLiteral("end.png"));
    // A leak of ours has a root: a direct leak. Memory that only a cycle
    // holds is reported as indirect alone; the input method's plugin leaves
    // such cycles of pending D-Bus calls at the exit, and their stacks end
    // in the toolkit's frames, which a suppression cannot tell from ours.
    QString report = s.Output();
    const bool leaked = report.contains(QLatin1String("Direct leak of"));
    report.remove(QRegularExpression(QStringLiteral("==\\d+==ERROR: LeakSanitizer.*SUMMARY: AddressSanitizer: [^\\n]*leaked"),
                                     QRegularExpression::DotMatchesEverythingOption |
                                         QRegularExpression::InvertedGreedinessOption));
    EXPECT_FALSE(leaked) << told("a leak at the end") << d.Evidence(QStringLiteral("leak.png"));
    EXPECT_FALSE(report.contains(QStringLiteral("Sanitizer")))
        << told("a sanitizer's report at the end") << d.Evidence(QStringLiteral("end-report.png"));
    // What the answer to the save question wrote reads back too.
    fuzz.ReadBackSaves();
    EXPECT_TRUE(fuzz.Unreadable().isEmpty())
        << told("a document or table file saved at the end that does not read back") << ": "
        << fuzz.Unreadable().toStdString();
    // Each document saved is opened once by the program itself.
    for (const QString& copy : fuzz.SavedCopies()) {
        const QString why = fuzz.OpenedByTheProgram(copy);
        EXPECT_TRUE(why.isEmpty()) << told("a saved document that the program does not open") << ": "
                                   << copy.toStdString() << ": " << why.toStdString();
    }
    std::printf("gesture fuzz: %d gestures (%d asked for%s) in %lld s with seed %u: %d took effect, %d failed, "
                "%d saved files read back (%s), %d documents opened again\n",
                gestures, count, gestures < count ? ", stopped by FUZZ_SECONDS" : "", clock.elapsed() / 1000, seed,
                fuzz.Effective(), int(fuzz.Failures().size()), fuzz.ReadBackCount(),
                qPrintable(fuzz.ReadBackNames().join(QStringLiteral(", "))), int(fuzz.SavedCopies().size()));
    for (const QString& f : fuzz.Failures())
        std::printf("  failed: %s\n", qPrintable(f));
    EXPECT_GE(fuzz.Effective() * 3, gestures) << "fewer than a third of the gestures took effect: "
                                              << fuzz.Failures().join(QStringLiteral("; ")).toStdString()
                                              << "\nthe last gestures:\n  "
                                              << d.LastGestures().join(QStringLiteral("\n  ")).toStdString();
}
