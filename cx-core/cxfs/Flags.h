#pragma once

#include <cstdint>
#include <type_traits>

namespace cxfs {

// Opt-in for enumerations whose values are bits of a Flags set.
template <typename E>
inline constexpr bool kIsFlagEnum = false;

// A 32-bit set of the bit values of one enumeration.
template <typename E>
class Flags {
public:
    using Bits = std::uint32_t;

    constexpr Flags() = default;
    constexpr Flags(E flag) : m_bits(static_cast<Bits>(flag)) {}  // NOLINT: a flag is a set
    static constexpr Flags fromBits(Bits bits) {
        Flags flags;
        flags.m_bits = bits;
        return flags;
    }

    constexpr Bits bits() const noexcept { return m_bits; }
    constexpr bool empty() const noexcept { return m_bits == 0; }
    constexpr bool has(E flag) const noexcept { return (m_bits & static_cast<Bits>(flag)) != 0; }

    constexpr Flags& set(E flag) noexcept {
        m_bits |= static_cast<Bits>(flag);
        return *this;
    }
    constexpr Flags& reset(E flag) noexcept {
        m_bits &= ~static_cast<Bits>(flag);
        return *this;
    }

    constexpr Flags operator|(Flags other) const noexcept { return fromBits(m_bits | other.m_bits); }
    constexpr Flags& operator|=(Flags other) noexcept {
        m_bits |= other.m_bits;
        return *this;
    }

    friend constexpr bool operator==(Flags, Flags) = default;

private:
    Bits m_bits = 0;
};

template <typename E>
    requires kIsFlagEnum<E>
constexpr Flags<E> operator|(E a, E b) noexcept {
    return Flags<E>(a) | Flags<E>(b);
}

}  // namespace cxfs
