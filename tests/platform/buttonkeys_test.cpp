// A dialog's button pressed by its letter acts before the key press returns:
// nothing typed after it can reach the dialog first.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include "platform/buttonkeys.h"

namespace {

class ButtonKeysTest : public ::testing::Test {
protected:
    void SetUp() override { ClickButtonsAtOnceByTheirKeys(); }

    static bool ShownActive(QWidget* w)
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
};

}  // namespace

// The question's letters, alone and with Alt, answer it at once.
TEST_F(ButtonKeysTest, AMessageBoxsLetterAnswersAtOnce)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* answer;
    } rows[] = {
        {"N", Qt::Key_N, Qt::NoModifier, "no"},
        {"Alt+N", Qt::Key_N, Qt::AltModifier, "no"},
        {"Y", Qt::Key_Y, Qt::NoModifier, "yes"},
        {"Alt+Y", Qt::Key_Y, Qt::AltModifier, "yes"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        QMessageBox box;
        box.setText(QStringLiteral("保存しますか？"));
        QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        ASSERT_TRUE(ShownActive(&box));
        QTest::keyClick(&box, r.key, r.mods);
        EXPECT_EQ(box.clickedButton(), QLatin1String(r.answer) == QLatin1String("no") ? no : yes);
        EXPECT_FALSE(box.isVisible());
    }
}

// In a dialog: Alt with a button's letter accepts before the key returns, so
// no key typed right after it goes into the dialog's boxes first; a check box's
// letter checks it and gives it the focus; a letter two buttons share only
// moves the focus.
TEST_F(ButtonKeysTest, AltWithAButtonsLetterActsAtOnceUnlessTwoShareIt)
{
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* edit = new QLineEdit(&dlg);
    auto* check = new QCheckBox(QStringLiteral("一番上を項目名にする(&T)"), &dlg);
    auto* ok = new QPushButton(QStringLiteral("OK(&O)"), &dlg);
    auto* first = new QPushButton(QStringLiteral("前(&P)"), &dlg);
    auto* second = new QPushButton(QStringLiteral("印刷(&P)"), &dlg);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(check), static_cast<QWidget*>(ok),
                       static_cast<QWidget*>(first), static_cast<QWidget*>(second)})
        layout->addWidget(w);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    int shared = 0;
    QObject::connect(first, &QPushButton::clicked, [&] { ++shared; });
    QObject::connect(second, &QPushButton::clicked, [&] { ++shared; });
    ASSERT_TRUE(ShownActive(&dlg));
    edit->setFocus();

    QTest::keyClick(&dlg, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(shared, 0);
    EXPECT_TRUE(first->hasFocus() || second->hasFocus());

    QTest::keyClick(&dlg, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(check->hasFocus());

    edit->setFocus();
    QTest::keyClick(&dlg, Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
