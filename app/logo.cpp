/*
 * Supplies the start-up picture, loaded from the resources or painted in code, and shows it in a
 * splash window that stays empty until Create has run.
 */
#include "app/logo.h"
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {
constexpr int kSplashWidth = 400;
constexpr int kSplashHeight = 337;
} // namespace

CLogo::CLogo() : QSplashScreen(QPixmap(), Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::SplashScreen)
{
}

QPixmap CLogo::LoadSplashBitmap(UINT bitmapId)
{
    // A bitmap among the program's resources wins; otherwise the picture is
    // drawn here.
    const QString res = QStringLiteral(":/bitmaps/%1.png").arg(bitmapId);
    // A resource that exists but does not decode gives a null pixmap, and control falls through to
    // the drawn picture.
    if (QFile::exists(res)) {
        QPixmap pm(res);
        if (!pm.isNull())
            return pm;
    }
    QPixmap pm(kSplashWidth, kSplashHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, kSplashHeight);
    g.setColorAt(0, QColor(24, 64, 128));
    g.setColorAt(1, QColor(120, 170, 220));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255));
    QFont title(QStringLiteral("IPAPGothic"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 90, kSplashWidth, 60), Qt::AlignCenter, QStringLiteral("Orvanta"));
    QFont sub(QStringLiteral("IPAPGothic"));
    sub.setPixelSize(20);
    p.setFont(sub);
    p.drawText(QRect(0, 160, kSplashWidth, 40), Qt::AlignCenter, QStringLiteral("Vista対応版"));
    p.setPen(QColor(255, 255, 255, 160));
    // An outline one pixel wide reaches one pixel past its rectangle's size, so 399 x 336 keeps
    // the right and bottom edges inside the 400 x 337 picture.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

BOOL CLogo::Create(UINT bitmapId)
{
    const QPixmap pm = LoadSplashBitmap(bitmapId);
    if (pm.isNull())
        return FALSE;
    setPixmap(pm);
    resize(pm.size());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // The screen's own origin is added because it need not be 0,0; at 1920 x 1080 from 0,0 the
        // drawn picture lands at 760,371.
        move(s.x() + (s.width() - pm.width()) / 2, s.y() + (s.height() - pm.height()) / 2);
    }
    show();
    raise();
    // Painted at once: start-up keeps the event loop busy until the frame is up.
    repaint();
    return TRUE;
}
