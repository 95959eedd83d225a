#pragma once

#include <QColor>
#include <QFont>
#include <optional>

namespace uikit {

// The attributes of an attributed text that the kit uses: a font, a foreground colour and an
// underline style (1 = single). Absent members are not part of the attributes.
struct TextAttributes {
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    std::optional<int> underlineStyle;

    bool isEmpty() const { return !font && !foregroundColor && !underlineStyle; }
    int count() const {
        return int(bool(font)) + int(bool(foregroundColor)) + int(bool(underlineStyle));
    }
    bool operator==(const TextAttributes&) const = default;
};

}  // namespace uikit
