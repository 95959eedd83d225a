#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "sync/Types.h"

namespace cxsync {

// Where a locker's encrypted icons object lies in cloud storage and how to open it.
struct IconsReference {
    RemoteUrl url;
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 16> iv{};
    std::array<std::uint8_t, 16> tag{};

    IconsReference() = default;
    IconsReference(RemoteUrl u, const std::array<std::uint8_t, 32>& k,
                   const std::array<std::uint8_t, 16>& i, const std::array<std::uint8_t, 16>& t)
        : url(std::move(u)), key(k), iv(i), tag(t) {}
    IconsReference(const IconsReference&) = default;
    IconsReference(IconsReference&&) = default;
    IconsReference& operator=(const IconsReference&) = default;
    IconsReference& operator=(IconsReference&&) = default;
    ~IconsReference();

    // Same url alternative and value, same key, IV and tag.
    friend bool operator==(const IconsReference&, const IconsReference&) = default;
};

}  // namespace cxsync
