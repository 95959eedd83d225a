// Saves one X11 window's content to a PNG file: cofferix-window-shot WINDOW-ID OUT.png
// Grabs again every 100 ms, for at most 10 s, until the window shows more than one colour, so a
// window that is mapped but not yet painted is not saved blank.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

bool isOneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = QGuiApplication::arguments().value(1).toULongLong(&ok, 0);
    const QString out = QGuiApplication::arguments().value(2);
    if (!ok || out.isEmpty()) {
        std::fprintf(stderr, "usage: cofferix-window-shot WINDOW-ID OUT.png\n");
        return 2;
    }
    int attempts = 100;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (image.isNull() || (isOneColour(image) && --attempts > 0)) {
            if (image.isNull() && --attempts <= 0) {
                std::fprintf(stderr, "cofferix-window-shot: window %s cannot be read\n", argv[1]);
                QCoreApplication::exit(1);
            }
            return;
        }
        QCoreApplication::exit(image.save(out) ? 0 : 1);
    });
    timer.start(100);
    return QGuiApplication::exec();
}
