#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cxbridge/Pairs.h"
#include "cxinterface/CXDate.h"
#include "cxrecords/RecordTypes.h"
#include "cxrecords/TransformSpan.h"

// One conversion rule per field kind, for both directions: the argument's type says which way.
// Nothing is validated; every conversion is a deep copy. Only memory exhaustion fails.
namespace bridge {

// Text (UTF-8 bytes), byte buffers and secrets are the same types on both sides: copies.
inline std::string convert(const std::string& text) {
    return text;
}
inline std::vector<std::uint8_t> convert(const std::vector<std::uint8_t>& bytes) {
    return bytes;
}
inline cxcore::SecretBytes convert(const cxcore::SecretBytes& secret) {
    return secret;
}

// 32- and 64-bit integers, booleans and doubles keep their value.
template <typename T>
requires std::is_arithmetic_v<T> T convert(T value) {
    return value;
}

// Seconds with a fraction become microseconds, truncated toward zero, and back.
cxcore::TimePoint convert(CXDate date);
CXDate convert(cxcore::TimePoint time);

// Enumerations: the low 32 bits of the interface's word on the way in, the 32-bit value
// sign-extended on the way out; values outside the declared cases pass unchanged.
template <typename E>
requires std::is_enum_v<E> && requires {
    typename EnumPair<E>::Other;
}
typename EnumPair<E>::Other convert(E value) {
    using Other = typename EnumPair<E>::Other;
    const auto raw = static_cast<std::underlying_type_t<E>>(value);
    if constexpr (sizeof(std::underlying_type_t<Other>) == sizeof(std::int32_t)) {
        return static_cast<Other>(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(raw))));
    } else {
        return static_cast<Other>(static_cast<std::int64_t>(raw));
    }
}

// Nested records go through their own converter.
template <typename R>
requires requires {
    typename RecordPair<R>::Converter;
}
auto convert(const R& record) {
    using Converter = typename RecordPair<R>::Converter;
    if constexpr (std::is_same_v<R, typename Converter::Interface>) {
        return Converter::toCore(record);
    } else {
        return Converter::fromCore(record);
    }
}

// An optional stays absent or present: an empty text or buffer is present.
template <typename T>
auto convert(const std::optional<T>& value)
    -> std::optional<decltype(convert(std::declval<const T&>()))> {
    if (!value) {
        return std::nullopt;
    }
    return convert(*value);
}

// Lists keep length, order and duplicates; the destination is sized once.
template <typename T>
auto convert(const std::vector<T>& list)
    -> std::vector<decltype(convert(std::declval<const T&>()))> {
    return cxcore::utils::transformSpan(std::span<const T>(list),
                                        [](const T& element) { return convert(element); });
}

}  // namespace bridge
