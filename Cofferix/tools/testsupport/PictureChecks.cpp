/*
 * Answers questions about a picture by reading its pixels, clipping an area to the picture before
 * it is scanned.
 */
#include "tools/testing/PictureChecks.h"

#include <algorithm>

namespace cofferixtest {

bool isOneColour(const QImage& image, int step) {
    // A null picture has no pixel (0, 0) to compare with, so it counts as blank.
    if (image.isNull()) {
        return true;
    }
    const QRgb first = image.pixel(0, 0);
    // step must be above zero or the loop would not advance. A detail narrower than step can fall
    // between the samples.
    for (int y = 0; y < image.height(); y += step) {
        for (int x = 0; x < image.width(); x += step) {
            if (image.pixel(x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

int brightPixels(const QImage& image, const QRect& area, int threshold) {
    // An area wholly outside gives an empty box, the loops do not run, and the result is 0.
    const QRect box = area.intersected(image.rect());
    int bright = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            bright += qGray(image.pixel(x, y)) > threshold;
        }
    }
    return bright;
}

int brightestGrey(const QImage& image, const QRect& area) {
    const QRect box = area.intersected(image.rect());
    int grey = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            grey = std::max(grey, qGray(image.pixel(x, y)));
        }
    }
    return grey;
}

QRect scaledToPicture(const QRect& area, const QImage& image, int windowWidth) {
    // A 2400 pixel picture of a 1200 wide window gives 2, so a left edge of 10 becomes 20. A width
    // of zero or less leaves the area unscaled.
    const qreal ratio = windowWidth > 0 ? image.width() / qreal(windowWidth) : 1.0;
    return QRect(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                 QPoint(int(area.right() * ratio), int(area.bottom() * ratio)));
}

}  // namespace cofferixtest
