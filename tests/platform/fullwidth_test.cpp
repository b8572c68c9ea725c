// The input method's full-width commits into number boxes: Qt's spin boxes,
// on their own and in Qt's print dialog, take them as the digits they stand
// for once the widget holding them says so.
#include <QApplication>
#include <QInputMethodEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>
#include "platform/fullwidth.h"

namespace {

// The box's text replaced by the commit, as the input method sends it after
// a composition over the selected text.
void Commit(QAbstractSpinBox* box, const QString& text)
{
    box->selectAll();
    QInputMethodEvent preedit(text, {});
    QApplication::sendEvent(box, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

}  // namespace

TEST(FullWidthDigits, CommitsIntoASpinBoxCountAsTheirDigits)
{
    const struct {
        const char16_t* commit;
        int value;
    } cases[] = {{u"２", 2}, {u"１２", 12}, {u"7", 7}, {u"あ", 5}, {u"２あ", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.commit).toStdString());
        QWidget parent;
        auto* box = new QSpinBox(&parent);
        box->setRange(1, 99);
        box->setValue(5);
        TakeFullWidthDigits(&parent);
        Commit(box, QString::fromUtf16(c.commit));
        box->interpretText();
        EXPECT_EQ(box->value(), c.value);
    }
    EXPECT_EQ(HalfWidth(QChar(u'－')), QChar(u'-'));
    EXPECT_EQ(HalfWidth(QChar(0x2212)), QChar(u'-'));
    EXPECT_EQ(HalfWidth(QChar(u'あ')), QChar(u'あ'));
}

// Qt's own dialog: its page boxes, found among its widgets, take "２" as
// page 2.
TEST(FullWidthDigits, QtsPrintDialogsPageBoxesTakeThem)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setFromTo(1, 3);
    QPrintDialog dlg(&printer);
    dlg.setMinMax(1, 3);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    TakeFullWidthDigits(&dlg);
    dlg.show();
    QSpinBox* from = dlg.findChild<QSpinBox*>(QStringLiteral("from"));
    QSpinBox* to = dlg.findChild<QSpinBox*>(QStringLiteral("to"));
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->value(), 1);
    EXPECT_EQ(to->value(), 3);
    Commit(from, QStringLiteral("２"));
    Commit(to, QStringLiteral("２"));
    EXPECT_EQ(from->value(), 2);
    EXPECT_EQ(to->value(), 2);
}
