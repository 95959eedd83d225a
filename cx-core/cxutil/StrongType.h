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

    friend constexpr bool operator==(const StrongType&, const StrongType&) = default;
    friend constexpr auto operator<=>(const StrongType&, const StrongType&) = default;

private:
    T m_value{};
};

}  // namespace cxutil
