#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cxuuid/UuidException.h"

namespace cxuuid {

// 16 bytes, byte 0 first; the text form shows them in that order.
using Uuid = std::array<std::uint8_t, 16>;

// The 8-4-4-4-12 lower-case text.
std::string toString(const Uuid& uuid);
// Any 36-character text with exactly four dashes and 32 hexadecimal digits of either case.
// Throws UuidException.
Uuid fromString(std::string_view text);
// Random (version 4), from /dev/urandom; failing to read it throws std::system_error.
Uuid makeUuidV4();
// Name-based (version 3): MD5 of the 16 namespace bytes followed by the name.
Uuid createUuidV3(const Uuid& nameSpace, std::string_view name);

// A UUID of one identifier kind, so that kinds do not mix. Ordered by the bytes as unsigned.
template <typename Tag>
class UuidStrongType {
public:
    constexpr UuidStrongType() = default;
    constexpr explicit UuidStrongType(const Uuid& bytes) : m_bytes(bytes) {}

    const Uuid& bytes() const noexcept { return m_bytes; }
    std::string toString() const { return cxuuid::toString(m_bytes); }
    static UuidStrongType fromString(std::string_view text) {
        return UuidStrongType(cxuuid::fromString(text));
    }

    friend constexpr bool operator==(const UuidStrongType&, const UuidStrongType&) = default;
    friend constexpr auto operator<=>(const UuidStrongType&, const UuidStrongType&) = default;

private:
    Uuid m_bytes{};
};

using LockerID = UuidStrongType<struct LockerIDTag>;
using NodeID = UuidStrongType<struct NodeIDTag>;
using CloudFileID = UuidStrongType<struct CloudFileIDTag>;

namespace internal {
struct UuidOpts {
    std::uint8_t firstByte;
    std::uint8_t endByte;
    std::uint8_t firstChar;
    std::uint8_t endChar;
};
void parseUuidChunk(const Uuid& uuid, const UuidOpts& opts, std::string& out);
std::size_t hashUuid(const Uuid& uuid) noexcept;
}  // namespace internal

}  // namespace cxuuid

template <typename Tag>
struct std::hash<cxuuid::UuidStrongType<Tag>> {
    std::size_t operator()(const cxuuid::UuidStrongType<Tag>& id) const noexcept {
        return cxuuid::internal::hashUuid(id.bytes());
    }
};
