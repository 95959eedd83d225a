#include "uikit/style/Palette.h"

namespace uikit {

namespace {

// Components as the designs give them: 8-bit values, passed on as value / 255.
QColor rgb255(int red, int green, int blue, qreal alpha) {
    return QColor::fromRgbF(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

}  // namespace

const QColor& Palette::inactiveFieldBackground() {
    static const QColor color = rgb255(68, 81, 97, 1);
    return color;
}
const QColor& Palette::activeFieldBackground() {
    static const QColor color = rgb255(239, 246, 254, 1);
    return color;
}
const QColor& Palette::silver() {
    static const QColor color = rgb255(192, 192, 192, 1);
    return color;
}
const QColor& Palette::fieldBorder() {
    static const QColor color = rgb255(25, 33, 49, 1);
    return color;
}
const QColor& Palette::accentPurple() {
    static const QColor color = rgb255(127, 122, 238, 1);
    return color;
}
const QColor& Palette::primaryGradientStart() {
    return accentPurple();
}
const QColor& Palette::primaryGradientEnd() {
    static const QColor color = rgb255(104, 100, 197, 1);
    return color;
}
const QColor& Palette::selectionPurple() {
    static const QColor color = rgb255(109, 104, 204, 1);
    return color;
}
const QColor& Palette::linkLavender() {
    static const QColor color = rgb255(153, 149, 241, 1);
    return color;
}
const QColor& Palette::warningAmber() {
    static const QColor color = rgb255(254, 206, 111, 1);
    return color;
}
const QColor& Palette::lightAmber() {
    static const QColor color = rgb255(255, 220, 168, 1);
    return color;
}
const QColor& Palette::quotaWarningGradientStart() {
    return warningAmber();
}
const QColor& Palette::quotaWarningGradientEnd() {
    static const QColor color = rgb255(238, 191, 99, 1);
    return color;
}
const QColor& Palette::errorRed() {
    static const QColor color = rgb255(246, 79, 100, 1);
    return color;
}
const QColor& Palette::lightRed() {
    static const QColor color = rgb255(249, 131, 146, 1);
    return color;
}
const QColor& Palette::quotaErrorGradientStart() {
    static const QColor color = rgb255(253, 104, 123, 1);
    return color;
}
const QColor& Palette::quotaErrorGradientEnd() {
    static const QColor color = rgb255(219, 69, 88, 1);
    return color;
}
const QColor& Palette::windowGradientTop() {
    static const QColor color = rgb255(30, 32, 36, 1);
    return color;
}
const QColor& Palette::windowGradientBottom() {
    static const QColor color = rgb255(51, 56, 61, 1);
    return color;
}
const QColor& Palette::darkGradientStart() {
    static const QColor color = rgb255(74, 79, 87, 1);
    return color;
}
const QColor& Palette::darkGradientEnd() {
    static const QColor color = rgb255(51, 56, 61, 1);
    return color;
}
const QColor& Palette::segmentGradientStart() {
    static const QColor color = rgb255(61, 64, 72, 1);
    return color;
}
const QColor& Palette::segmentGradientEnd() {
    static const QColor color = rgb255(44, 47, 53, 1);
    return color;
}
const QColor& Palette::preferencesBackground() {
    static const QColor color = QColor::fromRgbF(0.192, 0.188, 0.192, 1);
    return color;
}
const QColor& Palette::greyButtonBackground() {
    static const QColor color = QColor::fromRgbF(0.388, 0.388, 0.392, 1);
    return color;
}
const QColor& Palette::brightRed() {
    static const QColor color = rgb255(255, 70, 70, 1);
    return color;
}
const QColor& Palette::panelBackground() {
    static const QColor color = rgb255(35, 38, 42, 1);
    return color;
}
const QColor& Palette::hoverIdleBackground() {
    return panelBackground();
}
const QColor& Palette::hoverBackground() {
    static const QColor color = rgb255(46, 49, 53, 1);
    return color;
}
const QColor& Palette::contentBackground() {
    static const QColor color = rgb255(27, 30, 34, 1);
    return color;
}
const QColor& Palette::graphite() {
    static const QColor color = rgb255(74, 79, 87, 1);
    return color;
}
const QColor& Palette::toastBackground() {
    static const QColor color = rgb255(28, 30, 33, 1);
    return color;
}
const QColor& Palette::modalBackground() {
    static const QColor color = rgb255(29, 30, 33, 1);
    return color;
}
const QColor& Palette::popUpBackground() {
    static const QColor color = rgb255(27, 37, 43, 1);
    return color;
}
const QColor& Palette::white() {
    static const QColor color = rgb255(255, 255, 255, 1);
    return color;
}
const QColor& Palette::white85() {
    static const QColor color = rgb255(255, 255, 255, 0.85);
    return color;
}
const QColor& Palette::white60() {
    static const QColor color = rgb255(255, 255, 255, 0.6);
    return color;
}
const QColor& Palette::white40() {
    static const QColor color = rgb255(255, 255, 255, 0.4);
    return color;
}
const QColor& Palette::white30() {
    static const QColor color = rgb255(255, 255, 255, 0.3);
    return color;
}
const QColor& Palette::white20() {
    static const QColor color = rgb255(255, 255, 255, 0.2);
    return color;
}
const QColor& Palette::white15() {
    static const QColor color = rgb255(255, 255, 255, 0.15);
    return color;
}
const QColor& Palette::white10() {
    static const QColor color = rgb255(255, 255, 255, 0.1);
    return color;
}
const QColor& Palette::white07() {
    static const QColor color = rgb255(255, 255, 255, 0.07);
    return color;
}
const QColor& Palette::white05() {
    static const QColor color = rgb255(255, 255, 255, 0.05);
    return color;
}
const QColor& Palette::black() {
    static const QColor color = rgb255(0, 0, 0, 1);
    return color;
}
const QColor& Palette::black35() {
    static const QColor color = rgb255(0, 0, 0, 0.35);
    return color;
}
const QColor& Palette::black20() {
    static const QColor color = rgb255(0, 0, 0, 0.2);
    return color;
}
const QColor& Palette::black15() {
    static const QColor color = rgb255(0, 0, 0, 0.15);
    return color;
}
const QColor& Palette::black10() {
    static const QColor color = rgb255(0, 0, 0, 0.1);
    return color;
}

ColorList Palette::withAlpha(const ColorList& colors, qreal alpha) {
    ColorList result;
    result.reserve(colors.size());
    for (const QColor& color : colors) {
        if (!color.isValid()) {
            continue;
        }
        QColor changed = color;
        changed.setAlphaF(alpha);
        result.append(changed);
    }
    return result;
}

const QColor& PlatformColors::clear() {
    static const QColor color = QColor(0, 0, 0, 0);
    return color;
}

const QColor& PlatformColors::black() {
    static const QColor color = QColor(0, 0, 0);
    return color;
}

// The dark look's system red.
const QColor& PlatformColors::systemRed() {
    static const QColor color = QColor(255, 69, 58);
    return color;
}

}  // namespace uikit
