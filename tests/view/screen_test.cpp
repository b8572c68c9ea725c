// The real program on a real X server (Xvfb, the xcb platform), as a person
// starts it: the screen is grabbed once the window has settled and read for
// what a person sees.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "table/table.h"

namespace {

constexpr int kScreenW = 1280, kScreenH = 1024;
const QRgb kMarker = qRgb(255, 0, 255);

// The background: a marker square at the top-left corner, then bands whose
// colour tells the image column and row.
QRgb BackgroundAt(int x, int y)
{
    if (x < 40 && y < 40)
        return kMarker;
    return qRgb(60 + (x / 50) % 4 * 40, 60 + (y / 50) % 4 * 40, 200);
}

QImage Background(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, BackgroundAt(x, y));
    return img;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The real program on its own X server with a window manager (a person's
// desktop has one: it is the one that maximises), with the environment and
// arguments given; the screenshot it saved once its window had settled, null
// when it never got so far.
QImage RunProgram(QTemporaryDir& dir, const QStringList& args, const QList<std::pair<QString, QString>>& extraEnv = {})
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString png = dir.filePath(QStringLiteral("screen.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("ORV_TEST_SCREENSHOT"), png);
    for (const auto& [name, value] : extraEnv)
        env.insert(name, value);
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    // timeout ends xvfb-run, and with it the server and the program, if the
    // program never gets as far as the screenshot.
    QStringList command = {QStringLiteral("60"), xvfb, QStringLiteral("-a"), QStringLiteral("-s"),
                           QStringLiteral("-screen 0 %1x%2x24").arg(kScreenW).arg(kScreenH),
                           QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("\"$0\" & sleep 1; exec \"$@\""), wm,
                           QStringLiteral(ORV_BIN_DIR "/orvanta")};
    command += args;
    proc.start(QStringLiteral("timeout"), command);
    EXPECT_TRUE(proc.waitForFinished(90000)) << proc.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(png)) << proc.readAll().toStdString();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

bool HasScreenTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

} // namespace

TEST(SeenAsAPerson, MaximisedWindowWithMenusToolbarsStatusBarAndTheBackgroundImage)
{
    if (!HasScreenTools())
        GTEST_SKIP() << "xvfb-run or openbox is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bmp = dir.filePath(QStringLiteral("form.bmp"));
    ASSERT_TRUE(Background(1654, 2339).save(bmp, "BMP"));
    QImage shot = RunProgram(dir, {}, {{QStringLiteral("ORV_TEST_BACKGROUND"), bmp}});
    ASSERT_EQ(shot.size(), QSize(kScreenW, kScreenH));
    if (const QByteArray keep = qgetenv("ORV_KEEP_SCREENSHOT"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));

    // The layout pane's top-left corner: the first marker pixel.
    int ox = -1, oy = -1;
    for (int y = 0; y < kScreenH && oy < 0; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (shot.pixel(x, y) == kMarker) {
                ox = x;
                oy = y;
                break;
            }
    ASSERT_GE(ox, 0) << "the background image is not on the screen";
    // Maximised: the pane starts at the left edge of the screen, below the
    // menu bar and four rows of toolbars.
    EXPECT_LE(ox, 2);
    EXPECT_GT(oy, 4 * 22 + 18);
    EXPECT_LT(oy, 300);
    // The image at 100 %, across the whole width and down to the bottom,
    // where the scroll bar and the status bar end it.
    // (Away from the grid dots every 10 image pixels and the text object.)
    for (QPoint p : {QPoint(203, 307), QPoint((kScreenW - 40 - ox) / 10 * 10 + 3, 63), QPoint(77, (kScreenH - oy - 80) / 10 * 10 + 5)}) {
        const QRgb seen = shot.pixel(ox + p.x(), oy + p.y());
        EXPECT_TRUE(Near(seen, BackgroundAt(p.x(), p.y())))
            << p.x() << "," << p.y() << " shows " << QColor(seen).name().toStdString();
    }
    // The bottom rows are the status bar, not the image.
    const QRgb bottom = shot.pixel(kScreenW / 2, kScreenH - 5);
    EXPECT_FALSE(Near(bottom, BackgroundAt(kScreenW / 2 - ox, kScreenH - 5 - oy)));
    // Above the pane: menu bar and toolbars, in the window's colour with the
    // dark pixels of their texts and pictures.
    int dark = 0;
    for (int y = 0; y < oy; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (qGray(shot.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 500);
}

TEST(SeenAsAPerson, LayoutLeftAndTenJapaneseRecordsRightThreeCheckedCurrentMarked)
{
    if (!HasScreenTools())
        GTEST_SKIP() << "xvfb-run or openbox is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A document whose table holds ten records, the 2nd, 5th and 8th checked
    // and the 5th the current one.
    const QString path = dir.filePath(QStringLiteral("名簿.ovm"));
    {
        CLayboardDoc doc;
        std::unique_ptr<CTable> table = CTable::CreateDetached(&doc);
        ASSERT_TRUE(table->NewTable(10, 2));
        const char* const names[] = {"佐藤 一郎", "鈴木 花子", "高橋 健", "田中 美咲", "伊藤 翔",
                                     "渡辺 真由", "山本 大輔", "中村 彩", "小林 誠", "加藤 由美"};
        for (int r = 0; r < 10; ++r) {
            table->SetCell(r, 0, WStringFromCString(QString::fromUtf8(names[r])));
            table->SetCell(r, 1, WStringFromCString(QStringLiteral("%1").arg(r + 1)));
            table->SetRowCheck(r, r == 1 || r == 4 || r == 7);
        }
        table->SetCurrentRow(4);
        doc.m_pTable = table.release();
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    const QImage shot = RunProgram(dir, {path});
    ASSERT_EQ(shot.size(), QSize(kScreenW, kScreenH));
    if (const QByteArray keep = qgetenv("ORV_KEEP_SCREENSHOT"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));
    // The marked row header of the current record: one band of its colour,
    // in the right half of the screen.
    const QRgb marked = qRgb(255, 214, 120);
    int left = kScreenW, right = -1, top = kScreenH, bottom = -1;
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            if (Near(shot.pixel(x, y), marked)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no current record marked";
    EXPECT_GT(left, kScreenW / 3);
    EXPECT_LT(bottom - top, 40);
    // The row header sits fifth of ten rows: four row heights below the
    // first data row, which lies below the column headers.
    EXPECT_GT(top, 4 * 22 + 18 + 4 * 15);
}
