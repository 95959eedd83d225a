#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "cxcrypto/BaseKey.h"

namespace zkapi::internal {

// Decrypted key bytes arrive in a plain vector; they live only until they are in their key type.
template <typename Key>
Key takeKey(std::vector<std::byte> plain) {
    struct Wipe {
        std::vector<std::byte>& bytes;
        ~Wipe() { cxcrypto::detail::secureZero(bytes.data(), bytes.size()); }
    } wipe{plain};
    return Key::fromBytes(std::span<const std::byte>(plain));
}

}  // namespace zkapi::internal
