#pragma once

#include <QColor>
#include <optional>

#include "uikit/style/Fonts.h"
#include "uikit/style/Palette.h"
#include "uikit/support/DrawingRules.h"

namespace uikit {

// How a button looks. Screens build one (or take a standard style) and hand it with the title to
// LockerButton::configure.
struct LockerButtonDTO {
    enum class ButtonType { Switch = 3, Radio = 4, MomentaryPushIn = 7 };
    enum class Alignment { Left = 0, Center = 2 };
    enum class LineBreakMode { WordWrapping = 0, TruncatingTail = 4 };

    // Every field, in order; a missing highlighted gradient becomes the gradient at alpha 0.8.
    struct Spec {
        ButtonType buttonType = ButtonType::MomentaryPushIn;
        qreal fontSize = 12;
        QColor fontColor;
        FontWeight weight = FontWeight::Regular;
        bool shouldUseShadows = false;
        qreal kernValue = 0;
        std::optional<QColor> backgroundColor;
        ColorList gradientColors;
        std::optional<ColorList> highLightedGradientColors;
        unsigned maskedCorners = AllCorners;
        qreal cornerRadius = 0;
        qreal borderWidth = 0;
        QColor borderColor;
        qreal horizontalInset = 0;
        qreal verticalInset = 0;
        qreal maximumLineHeight = 0;  // 0: no limit
        bool handlesReturnKey = false;
        Alignment alignment = Alignment::Center;
        std::optional<int> underlineStyle;
        LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    };

    explicit LockerButtonDTO(const Spec& spec);

    ButtonType buttonType;
    qreal fontSize;
    QColor fontColor;
    FontWeight weight;
    bool shouldUseShadows;
    qreal kernValue;
    std::optional<QColor> backgroundColor;
    ColorList gradientColors;
    ColorList highLightedGradientColors;
    unsigned maskedCorners;
    qreal cornerRadius;
    qreal borderWidth;
    QColor borderColor;
    qreal horizontalInset;
    qreal verticalInset;
    qreal maximumLineHeight;
    bool handlesReturnKey;
    Alignment alignment;
    std::optional<int> underlineStyle;
    LineBreakMode lineBreakMode;

    // All twenty fields equal (a NaN never equals anything).
    bool operator==(const LockerButtonDTO&) const = default;

    // The standard styles.
    static LockerButtonDTO primary();
    static LockerButtonDTO primaryLarge();
    static LockerButtonDTO primaryLargeNoReturn();
    static LockerButtonDTO secondary();
    static LockerButtonDTO dark();
    static LockerButtonDTO compactGrey();
    static LockerButtonDTO compactGreySmall();
    static LockerButtonDTO location();
    static LockerButtonDTO segmentSelected();
    static LockerButtonDTO segmentUnselected();
    static LockerButtonDTO textLink();
    static LockerButtonDTO textQuiet();
    static const LockerButtonDTO& textBold();
    static LockerButtonDTO passwordToggle();
    static LockerButtonDTO upgradeLink(bool storageUsageHigh);
    static LockerButtonDTO checkbox();
    static LockerButtonDTO checkboxSmall();
    static LockerButtonDTO radio();
};

}  // namespace uikit
