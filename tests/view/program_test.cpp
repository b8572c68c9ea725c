// The built program itself (not a test binary, which links more than the
// program does) opening documents given on its command line.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include "programdocs.h"
#include "tests/common/screensession.h"
#include "tests/common/files.h"
#include "tests/common/needs.h"
#include "tests/common/keepshot.h"
#include "platform/stringtable.h"
#include <QImage>
#include <QThread>
#include <sys/stat.h>
#include "screenlook.h"

namespace {

class ProgramRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_session = new ScreenSession; }
    static void TearDownTestSuite()
    {
        delete s_session;
        s_session = nullptr;
    }
    void SetUp() override
    {
        ORV_NEED(s_session->Ok(), s_session->Why().toStdString());
    }
    void TearDown() override { s_session->StopProgram(); }
    static ScreenSession* s_session;
};
ScreenSession* ProgramRun::s_session = nullptr;

// A form of the size: light, a magenta square at its top-left corner and a
// dark one at its bottom-right corner.
QImage TwoCornerForm(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(235, 235, 220));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            img.setPixel(x, y, qRgb(255, 0, 255));
            img.setPixel(w - 1 - x, h - 1 - y, qRgb(0, 90, 0));
        }
    return img;
}

QRgb FormColour(QPoint p)
{
    if (p.x() < 40 && p.y() < 40)
        return qRgb(255, 0, 255);
    if (p.x() >= 800 - 40 && p.y() >= 700 - 40)
        return qRgb(0, 90, 0);
    return qRgb(235, 235, 220);
}

// The form's top-left corner on the screen, or (-1, -1).
QPoint FormCorner(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(255, 0, 255))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

// The screen shows the form's pixel p (the form at 100 %, its corner at o).
bool FormPixel(const QImage& shot, QPoint o, QPoint p)
{
    const QPoint at = o + p;
    return shot.rect().contains(at) && shot.pixel(at) == FormColour(p);
}

