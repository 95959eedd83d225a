#pragma once

#include <cstddef>

// The C libraries take unsigned char pointers; our buffers hold std::byte.
namespace cxcrypto::internal {

inline unsigned char* raw(std::byte* data) {
    return reinterpret_cast<unsigned char*>(data);
}

inline const unsigned char* raw(const std::byte* data) {
    return reinterpret_cast<const unsigned char*>(data);
}

}  // namespace cxcrypto::internal
