#pragma once

#include <compare>
#include <utility>

namespace cxutil {

// A value tagged with a type so that values of one representation do not mix
// (a file size is not a local file id even though both are 64-bit numbers).
template <typename T, typename Tag>
class StrongType {
public:
    using ValueType = T;

    constexpr StrongType() = default;
    constexpr explicit StrongType(T value) : m_value(std::move(value)) {}

    constexpr const T& get() const noexcept { return m_value; }
    constexpr T& get() noexcept { return m_value; }

    // Not declared constexpr: a defaulted comparison is constexpr by itself where T's is, and
    // clang refuses the declaration over a T whose comparison is not.
    friend bool operator==(const StrongType&, const StrongType&) = default;
    friend auto operator<=>(const StrongType&, const StrongType&) = default;

private:
    T m_value{};
};

}  // namespace cxutil
