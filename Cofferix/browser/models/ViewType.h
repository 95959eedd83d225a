#pragma once

#include <optional>

namespace cofferix {

// How the browser shows a locker's files; one choice for the whole application.
enum class ViewType { icon = 0, list = 1 };

// The type of a raw value (a segment's tag, a stored index); none for any other value.
constexpr std::optional<ViewType> viewTypeFromRawValue(int raw) {
    switch (raw) {
        case 0:
            return ViewType::icon;
        case 1:
            return ViewType::list;
        default:
            return std::nullopt;
    }
}

constexpr int rawValue(ViewType type) {
    return static_cast<int>(type);
}

}  // namespace cofferix
