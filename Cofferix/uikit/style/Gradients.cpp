#include "uikit/style/Gradients.h"

#include "uikit/support/DrawingRules.h"

namespace uikit {

ColorList Gradients::primary() {
    return {Palette::primaryGradientStart(), Palette::primaryGradientEnd()};
}

ColorList Gradients::dark() {
    return {Palette::darkGradientStart(), Palette::darkGradientEnd()};
}

ColorList Gradients::segment() {
    return {Palette::segmentGradientStart(), Palette::segmentGradientEnd()};
}

ColorList Gradients::screenBackground() {
    return {Palette::windowGradientTop(), Palette::windowGradientBottom()};
}

ColorList Gradients::quotaLow() {
    return primary();
}

ColorList Gradients::quotaMedium() {
    return {Palette::quotaWarningGradientStart(), Palette::quotaWarningGradientEnd()};
}

ColorList Gradients::quotaHigh() {
    return {Palette::quotaErrorGradientStart(), Palette::quotaErrorGradientEnd()};
}

QLinearGradient Gradients::layerGradient(const QRectF& rect, const ColorList& colors) {
    const LayerAxis axis(rect);
    QLinearGradient gradient(axis.mapUnitPoint({0.5, 0}), axis.mapUnitPoint({0.5, 1}));
    if (colors.size() == 1) {
        gradient.setColorAt(0, colors.front());
    }
    for (int i = 0; colors.size() > 1 && i < colors.size(); ++i) {
        gradient.setColorAt(qreal(i) / (colors.size() - 1), colors[i]);
    }
    return gradient;
}

}  // namespace uikit
