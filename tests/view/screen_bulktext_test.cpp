// The bulk-text grid ended with the right button in the real program on a
// real X server: on X the context-menu event comes with the press, which
// asks whether to make the texts; once the question is answered with the
// pointer, no context menu opens, and the grid has become text objects.
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include "app/layboarddoc.h"
#include "objects/drawobj.h"
#include "programdocs.h"
#include "screenlook.h"
#include "screentyping.h"
#include "tests/common/keepshot.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

// The program's windows that show.
int ShownWindows(ScreenSession& s)
{
    return int(s.XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(s.ProgramId())})
                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   .size());
}

} // namespace

TEST(SeenAsAPerson, TheRightClickThatEndsTheBulkTextGridOpensNoContextMenu)
{
    ScreenSession s(QSize(kTypingScreenW, kTypingScreenH));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("bulk.ovm"));
    const CRect grid(100, 300, 500, 500);  // as the stored kind lays it
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(AddStoredKind(doc, StoredKind::BulkText));
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    ASSERT_TRUE(s.StartProgram({path}));
    const QString win = s.WaitForWindow(QStringLiteral("^bulk\\.ovm"));
    ASSERT_FALSE(win.isEmpty()) << s.Output().toStdString();
    const QImage shot = s.GrabWhen([](const QImage& img) { return MarkerAt(img).x() >= 0; });
    const QPoint o = MarkerAt(shot);
    ASSERT_GE(o.x(), 0);
    ASSERT_TRUE(s.Focus(win));
    const int before = ShownWindows(s);

    const QPoint on = o + QPoint(grid.CenterPoint().x, grid.CenterPoint().y);
    s.XDo({QStringLiteral("mousemove"), QString::number(on.x()), QString::number(on.y()), QStringLiteral("click"),
           QStringLiteral("3")});
    const QString title = QStringLiteral("^文字ｵﾌﾞｼﾞｪｸﾄ作成$");
    ASSERT_FALSE(s.WaitForWindow(title).isEmpty()) << "no question after the right click";
    const QRect yes = ButtonOn(s, title, QStringLiteral("はい"));
    ASSERT_FALSE(yes.isEmpty()) << "no はい button";
    ClickAt(s, yes.center());
    ASSERT_TRUE(WaitUntil(s, [&] { return s.WaitForWindow(title, 100).isEmpty(); }, 15000));

    // A menu would show at once; Ctrl+S would go to it. The save shows that
    // the window has the keys, and no other window of the program shows.
    const FileStamp saved = StampOf(path);
    ASSERT_TRUE(s.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(WaitForReplaced(s, path, saved)) << "not saved";
    KeepInBuild(s.Grab(), "bulktext-ended.png");
    EXPECT_EQ(ShownWindows(s), before) << "a context menu opened after the question";
    s.StopProgram();

    CLayboardDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_FALSE(doc.GetObjects().isEmpty());
    for (CDrawObj* obj : doc.GetObjects())
        EXPECT_EQ(obj->m_nKind, kindText);
}
