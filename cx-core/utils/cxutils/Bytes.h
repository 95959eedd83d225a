#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cxcrypto/Hash.h"

namespace cxcore::utils {

// Byte for byte between the core's bytes and the interface records' unsigned 8-bit values.
std::vector<std::byte> toByteArray(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> toCharArray(std::span<const std::byte> bytes);

// The "SHA1:" text form of a checksum, as the crypto foundations write and read it.
using cxcrypto::sha1::addSha1Prefix;
using cxcrypto::sha1::parseSha1Prefix;

}  // namespace cxcore::utils
