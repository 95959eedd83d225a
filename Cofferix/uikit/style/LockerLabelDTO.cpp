#include "uikit/style/LockerLabelDTO.h"

#include "uikit/style/Palette.h"

namespace uikit {

namespace {

LockerLabelDTO preset(qreal size, FontWeight weight, const QColor& color,
                      TextAttributes attributes = {}) {
    return LockerLabelDTO{size,
                          color,
                          weight,
                          false,
                          false,
                          true,
                          LockerLabelDTO::makeAttributes(attributes, color, size, weight)};
}

}  // namespace

TextAttributes LockerLabelDTO::makeAttributes(TextAttributes attributes, const QColor& fontColor,
                                              qreal fontSize, FontWeight weight) {
    if (attributes.isEmpty()) {
        return attributes;
    }
    if (!attributes.font) {
        attributes.font = systemFont(fontSize, weight);
    }
    if (!attributes.foregroundColor) {
        attributes.foregroundColor = fontColor;
    }
    return attributes;
}

LockerLabelDTO LockerLabelDTO::makeUnderlined(const QColor& color) {
    return preset(12, FontWeight::Regular, color, TextAttributes{{}, {}, 1});
}

// clang-format off
LockerLabelDTO LockerLabelDTO::bold24White() { return preset(24, FontWeight::Bold, Palette::white()); }
LockerLabelDTO LockerLabelDTO::bold20White() { return preset(20, FontWeight::Bold, Palette::white()); }
LockerLabelDTO LockerLabelDTO::thin21White85() { return preset(21, FontWeight::Thin, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::regular14White() { return preset(14, FontWeight::Regular, Palette::white()); }
LockerLabelDTO LockerLabelDTO::regular14White85() { return preset(14, FontWeight::Regular, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::regular14White60() { return preset(14, FontWeight::Regular, Palette::white60()); }
LockerLabelDTO LockerLabelDTO::medium13White85() { return preset(13, FontWeight::Medium, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::semibold13White85() { return preset(13, FontWeight::Semibold, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::semibold13White() { return preset(13, FontWeight::Semibold, Palette::white()); }
LockerLabelDTO LockerLabelDTO::regular13White85() { return preset(13, FontWeight::Regular, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::regular13White60() { return preset(13, FontWeight::Regular, Palette::white60()); }
LockerLabelDTO LockerLabelDTO::medium12White() { return preset(12, FontWeight::Medium, Palette::white()); }
LockerLabelDTO LockerLabelDTO::medium12Lavender() { return preset(12, FontWeight::Medium, Palette::linkLavender()); }
LockerLabelDTO LockerLabelDTO::regular12White85() { return preset(12, FontWeight::Regular, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::regular12White60() { return preset(12, FontWeight::Regular, Palette::white60()); }
LockerLabelDTO LockerLabelDTO::regular12Red() { return preset(12, FontWeight::Regular, Palette::errorRed()); }
LockerLabelDTO LockerLabelDTO::regular12Amber() { return preset(12, FontWeight::Regular, Palette::warningAmber()); }
LockerLabelDTO LockerLabelDTO::regular12BrightRed() { return preset(12, FontWeight::Regular, Palette::brightRed()); }
LockerLabelDTO LockerLabelDTO::regular12LightRedUnderlined() { return makeUnderlined(Palette::lightRed()); }
LockerLabelDTO LockerLabelDTO::regular12LightAmberUnderlined() { return makeUnderlined(Palette::lightAmber()); }
LockerLabelDTO LockerLabelDTO::medium11White60() { return preset(11, FontWeight::Medium, Palette::white60()); }
LockerLabelDTO LockerLabelDTO::regular11White85() { return preset(11, FontWeight::Regular, Palette::white85()); }
LockerLabelDTO LockerLabelDTO::regular11White60() { return preset(11, FontWeight::Regular, Palette::white60()); }
LockerLabelDTO LockerLabelDTO::regular11White40() { return preset(11, FontWeight::Regular, Palette::white40()); }
LockerLabelDTO LockerLabelDTO::regular11Amber() { return preset(11, FontWeight::Regular, Palette::warningAmber()); }
// clang-format on

}  // namespace uikit