// The bounding box of the pixels in the area that differ between the two.
QRect Changed(const QImage& a, const QImage& b, const QRect& area)
{
    QRect box;
    if (a.size() != b.size())
        return a.rect();
    const QRect in = area & a.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(ProgramRun, OpensADocumentOfEachStoredKind)
{
    ScreenSession& s = *s_session;
    // Opens the document and grabs the screen once the check holds; a null
    // picture when the document did not open.
    const auto open = [&](const QString& name, const std::function<void(CLayboardDoc&)>& fill,
                          const std::function<bool(const QImage&)>& settled) {
        const QString path = s.Path(name + QStringLiteral(".ovm"));
        {
            CLayboardDoc doc;
            fill(doc);
            EXPECT_TRUE(doc.OnSaveDocument(path));
        }
        if (!s.StartProgram({path}))
            return QImage();
        // The title names the file once it is open; a failed open leaves
        // "無題" under a message box and ends the program.
        const QString title = QRegularExpression::escape(QFileInfo(path).fileName());
        if (s.WaitForWindow(QStringLiteral("^%1").arg(title)).isEmpty()) {
            ADD_FAILURE() << name.toStdString() << " did not open: " << s.Output().toStdString();
            return QImage();
        }
        QImage shot = s.GrabWhen(settled);
        s.StopProgram();
        return shot;
    };
    const auto withForm = [](CLayboardDoc& doc) { EXPECT_TRUE(SetStoredBackground(doc, TwoCornerForm(800, 700))); };
    // Maximised with the picture painted to the bottom right of the pane.
    const auto formShown = [](const QImage& img) {
        const QPoint o = FormCorner(img);
        return o.x() >= 0 && o.x() <= 2 && FormPixel(img, o, QPoint(700, 600));
    };
    const QImage plain = open(QStringLiteral("plain"), withForm, formShown);
    ASSERT_FALSE(plain.isNull());
    const QPoint o = FormCorner(plain);
    ASSERT_GE(o.x(), 0);
    // Where a kind drawn over the form changed the pane.
    const auto drawnAt = [&](const QImage& img) { return Changed(plain, img, QRect(o, QSize(800, 700))).translated(-o); };

    for (const StoredKindCase& c : kStoredKinds) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("kind-%1").arg(QLatin1String(c.name));
        switch (c.kind) {
        case StoredKind::Text:
        case StoredKind::BulkText:
        case StoredKind::Guide: {
            // Drawn where the kind lies: the text object's and the grid's
            // rectangles, the guide's thin line across the pane at 150.
            const QRect where = c.kind == StoredKind::Text       ? QRect(QPoint(120, 120), QPoint(520, 220))
                                : c.kind == StoredKind::BulkText ? QRect(QPoint(100, 300), QPoint(500, 500))
                                                                 : QRect();
            const auto inPlace = [&](const QImage& img) {
                const QRect d = drawnAt(img);
                if (d.isEmpty())
                    return false;
                if (c.kind != StoredKind::Guide)
                    return where.adjusted(-3, -3, 3, 3).contains(d) && d.width() > where.width() / 2 &&
                           d.height() > where.height() / 2;
                return (d.width() <= 5 && std::abs(d.center().x() - 150) <= 3 && d.height() > 500) ||
                       (d.height() <= 5 && std::abs(d.center().y() - 150) <= 3 && d.width() > 600);
            };
            const QImage shot = open(name, [&](CLayboardDoc& doc) {
                withForm(doc);
                EXPECT_TRUE(AddStoredKind(doc, c.kind));
                doc.SetGuidesShown(TRUE);
            },
                                     [&](const QImage& img) { return formShown(img) && inPlace(img); });
            KeepInBuild(shot, qPrintable(name + QStringLiteral(".png")));
            EXPECT_TRUE(!shot.isNull() && inPlace(shot)) << "changed " << drawnAt(shot).x() << "," << drawnAt(shot).y()
                                                         << " " << drawnAt(shot).width() << "x" << drawnAt(shot).height();
            break;
        }
        case StoredKind::Background: {
            // The stored picture itself, whole, at the pane's corner.
            const QImage shot = open(name, withForm, formShown);
            KeepInBuild(shot, qPrintable(name + QStringLiteral(".png")));
            ASSERT_FALSE(shot.isNull());
            const QPoint at = FormCorner(shot);
            for (QPoint p : {QPoint(45, 45), QPoint(799, 0), QPoint(0, 699), QPoint(799, 699), QPoint(400, 350)})
                EXPECT_TRUE(FormPixel(shot, at, p)) << p.x() << "," << p.y();
            break;
        }
        case StoredKind::Table: {
            // The table pane shows the stored cell's text: the same table
            // without it differs only around that cell (its column widens to
            // the text), right of the layout.
            const auto table = [](const QString& text) {
                return [text](CLayboardDoc& doc) {
                    EXPECT_TRUE(AddStoredKind(doc, StoredKind::Table));
                    doc.m_pTable->SetCellText(1, 1, text);
                };
            };
            const auto split = [](const QImage& img) { return img.copy(0, 160, img.width(), img.height() - 190); };
            // Settled: two pictures in a row the same.
            QImage last;
            const QImage empty = open(name + QStringLiteral("-empty"), table(QString()), [&](const QImage& img) {
                const bool same = split(img) == split(last);
                last = img;
                return same;
            });
            ASSERT_FALSE(empty.isNull());
            const auto cellShown = [&](const QImage& img) {
                const QRect d = Changed(split(empty), split(img), split(img).rect());
                return !d.isEmpty() && d.left() > img.width() / 3 && d.width() < 80 && d.height() < 80;
            };
            const QImage shot = open(name, table(QStringLiteral("表")), [&](const QImage& img) { return cellShown(img); });
            KeepInBuild(shot, qPrintable(name + QStringLiteral(".png")));
            const QRect d = shot.isNull() ? QRect() : Changed(split(empty), split(shot), split(shot).rect());
            EXPECT_TRUE(!shot.isNull() && cellShown(shot)) << "changed " << d.x() << "," << d.y() << " " << d.width() << "x"
                                                           << d.height();
            break;
        }
        }
    }
}

