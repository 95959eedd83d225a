#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include "uikit/style/LockerButtonDTO.h"

class QPainter;
class QWidget;

// Drawing shared by the kit's push buttons (LockerButton, LocationButton).
namespace uikit::buttonpainting {

// Height of the light edge line along the top of raised buttons.
constexpr qreal kEdgeLineHeight = 0.5;

// The title font of a style: system font, kerning, underline.
QFont titleFont(const LockerButtonDTO& style);
// The size the title needs on one line in `font`, rounded up to whole pixels.
QSize titleSize(const QString& title, const QFont& font);
// Draws the title inside `rect` with the style's colour, alignment, line breaks and line height.
void drawTitle(QPainter& painter, const QRectF& rect, const QString& title,
               const LockerButtonDTO& style);
// The fill: solid background or the normal gradient, then the border, clipped to the style's
// corners.
void drawFill(QPainter& painter, const QRectF& bounds, const LockerButtonDTO& style);
// The light edge line, a sublayer at (0, 0, width, 0.5): along the top edge.
void drawEdgeLine(QPainter& painter, const QRectF& bounds, const QColor& color, qreal radius);
// The raised buttons' soft shadow: blur 1, black20, offset (0, 0.5): it falls downwards.
void applyRaisedShadow(QWidget* button);

}  // namespace uikit::buttonpainting
