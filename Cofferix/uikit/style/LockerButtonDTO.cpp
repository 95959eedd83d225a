#include "uikit/style/LockerButtonDTO.h"

#include "uikit/style/Gradients.h"

namespace uikit {

namespace {

constexpr qreal kDefaultHighlightAlpha = 0.8;

using Spec = LockerButtonDTO::Spec;

// The raised push buttons: shadows, all corners, centred, black border colour.
Spec raised(const QColor& fontColor, qreal fontSize, FontWeight weight, qreal radius,
            qreal horizontalInset, qreal verticalInset) {
    Spec spec;
    spec.fontColor = fontColor;
    spec.fontSize = fontSize;
    spec.weight = weight;
    spec.shouldUseShadows = true;
    spec.cornerRadius = radius;
    spec.borderColor = PlatformColors::black();
    spec.horizontalInset = horizontalInset;
    spec.verticalInset = verticalInset;
    return spec;
}

Spec withFill(Spec spec, const ColorList& gradient) {
    spec.gradientColors = gradient;
    return spec;
}

Spec withFill(Spec spec, const QColor& background) {
    spec.backgroundColor = background;
    return spec;
}

// Text and selection buttons: no fill, no shadow, radius 3.5, insets 3 / 3.
Spec plain(const QColor& fontColor, qreal fontSize, FontWeight weight) {
    Spec spec;
    spec.fontColor = fontColor;
    spec.fontSize = fontSize;
    spec.weight = weight;
    spec.cornerRadius = 3.5;
    spec.borderColor = PlatformColors::black();
    spec.horizontalInset = 3;
    spec.verticalInset = 3;
    return spec;
}

Spec selection(LockerButtonDTO::ButtonType type, const QColor& fontColor, qreal fontSize,
               qreal maximumLineHeight) {
    Spec spec = plain(fontColor, fontSize, FontWeight::Regular);
    spec.buttonType = type;
    spec.kernValue = -0.09;
    spec.maximumLineHeight = maximumLineHeight;
    spec.alignment = LockerButtonDTO::Alignment::Left;
    return spec;
}

Spec primaryLargeSpec(bool handlesReturn) {
    Spec spec =
        withFill(raised(Palette::white(), 12, FontWeight::Medium, 6, 18, 5), Gradients::primary());
    spec.borderWidth = 0.2;
    spec.borderColor = Palette::black15();
    spec.handlesReturnKey = handlesReturn;
    return spec;
}

Spec segmentSpec(const QColor& fontColor, const ColorList& gradient, bool handlesReturn) {
    Spec spec = withFill(raised(fontColor, 13, FontWeight::Regular, 3.5, 18, 5), gradient);
    spec.maskedCorners = NoCorners;
    spec.handlesReturnKey = handlesReturn;
    return spec;
}

Spec compactGreySpec(qreal fontSize, qreal horizontalInset, qreal verticalInset,
                     qreal maximumLineHeight) {
    Spec spec = withFill(raised(Palette::white85(), fontSize, FontWeight::Regular, 3,
                                horizontalInset, verticalInset),
                         Palette::greyButtonBackground());
    spec.maximumLineHeight = maximumLineHeight;
    return spec;
}

}  // namespace

LockerButtonDTO::LockerButtonDTO(const Spec& spec)
    : buttonType(spec.buttonType),
      fontSize(spec.fontSize),
      fontColor(spec.fontColor),
      weight(spec.weight),
      shouldUseShadows(spec.shouldUseShadows),
      kernValue(spec.kernValue),
      backgroundColor(spec.backgroundColor),
      gradientColors(spec.gradientColors),
      highLightedGradientColors(spec.highLightedGradientColors.value_or(
          Palette::withAlpha(spec.gradientColors, kDefaultHighlightAlpha))),
      maskedCorners(spec.maskedCorners),
      cornerRadius(spec.cornerRadius),
      borderWidth(spec.borderWidth),
      borderColor(spec.borderColor),
      horizontalInset(spec.horizontalInset),
      verticalInset(spec.verticalInset),
      maximumLineHeight(spec.maximumLineHeight),
      handlesReturnKey(spec.handlesReturnKey),
      alignment(spec.alignment),
      underlineStyle(spec.underlineStyle),
      lineBreakMode(spec.lineBreakMode) {}

LockerButtonDTO LockerButtonDTO::primary() {
    Spec spec =
        withFill(raised(Palette::white(), 12, FontWeight::Regular, 6, 18, 2), Gradients::primary());
    spec.handlesReturnKey = true;
    return LockerButtonDTO(spec);
}

LockerButtonDTO LockerButtonDTO::primaryLarge() {
    return LockerButtonDTO(primaryLargeSpec(true));
}

LockerButtonDTO LockerButtonDTO::primaryLargeNoReturn() {
    return LockerButtonDTO(primaryLargeSpec(false));
}

LockerButtonDTO LockerButtonDTO::secondary() {
    return LockerButtonDTO(
        withFill(raised(Palette::white(), 12, FontWeight::Regular, 6, 18, 2), Palette::graphite()));
}

LockerButtonDTO LockerButtonDTO::dark() {
    return LockerButtonDTO(
        withFill(raised(Palette::white(), 12, FontWeight::Medium, 6, 18, 5), Gradients::dark()));
}

LockerButtonDTO LockerButtonDTO::compactGrey() {
    return LockerButtonDTO(compactGreySpec(12, 18, 2, 16));
}

LockerButtonDTO LockerButtonDTO::compactGreySmall() {
    return LockerButtonDTO(compactGreySpec(11, 6, 1.6, 14));
}

LockerButtonDTO LockerButtonDTO::location() {
    Spec spec = withFill(raised(Palette::white(), 12, FontWeight::Regular, 3.5, 18, 2),
                         Palette::graphite());
    spec.lineBreakMode = LineBreakMode::TruncatingTail;
    return LockerButtonDTO(spec);
}

LockerButtonDTO LockerButtonDTO::segmentSelected() {
    return LockerButtonDTO(segmentSpec(Palette::white(), Gradients::primary(), true));
}

LockerButtonDTO LockerButtonDTO::segmentUnselected() {
    return LockerButtonDTO(segmentSpec(Palette::white85(), Gradients::segment(), false));
}

LockerButtonDTO LockerButtonDTO::textLink() {
    return LockerButtonDTO(plain(Palette::linkLavender(), 12, FontWeight::Regular));
}

LockerButtonDTO LockerButtonDTO::textQuiet() {
    return LockerButtonDTO(plain(Palette::white60(), 12, FontWeight::Regular));
}

const LockerButtonDTO& LockerButtonDTO::textBold() {
    static const LockerButtonDTO style(plain(Palette::white(), 12, FontWeight::Semibold));
    return style;
}

LockerButtonDTO LockerButtonDTO::passwordToggle() {
    return LockerButtonDTO(plain(Palette::accentPurple(), 10, FontWeight::Semibold));
}

LockerButtonDTO LockerButtonDTO::upgradeLink(bool storageUsageHigh) {
    Spec spec = plain(storageUsageHigh ? Palette::errorRed() : Palette::warningAmber(), 10,
                      FontWeight::Regular);
    spec.alignment = Alignment::Left;
    return LockerButtonDTO(spec);
}

LockerButtonDTO LockerButtonDTO::checkbox() {
    return LockerButtonDTO(selection(ButtonType::Switch, Palette::white85(), 13, 16));
}

LockerButtonDTO LockerButtonDTO::checkboxSmall() {
    return LockerButtonDTO(selection(ButtonType::Switch, Palette::white60(), 11, 14));
}

LockerButtonDTO LockerButtonDTO::radio() {
    return LockerButtonDTO(selection(ButtonType::Radio, Palette::white85(), 13, 16));
}

}  // namespace uikit
