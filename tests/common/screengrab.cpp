// Saves the whole X screen of $DISPLAY as a PNG file: screengrab FILE; or the
// pointer's cursor as the X server shows it, its hot spot in the PNG's text
// "hotspot" as "x,y": screengrab --cursor FILE; or gives each character of
// the UTF-8 text that no key types a free key of its own, for good:
// screengrab --bind TEXT; or writes "ready", then the id of each window that
// comes up on the screen as it maps, one a line ("map 123"), leaving out
// menus and other windows that pass the window manager by: screengrab --maps.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <cstdio>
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

// xdotool types a character that no key types through a key it binds for
// the moment and unbinds at once; a program that reads the keyboard's map
// after that finds no character for the key, and loses it. Keys bound here
// stay bound.
int BindKeys(const char* text)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    int first = 0, last = 0, perKey = 0;
    XDisplayKeycodes(display, &first, &last);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perKey);
    const auto symsOf = [&](int code) { return map + (code - first) * perKey; };
    const auto typed = [&](KeySym sym) {
        for (int code = first; code <= last; ++code)
            for (int i = 0; i < perKey; ++i)
                if (symsOf(code)[i] == sym)
                    return true;
        return false;
    };
    int status = 0;
    int code = first;
    for (const char32_t c : QString::fromUtf8(text).toUcs4()) {
        const KeySym sym = c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
        if (typed(sym))
            continue;
        // A key with no symbol at all is free.
        while (code <= last && std::any_of(symsOf(code), symsOf(code) + perKey, [](KeySym k) { return k != NoSymbol; }))
            ++code;
        if (code > last) {
            status = 1;
            break;
        }
        KeySym bound[] = {sym};
        XChangeKeyboardMapping(display, code, 1, bound, 1);
        symsOf(code)[0] = sym;
    }
    XSync(display, False);
    XFree(map);
    XCloseDisplay(display);
    return status;
}

int WatchMaps()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapNotify && !e.xmap.override_redirect) {
            std::printf("map %lu\n", e.xmap.window);
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--cursor") == 0)
        return SaveCursor(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--bind") == 0)
        return BindKeys(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--maps") == 0)
        return WatchMaps();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (argc != 2 || !screen)
        return 2;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
