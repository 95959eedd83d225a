#pragma once

#include <QImage>
#include <QRect>

// What the screenshot tests ask of a picture: that it is not one colour (a window that drew
// nothing), and how bright the text in a part of it is.
namespace cofferixtest {

// Looks at every `step`-th pixel of every `step`-th row.
bool isOneColour(const QImage& image, int step = 4);

// The number of pixels inside `area` (clipped to the picture) whose grey is above `threshold`.
int brightPixels(const QImage& image, const QRect& area, int threshold);

// The brightest grey inside `area` (clipped to the picture): text drawn bright or dimmed.
int brightestGrey(const QImage& image, const QRect& area);

// `area` in a window's coordinates, scaled to a picture of it taken at another pixel ratio.
QRect scaledToPicture(const QRect& area, const QImage& image, int windowWidth);

}  // namespace cofferixtest
