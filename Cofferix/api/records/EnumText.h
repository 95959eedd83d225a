#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace api {

// A text-valued enumeration names its cases and their raw texts once, in a specialisation:
//   template <> struct EnumText<LockerStatus> { static constexpr std::pair<LockerStatus,
//   std::string_view> cases[] = {...}; };
template <typename E>
struct EnumText;

template <typename E>
concept TextEnum = requires {
    EnumText<E>::cases;
};

// The case whose raw text is exactly `raw` (case-sensitive), none for any other text.
template <TextEnum E>
std::optional<E> enumFromRaw(std::string_view raw) {
    for (const auto& [value, text] : EnumText<E>::cases) {
        if (text == raw) {
            return value;
        }
    }
    return std::nullopt;
}

template <TextEnum E>
std::string_view rawText(E value) {
    for (const auto& [candidate, text] : EnumText<E>::cases) {
        if (candidate == value) {
            return text;
        }
    }
    return {};
}

// "pending, accepted": the raw texts in case order, for decoding errors.
template <TextEnum E>
std::string enumTextList() {
    std::string list;
    for (const auto& [value, text] : EnumText<E>::cases) {
        if (!list.empty()) {
            list += ", ";
        }
        list += text;
    }
    return list;
}

}  // namespace api