TEST_F(ProgramRun, AFileThatIsNotADocumentIsRefusedWithTheReason)
{
    ScreenSession& s = *s_session;
    for (const char* name : {"picture.bmp", "notes.txt"}) {
        SCOPED_TRACE(name);
        const QString path = s.Path(QString::fromLatin1(name));
        ASSERT_TRUE(WriteAll(path, "not a document"));
        ASSERT_TRUE(s.StartProgram({path}));
        // The message box carries the program's title and says why, as a
        // screen reader reads it; answering it ends the program as a damaged
        // document does.
        const QString box = s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"));
        ASSERT_FALSE(box.isEmpty()) << s.Output().toStdString();
        ASSERT_EQ(LoadResString(61668), QStringLiteral("ﾌｧｲﾙを読み込むことができません。"));
        const QString reason = path + QStringLiteral("\nﾌｧｲﾙを読み込むことができません。");
        QString why;
        const auto says = [](const QList<Accessible>& tree) {
            QStringList labels;
            for (const Accessible& a : tree)
                if (a.showing && a.role == QLatin1String("label"))
                    labels << a.name;
            return labels;
        };
        const QList<Accessible> tree = s.AccessibleTreeWhen(
            QStringLiteral("^Orvanta Vista対応版$"), [&](const QList<Accessible>& t) { return says(t).contains(reason); }, 30000, &why);
        ASSERT_FALSE(tree.isEmpty()) << why.toStdString();
        EXPECT_EQ(tree.first().role, QStringLiteral("alert message"));
        EXPECT_EQ(says(tree), QStringList{reason});
        ASSERT_TRUE(s.Focus(box)) << s.Output().toStdString();
        ASSERT_TRUE(s.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(s.WaitForProgramEnd());
        EXPECT_NE(s.ExitCode(), 0);
    }
}

// A named pipe given for a document on the command line, typed into File >
// Open, or typed into the table-data dialog: each is refused at once with a
// message that names it (an open would wait for a writer for ever), and the
// window goes on painting what it showed.
TEST_F(ProgramRun, APipeNamedAsADocumentOrTableDataIsRefusedAndTheWindowGoesOn)
{
    ScreenSession& s = *s_session;
    const QString form = s.Path(QStringLiteral("pipes.ovm"));
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(900, 700)));
        ASSERT_TRUE(doc.OnSaveDocument(form));
    }
    const QString pipeDoc = s.Path(QStringLiteral("pipe.ovm"));
    const QString pipeCsv = s.Path(QStringLiteral("pipe.csv"));
    for (const QString& p : {pipeDoc, pipeCsv}) {
        QFile::remove(p);
        ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    }
    // The message box that names the pipe, answered.
    const auto refused = [&](const QString& pipe) {
        const QString box = s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"));
        if (box.isEmpty())
            return ::testing::AssertionFailure() << "no message box " << s.Output().toStdString();
        const QString text = pipe + QStringLiteral("\nは通常のﾌｧｲﾙではないため、開くことができません。");
        QString why;
        if (!s.ShowsLabel(QStringLiteral("^Orvanta Vista対応版$"), text, 30000, &why))
            return ::testing::AssertionFailure() << "the box does not name the pipe " << why.toStdString();
        if (!s.Focus(box))
            return ::testing::AssertionFailure() << "the box never took the focus";
        s.Keys({QStringLiteral("Return")});
        for (int waited = 0; waited < 20000; waited += 100) {
            if (s.WaitForWindow(QStringLiteral("^Orvanta Vista対応版$"), 100).isEmpty())
                return ::testing::AssertionSuccess();
            QThread::msleep(100);
        }
        return ::testing::AssertionFailure() << "the box stayed";
    };

    // On the command line: refused, and start-up ends as for a damaged file.
    ASSERT_TRUE(s.StartProgram({pipeDoc}));
    EXPECT_TRUE(refused(pipeDoc));
    ASSERT_TRUE(s.WaitForProgramEnd());
    EXPECT_NE(s.ExitCode(), 0);

    ASSERT_TRUE(s.StartProgram({form}));
    const QString win = s.WaitForWindow(QStringLiteral("^pipes\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    // The window as it settles after the open (the cells fitted), shown twice
    // alike.
    QImage last;
    const QImage before = s.GrabWhen([&](const QImage& img) {
        const bool settled = MarkerAt(img).x() >= 0 && img == last;
        last = img;
        return settled;
    });
    ASSERT_GE(MarkerAt(before).x(), 0);
    // The layout pane, from the form's corner down to above the status bar.
    const QRect layout(MarkerAt(before), QPoint(before.width() - 1, before.height() - 60));
    const struct Route {
        QStringList keys;
        QString dialog;
        QString pipe;
    } routes[] = {
        {{QStringLiteral("ctrl+o")}, QStringLiteral("Orvantaファイルを開く"), pipeDoc},
        {{QStringLiteral("alt+d"), QStringLiteral("t")}, QStringLiteral("表ﾃﾞｰﾀの読み込み"), pipeCsv},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.dialog.toStdString());
        ASSERT_TRUE(s.Focus(win));
        if (r.keys.size() > 1) {
            ASSERT_TRUE(s.OpenMenu({r.keys[0]}));
            ASSERT_TRUE(s.Keys({r.keys[1]}));
        } else {
            ASSERT_TRUE(s.Keys(r.keys));
        }
        const QString dlg = s.WaitForWindow(r.dialog);
        ASSERT_FALSE(dlg.isEmpty()) << s.Output().toStdString();
        ASSERT_TRUE(s.Focus(dlg));
        s.XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), r.pipe});
        s.Keys({QStringLiteral("Return")});
        EXPECT_TRUE(refused(r.pipe));
        // The layout paints again what it showed where the dialogs were, and
        // the window keeps its document.
        const QImage after = s.GrabWhen([&](const QImage& img) { return Changed(before, img, layout).isEmpty(); }, 15000);
        EXPECT_TRUE(Changed(before, after, layout).isEmpty()) << "the window was not painted again";
        EXPECT_FALSE(s.WaitForWindow(QStringLiteral("^pipes\\.ovm"), 2000).isEmpty());
        EXPECT_TRUE(s.ProgramRunning()) << s.Output().toStdString();
    }
}
