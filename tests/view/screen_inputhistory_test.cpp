// The input history fed from the text sheet, through the real program under
// a real X server: lines typed into the sheet's text box and confirmed with
// OK are offered by the sheet's list the next time it opens, travel in the
// saved document and are kept in the profile when the program ends.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "gestures.h"
#include "objects/drawrect.h"
#include "platform/profile.h"
#include "programdocs.h"
#include "tests/common/needs.h"
#include "tests/common/screensession.h"

namespace {

const CRect kText(150, 150, 550, 250);
const QString kTextSheet = QStringLiteral("^文字ｵﾌﾞｼﾞｪｸﾄ属性設定$");

QRect Q(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The sheet's list of fixed texts and recent input: the combo box in the row
// under the text box, the left one of that row.
QRect WordList(ScreenSession& s)
{
    const QList<Accessible> tree = s.AccessibleTreeWhen(kTextSheet, [](const QList<Accessible>& t) {
        for (const Accessible& a : t)
            if (a.showing && a.role == QStringLiteral("combo box"))
                return true;
        return false;
    });
    QRect textBox;
    for (const Accessible& a : tree)
        if (a.ShownTextBox() && a.extents.height() >= 80)
            textBox = a.extents;
    QRect best;
    for (const Accessible& a : tree) {
        if (!a.showing || a.role != QStringLiteral("combo box") || textBox.isEmpty() ||
            a.extents.top() < textBox.bottom())
            continue;
        if (best.isEmpty() || a.extents.top() < best.top() ||
            (a.extents.top() == best.top() && a.extents.left() < best.left()))
            best = a.extents;
    }
    return best;
}

// The items of the combo box at that place: the list items below it in the
// window's tree (a combo box gives its items whether its list is open or not).
QStringList ItemsOf(ScreenSession& s, const QRect& list)
{
    const QList<Accessible> tree = s.AccessibleTree(kTextSheet);
    QStringList items;
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (tree[i].role != QStringLiteral("combo box") || tree[i].extents != list)
            continue;
        for (qsizetype j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j)
            if (tree[j].role == QStringLiteral("list item"))
                items << tree[j].name;
        break;
    }
    return items;
}

} // namespace

// Two lines typed into the text sheet's box, OK: the line that ends with a
// line feed is offered by the list when the sheet opens again, after the
// fixed text (the line still being written is not taken, as in the in-place
// editor); picked there it is appended on a line of its own, and OK takes
// the line before it too. The saved file holds both in its input history,
// and the profile keeps them when the program ends.
TEST(SeenAsAPerson, LinesTypedIntoTheTextSheetAreOfferedByItsListNextTime)
{
    ScreenSession s(QSize(1280, 1024));
    ORV_NEED(s.Ok(), s.Why().toStdString());
    const QString path = s.Path(QStringLiteral("history.ovm"));
    // The documents this process makes and reads take their lists from a
    // profile of their own, empty, and leave the user's alone.
    SetProfileFile(s.Path(QStringLiteral("thisprocess.ini")));
    struct ProfileBack {
        ~ProfileBack() { SetProfileFile(QString()); }
    } profileBack;
    {
        CLayboardDoc doc;
        ASSERT_TRUE(SetStoredBackground(doc, MarkedForm(1654, 2339)));
        ASSERT_TRUE(doc.AddObject(PlainText(doc, kText, u"文字", false)));
        doc.m_fixWords = QStringList{QStringLiteral("FIXED")};
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    GestureDriver d(s);
    ASSERT_TRUE(d.Start(path)) << d.Evidence(QStringLiteral("history-nostart.png"));
    ASSERT_TRUE(d.Select(Q(kText))) << d.Evidence(QStringLiteral("history-notselected.png"));

    ASSERT_FALSE(d.KeyOpens(QStringLiteral("alt+Return"), kTextSheet).isEmpty())
        << d.Evidence(QStringLiteral("history-nosheet.png"));
    ASSERT_TRUE(d.Type(QStringLiteral("LINE1")));
    ASSERT_TRUE(d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(d.Type(QStringLiteral("LINE2")));
    ASSERT_TRUE(d.ClickWidget(kTextSheet, QStringLiteral("OK"), QStringLiteral("push button")))
        << d.Evidence(QStringLiteral("history-nook.png"));
    ASSERT_TRUE(d.WaitMain()) << d.Evidence(QStringLiteral("history-notback.png"));

    ASSERT_FALSE(d.KeyOpens(QStringLiteral("alt+Return"), kTextSheet).isEmpty())
        << d.Evidence(QStringLiteral("history-nosheet2.png"));
    const QRect list = WordList(s);
    ASSERT_FALSE(list.isEmpty()) << d.Evidence(QStringLiteral("history-nolist.png"));
    const QStringList offered = ItemsOf(s, list);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("FIXED"), QStringLiteral("LINE1")}))
        << offered.join(u'|').toStdString() << d.Evidence(QStringLiteral("history-offered.png"));
    d.Click(list.center());
    ASSERT_TRUE(d.ClickWidget(kTextSheet, QStringLiteral("LINE1"), QStringLiteral("list item")))
        << d.Evidence(QStringLiteral("history-nopick.png"));
    ASSERT_TRUE(d.ClickWidget(kTextSheet, QStringLiteral("OK"), QStringLiteral("push button")))
        << d.Evidence(QStringLiteral("history-nook2.png"));
    ASSERT_TRUE(d.WaitMain()) << d.Evidence(QStringLiteral("history-notback2.png"));

    ASSERT_TRUE(d.SaveByKey(path)) << d.Evidence(QStringLiteral("history-notsaved.png"));
    {
        const std::unique_ptr<CLayboardDoc> saved = d.Read(path);
        ASSERT_NE(saved, nullptr);
        ASSERT_FALSE(saved->GetObjects().isEmpty());
        const QString text = QString::fromStdU16String(saved->GetObjects()[0]->m_text);
        // The pick comes on a line of its own: LINE2 now ends with a line
        // feed and is taken at this OK.
        EXPECT_EQ(text.split(QRegularExpression(QStringLiteral("\\r?\\n"))),
                  (QStringList{QStringLiteral("LINE1"), QStringLiteral("LINE2"), QStringLiteral("LINE1")}))
            << text.toStdString();
        EXPECT_EQ(saved->m_inputHistory, (QStringList{QStringLiteral("LINE1"), QStringLiteral("LINE2")}));
    }

    // The program ended by its menu, its question (終了しますか？) answered
    // with Enter: the document's lists go to the profile.
    const QString question = QStringLiteral("^Orvanta Vista対応版$");
    ASSERT_FALSE(d.Menu({QStringLiteral("alt+f"), QStringLiteral("x")}, question).isEmpty())
        << d.Evidence(QStringLiteral("history-noquestion.png"));
    ASSERT_TRUE(d.Key(QStringLiteral("Return")));
    ASSERT_TRUE(s.WaitForProgramEnd(30000)) << d.Evidence(QStringLiteral("history-notended.png"));
    const QString folder = s.Path(QStringLiteral("config/Tavrel"));
    const QStringList profiles = QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_EQ(profiles.size(), 1) << profiles.join(u' ').toStdString();
    QSettings kept(folder + QStringLiteral("/") + profiles.first(), QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("FixWord/Init")).toString(), QStringLiteral("LINE1\nLINE2\n"));
}
