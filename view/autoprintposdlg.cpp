/*
 * Builds the message dialogs of the adjustment from one shared layout. The id selects a heading, a
 * text and whether there is a Cancel button, and the constructor puts these into a group box above
 * the buttons. The result line is formatted by a separate function and reaches the dialog as a
 * finished string.
 */
#include "view/autoprintposdlg.h"
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct Texts {
    const char16_t* heading;
    const char16_t* text;
    bool cancel;
};

// The default case is what gives 227 its failure text, and any unknown id gets it too.
Texts TextsOf(int id)
{
    switch (id) {
    case 220:
        return {u"テスト用紙印刷",
                u"まずﾃｽﾄ用紙を印刷します。\n\n白紙をﾌﾟﾘﾝﾀにｾｯﾄして下さい。\n\nﾌﾟﾘﾝﾀの接続を確認し、ＯＫﾎﾞﾀﾝを押してください。",
                true};
    case 221:
        return {u"テスト用紙のスキャン",
                u"印刷された用紙をｽｷｬﾅで読み込みます。\n\n矢印の向きが左上になるように、印刷した用紙をｽｷｬﾅにｾｯﾄしてください。\n\nｽｷｬﾅの接続を確認し,OKﾎﾞﾀﾝを押してください。",
                true};
    case 226:
        return {u"印刷位置調整の完了", u"自動印刷位置調整が完了しました。", false};
    default:
        return {u"印刷位置調整の失敗",
                u"自動印刷位置調整が失敗しました。\n\nテスト用紙をｽｷｬﾅに正確にｾｯﾄして、もう一度操作をやり直してください。",
                false};
    }
}
} // namespace

CAutoPrintPosMessageDlg::CAutoPrintPosMessageDlg(int nId, const QString& strResult, QWidget* parent)
    : QDialog(parent), m_nId(nId)
{
    const Texts t = TextsOf(nId);
    setObjectName(QString::number(nId));
    setWindowTitle(QStringLiteral("自動印刷位置調整"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString::fromUtf16(t.heading), this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel(QString::fromUtf16(t.text), group));
    // Only 226 shows strResult; with another id the string is dropped.
    if (nId == 226) {
        auto* result = new QLabel(strResult, group);
        result->setObjectName(QStringLiteral("1165"));
        inner->addWidget(result);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | (t.cancel ? QDialogButtonBox::Cancel
                                                                           : QDialogButtonBox::NoButton),
                                         this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    // button() returns null for a button that was not requested, so this tests the same flag as
    // the button set above.
    if (t.cancel) {
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The sign only picks the direction word, opposite to the offset, and the number is its magnitude
// to three significant digits. With dx = -1.234 and dy = 0.5 the line says 上へ0.5mm and 右へ1.23mm;
// zero counts as up and left.
QString AutoPrintPosResultLine(double dx, double dy)
{
    const QString vertical = dy >= 0 ? QString::asprintf("%.3g", dy) : QString::asprintf("%.3g", -dy);
    const QString horizontal = dx >= 0 ? QString::asprintf("%.3g", dx) : QString::asprintf("%.3g", -dx);
    return (dy >= 0 ? QStringLiteral("(上へ%1mm、") : QStringLiteral("(下へ%1mm、")).arg(vertical)
        + (dx >= 0 ? QStringLiteral("左へ%1mmに設定しました。）") : QStringLiteral("右へ%1mmに設定しました。）"))
              .arg(horizontal);
}
