#pragma once

#include <QColor>

#include "uikit/style/Fonts.h"
#include "uikit/style/TextAttributes.h"

namespace uikit {

// How a label's text looks. Screens pick a preset and hand it with the text to
// LockerLabel::configure.
struct LockerLabelDTO {
    qreal fontSize = 0;
    QColor fontColor;
    FontWeight weight = FontWeight::Regular;
    bool editable = false;
    bool selectable = false;
    bool enabled = true;
    TextAttributes attributes;

    // Completes non-empty attributes with the system font of `fontSize` and `weight` and with
    // `fontColor`, never replacing an entry already present; empty attributes stay empty.
    static TextAttributes makeAttributes(TextAttributes attributes, const QColor& fontColor,
                                         qreal fontSize, FontWeight weight);
    // Size 12, regular, underlined, in `color`.
    static LockerLabelDTO makeUnderlined(const QColor& color);

    static LockerLabelDTO bold24White();
    static LockerLabelDTO bold20White();
    static LockerLabelDTO thin21White85();
    static LockerLabelDTO regular14White();
    static LockerLabelDTO regular14White85();
    static LockerLabelDTO regular14White60();
    static LockerLabelDTO medium13White85();
    static LockerLabelDTO semibold13White85();
    static LockerLabelDTO semibold13White();
    static LockerLabelDTO regular13White85();
    static LockerLabelDTO regular13White60();
    static LockerLabelDTO medium12White();
    static LockerLabelDTO medium12Lavender();
    static LockerLabelDTO regular12White85();
    static LockerLabelDTO regular12White60();
    static LockerLabelDTO regular12Red();
    static LockerLabelDTO regular12Amber();
    static LockerLabelDTO regular12BrightRed();
    static LockerLabelDTO regular12LightRedUnderlined();
    static LockerLabelDTO regular12LightAmberUnderlined();
    static LockerLabelDTO medium11White60();
    static LockerLabelDTO regular11White85();
    static LockerLabelDTO regular11White60();
    static LockerLabelDTO regular11White40();
    static LockerLabelDTO regular11Amber();
    // The same presets under the names some screens use.
    static LockerLabelDTO medium13White85Alt() { return medium13White85(); }
    static LockerLabelDTO regular14White85Alt() { return regular14White85(); }
    static LockerLabelDTO regular13White60Alt() { return regular13White60(); }

    bool operator==(const LockerLabelDTO&) const = default;
};

}  // namespace uikit
