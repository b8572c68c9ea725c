/*
 * Lays out the dialog entirely in its constructor, with the icon on the left, title and time
 * stacked beside it and an OK button underneath.
 */
#include "app/aboutdlg.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include "app/layboardapp.h"
#include "platform/stringtable.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    auto* icon = new QLabel(this);
    // An application with no window icon falls back to the style's desktop icon, so the label
    // still shows a picture.
    const QIcon appIcon = QApplication::windowIcon().isNull()
        ? style()->standardIcon(QStyle::SP_DesktopIcon) : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(32, 32));
    auto* title = new QLabel(LoadResString(IDS_APP_TITLE), this);
    auto* modified = new QLabel(this);
    modified->setObjectName(QStringLiteral("1102"));
    // Without an application object the label stays empty and the dialog still opens.
    if (CLayboardApp* app = GetLayboardApp())
        modified->setText(app->GetModifiedTimeText());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(modified);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(buttons);
}
