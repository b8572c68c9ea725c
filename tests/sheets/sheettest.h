#pragma once
// The layout view with a background image, the sheets installed, and a way
// to act on a sheet while its modal run is open.
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <functional>
#include "objects/kdrawrect.h"
#include "platform/msgbox.h"
#include "sheets/propsheets.h"
#include "tests/view/viewfixture.h"
#include "view/viewsheets.h"

// A spin button beside a box shows both its arrows whole, inside the button
// and as wide as the style draws them in a roomy box, and hardly anything
// else: no field of its own beside them.
inline void ExpectArrowsWhole(QSpinBox* spin)
{
    ASSERT_NE(spin, nullptr);
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    opt.buttonSymbols = spin->buttonSymbols();
    opt.frame = spin->hasFrame();
    const auto rectIn = [&](QStyle::SubControl part, const QRect& area) {
        opt.rect = area;
        return spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, part, spin);
    };
    // (What of an arrow lies inside the button is what is drawn.)
    const QRect roomy(0, 0, 200, spin->height());
    for (QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
        const QRect shown = rectIn(arrow, spin->rect()) & spin->rect();
        EXPECT_GT(shown.width(), 0) << spin->width();
        EXPECT_EQ(shown.width(), (rectIn(arrow, roomy) & roomy).width()) << spin->width();
        EXPECT_LE(shown.left(), 2) << spin->width();
    }
    EXPECT_LE(rectIn(QStyle::SC_SpinBoxEditField, spin->rect()).width(), 2) << spin->width();
}

class SheetTest : public LoneViewTest {
protected:
    void SetUp() override
    {
        LoneViewTest::SetUp();
        GiveImage(doc.get(), 800, 600);
        Show(400, 300);
        InstallAttributeSheets();
        SetMessageBoxHook([this](const QString& text, UINT) {
            messages.append(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetViewSheets(nullptr);
        LoneViewTest::TearDown();
    }
    // Gives the document an image of this resolution.
    void Resolution(int dpi)
    {
        ASSERT_TRUE(SetBackground(*doc, SquaresImage(800, 600), dpi));
    }
    // Runs the command; act gets the open sheet (it is cancelled afterwards
    // should act leave it open).
    void Run(UINT command, const std::function<void(CPropertySheet*)>& act)
    {
        RunModal([&] { view->SendViewCommand(command); }, act);
    }
    // As Run, for a sheet that start opens.
    void RunModal(const std::function<void()>& start, const std::function<void(CPropertySheet*)>& act)
    {
        sheetSeen = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            sheetSeen = true;
            caption = sheet->windowTitle();
            act(sheet);
            if (sheet->isVisible())
                static_cast<QDialog*>(sheet)->reject();
        });
        start();
        QApplication::processEvents();
    }
    template <class W>
    static W* Find(QWidget* sheet, int id)
    {
        return sheet->findChild<W*>(QString::number(id));
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Near the left end, where a check box has its box.
    static void Click(QWidget* sheet, int id)
    {
        QWidget* b = Find<QAbstractButton>(sheet, id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
    }
    CDrawRect* Text(const CRect& r) { return AddText(doc.get(), r); }
    int UndoCount() { return int(doc->GetUndoGroups().size()); }

    QStringList messages;
    QString caption;
    bool sheetSeen = false;
};
