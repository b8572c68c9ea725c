// The objects tell the user nothing themselves: each message goes to the
// installed services, so work without a window answers it there and no
// message box opens.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <functional>
#include <utility>
#include "objects/drawbook.h"
#include "objects/imagelib.h"
#include "objects/inputfile.h"
#include "objects/kdrawimg.h"
#include "objects/textsearch.h"
#include "objfakes.h"
#include "platform/msgbox.h"

namespace {

// The table-object sheet confirmed once with no column shown, then cancelled.
class NoColumnSheet : public CBookSheetRun {
public:
    // The counter belongs to the services object, so it goes on counting when a second sheet is
    // created.
    explicit NoColumnSheet(int& runs) : m_runs(runs) {}
    // Post-increment: the first run sees 0 and answers TRUE, the second sees 1 and answers FALSE.
    // Code that asks again after refusing the sheet therefore gets a cancel and comes to an end.
    BOOL DoModal() override { return m_runs++ == 0; }
    int GetShownColumnCount() const override { return 0; }
    void SaveToObject() override {}

private:
    int& m_runs;
};

class AnsweringServices : public CObjectServices {
public:
    int ShowMessage(UINT nIDPrompt, UINT nType, const QString& strArg) override
    {
        // Prompt id and type are kept as a pair, so a case can compare both at once; the argument
        // text goes to its own list.
        told.emplace_back(nIDPrompt, nType);
        args << strArg;
        return IDOK;
    }
    BOOL RunImageObjDialog(CImageObjDialogValues* v) override
    {
        // The dialog is confirmed with a path in an empty directory, which makes the picture load
        // fail after the user's OK.
        v->strPath = missingPicture;
        return TRUE;
    }
    std::unique_ptr<CBookSheetRun> CreateBookSheet(CDrawObj*) override
    {
        return std::make_unique<NoColumnSheet>(sheetRuns);
    }
    std::vector<std::pair<UINT, UINT>> told;
    QStringList args;
    QString missingPicture;
    int sheetRuns = 0;
};

TEST(ObjectMessages, GoToTheServicesAndOpenNoMessageBox)
{
    ASSERT_TRUE(LoadImageLibrary(QStringLiteral(ORV_BIN_DIR)));
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ProfileScope profile;
    FakeView view;
    FakeDoc doc;
    doc.view = &view;
    AnsweringServices services;
    services.missingPicture = empty.filePath(QStringLiteral("missing.bmp"));
    QStringList boxes;
    // Installed before the cases run, so that a box opened directly ends up in the list instead of
    // waiting for a click.
    SetMessageBoxHook([&](const QString& text, UINT) {
        boxes << text;
        return IDOK;
    });
    SetObjectServices(&services);

    // A new object whose dialog ends without it: it is not kept.
    auto create = [&](CDrawObj* obj) {
        // The object has to be in the document first: the empty list below then shows that ending
        // the dialog took it out again.
        doc.AddObject(obj);
        obj->OnEditProperties();
        EXPECT_TRUE(doc.objects.empty());
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        UINT id, type;
    };
    const Case cases[] = {
        {"a width map missing", [&] { EXPECT_FALSE(LoadWidthMaps(empty.path())); }, 62032u, MB_OK},
        {"an unreadable picture for a new image object",
         [&] { create(new CKDrawImg(CRect(0, 0, 100, 100), &doc)); }, 61668u, MB_OK | MB_ICONEXCLAMATION},
        {"a table object with no column shown", [&] { create(new CDrawBook(CRect(0, 0, 600, 150), &doc)); },
         62072u, MB_OK},
        {"a file to open that is no regular file", [&] { EXPECT_FALSE(CheckInputFile(empty.path())); }, 62920u,
         MB_ICONEXCLAMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the comparison with a one-element list also fails on a second
        // message.
        services.told.clear();
        c.run();
        EXPECT_EQ(services.told, (std::vector<std::pair<UINT, UINT>>{{c.id, c.type}}));
    }
    // The argument list is not cleared between cases. Its last entry comes from the input file
    // case, so that case has to stay last in the table.
    EXPECT_EQ(services.args.back(), empty.path()) << "the message names the file";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    SetObjectServices(nullptr);
    SetMessageBoxHook(nullptr);
    // The first case pointed the loader at an empty directory. Loading from the real one again
    // keeps later tests in this process independent of that attempt.
    ASSERT_TRUE(LoadWidthMaps(QStringLiteral(ORV_BIN_DIR)));
}

} // namespace
