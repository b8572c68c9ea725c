#pragma once
// The real main frame on a document with a blank background image, message
// boxes answered from a list (No when it is empty) and recorded; helpers to
// add text objects and table data and to work the modeless dialogs.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include "app/layboarddoc.h"
#include "app/mainfrm.h"
#include "objects/image.h"
#include "objects/drawrect.h"
#include "objects/textsearch.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "resources/resource.h"
#include "table/table.h"
#include "table/tableview.h"
#include "view/layboardview.h"
#include "view/programframe.h"
#include "tests/common/docfixture.h"

inline WString W(const char16_t* s) { return WString(s); }

// How a person picks an entry from a box's list.
enum class ListPick { Mouse, Keys };

// Picks the entry from the box's list: the list opened and the entry
// clicked, or the list opened by Alt+Down, walked to the entry by the arrow
// keys from the entry shown and taken by Return. FALSE when the list did not
// open or close, or has no such entry (a list may be filled as it opens).
inline bool PickFromList(QComboBox* box, const QString& entry, ListPick how)
{
    QWidget* window = box->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QAbstractItemView* list = box->view();
    if (how == ListPick::Mouse) {
        box->showPopup();
    } else {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    }
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return false;
    const int row = box->findText(entry);
    if (row < 0) {
        ADD_FAILURE() << "no entry " << entry.toStdString() << " among " << box->count();
        box->hidePopup();
        return false;
    }
    if (how == ListPick::Mouse) {
        // A click sooner than a double click's time after the list opened is
        // taken for the opening click's release.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        // Scrolled to, as a person scrolls a long list.
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        int from = list->currentIndex().isValid() ? list->currentIndex().row() : -1;
        if (from < 0) {
            QTest::keyClick(list, Qt::Key_Home);
            from = 0;
        }
        for (; from < row; ++from)
            QTest::keyClick(list, Qt::Key_Down);
        for (; from > row; --from)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
    }
    // The window is active again once the list has gone, as a window
    // manager makes it.
    return QTest::qWaitFor([list] { return !list->isVisible(); }) && QTest::qWaitForWindowActive(window);
}

class LayoutFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadWidthMaps(QStringLiteral(ORV_BIN_DIR)));
        SetProfileFile(m_dir.filePath(QStringLiteral("profile.ini")));
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return answers.isEmpty() ? m_defaultAnswer : answers.takeFirst();
        });
        doc = std::make_unique<CLayboardDoc>();
        frame.reset(static_cast<CMainFrame*>(CreateProgramFrame()));
        ASSERT_TRUE(frame->LoadFrame(doc.get()));
        layout = dynamic_cast<CLayboardView*>(frame->GetLayoutView());
        tableView = dynamic_cast<CTableView*>(frame->GetTableView());
        ASSERT_TRUE(layout && tableView);
        ASSERT_TRUE(SetBackground(*doc, PlainPicture(m_imageSize.width(), m_imageSize.height())));
        frame->resize(m_frameSize);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->InitialUpdateFrame(doc.get(), TRUE);
    }
    void TearDown() override
    {
        frame.reset();
        doc.reset();
        SetMessageBoxHook({});
        SetProfileFile(QString());
    }
    CDrawRect* addText(const char16_t* text, int y = 40)
    {
        auto* obj = new CDrawRect(CRect(40, y, 400, y + 60), doc.get());
        EXPECT_TRUE(doc->AddObject(obj));
        obj->SetText(W(text), FALSE);
        return obj;
    }
    // Rows of cells, column by column as the table searches them.
    void giveTable(const std::vector<std::vector<const char16_t*>>& rows)
    {
        std::unique_ptr<CTable> t = CTable::CreateDetached(doc.get());
        ASSERT_TRUE(t->NewTable(int(rows.size()), int(rows[0].size())));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                t->SetCell(int(r), int(c), W(rows[r][c]));
        doc->ReplaceTable(t.release());
        frame->SendCommand(ID_BOTH_WINDOWS);
        QApplication::processEvents();
    }
    template <class Dlg>
    Dlg* open(UINT command, const QString& word)
    {
        frame->SendCommand(command);
        auto* dlg = shown<Dlg>();
        EXPECT_TRUE(dlg && dlg->isVisible());
        if (dlg)
            dlg->m_editWord->setText(word);
        return dlg;
    }
    // Closed dialogs are deleted later: the one on screen.
    template <class Dlg>
    Dlg* shown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // By dynamic type: the dialogs have no meta-object of their own.
        for (QDialog* d : frame->findChildren<QDialog*>())
            if (auto* dlg = dynamic_cast<Dlg*>(d); dlg && d->isVisible())
                return dlg;
        return nullptr;
    }
    void click(QDialog* dlg, int id)
    {
        auto* b = dlg->findChild<QPushButton*>(QString::number(id));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    CDrawObjList selection() const { return layout->GetSelectedObjects(); }

    // What a fixture deriving from this one may set in its constructor.
    QSize m_imageSize{2000, 3000};
    QSize m_frameSize{1000, 700};
    int m_defaultAnswer = IDNO;

    QTemporaryDir m_dir;
    QStringList messages;
    QList<int> answers;
    std::unique_ptr<CLayboardDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    CLayboardView* layout = nullptr;
    CTableView* tableView = nullptr;
};
