#include "cxutils/Bytes.h"

#include "cxrecords/TransformSpan.h"

namespace cxcore::utils {

std::vector<std::byte> toByteArray(std::span<const std::uint8_t> bytes) {
    return transformSpan(bytes, [](std::uint8_t value) { return static_cast<std::byte>(value); });
}

std::vector<std::uint8_t> toCharArray(std::span<const std::byte> bytes) {
    return transformSpan(bytes, [](std::byte value) { return static_cast<std::uint8_t>(value); });
}

}  // namespace cxcore::utils
