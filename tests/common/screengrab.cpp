// Saves the whole X screen of $DISPLAY as a PNG file: screengrab FILE; or the
// pointer's cursor as the X server shows it, its hot spot in the PNG's text
// "hotspot" as "x,y": screengrab --cursor FILE.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <cstring>

namespace {

int SaveCursor(const char* file)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    int event = 0, error = 0;
    int status = 1;
    if (XFixesQueryExtension(display, &event, &error)) {
        if (XFixesCursorImage* c = XFixesGetCursorImage(display)) {
            QImage img(c->width, c->height, QImage::Format_ARGB32);
            // The pixels come as longs, one ARGB value each.
            for (int y = 0; y < c->height; ++y)
                for (int x = 0; x < c->width; ++x)
                    img.setPixel(x, y, QRgb(c->pixels[y * c->width + x] & 0xFFFFFFFFu));
            img.setText(QStringLiteral("hotspot"), QStringLiteral("%1,%2").arg(c->xhot).arg(c->yhot));
            status = img.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
            XFree(c);
        }
    }
    XCloseDisplay(display);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--cursor") == 0)
        return SaveCursor(argv[2]);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (argc != 2 || !screen)
        return 2;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
