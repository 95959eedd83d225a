// Draws the application's SVG icon at one size: cofferix-render-icon ICON.svg SIZE OUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: cofferix-render-icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    // The build machine may have no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes after the variable is set, because the constructor picks the platform plugin; setting
    // it later would have no effect.
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    bool isNumber = false;
    const int size = QByteArray(argv[2]).toInt(&isNumber);
    // Text that is no integer clears isNumber, while "0" parses and is refused by the range, so
    // the accepted sizes run from 1 to 1024.
    if (!svg.isValid() || !isNumber || size < 1 || size > 1024) {
        std::fprintf(stderr, "cofferix-render-icon: %s is no SVG or %s no size\n", argv[1],
                     argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so areas the drawing leaves uncovered would
    // otherwise show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    // Finishes the drawing before the image is saved.
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "cofferix-render-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
