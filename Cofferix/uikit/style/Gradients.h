#pragma once

#include <QLinearGradient>
#include <QRectF>

#include "uikit/style/Palette.h"

namespace uikit {

// The gradients the controls build from the palette, first colour first.
class Gradients {
public:
    static ColorList primary();
    static ColorList dark();
    static ColorList segment();
    static ColorList screenBackground();
    static ColorList quotaLow();
    static ColorList quotaMedium();
    static ColorList quotaHigh();

    // The brush of a gradient layer over `rect`: colours evenly spaced from the layer's unit
    // point (0.5, 0) to (0.5, 1), which LayerAxis puts at the top and the bottom edge, so the
    // first colour is on top.
    static QLinearGradient layerGradient(const QRectF& rect, const ColorList& colors);
};

}  // namespace uikit
