#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace uikit::testing {

// The widget drawn alone into a transparent image of its size (device pixel ratio 1).
QImage render(QWidget& widget);

// `color` composed over `below` (source over), as the painter would.
QColor over(const QColor& color, const QColor& below);

// Whether two colours differ by at most `tolerance` in each 8-bit component (alpha included).
bool near(const QColor& actual, const QColor& expected, int tolerance = 3);

// "r,g,b,a" for failure messages.
QString describe(const QColor& color);

// Runs the event loop until `condition` holds or `timeoutMs` passes; never sleeps blindly.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 2000);

}  // namespace uikit::testing

// Pixel checks that say which colour was found.
#define EXPECT_PIXEL(image, x, y, expected)                                                        \
    EXPECT_TRUE(::uikit::testing::near((image).pixelColor((x), (y)), (expected)))                  \
        << "pixel (" << (x) << ", " << (y) << ") is "                                              \
        << ::uikit::testing::describe((image).pixelColor((x), (y))).toStdString() << ", expected " \
        << ::uikit::testing::describe(expected).toStdString()
