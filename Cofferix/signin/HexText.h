#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// Hexadecimal text of bytes: two digits per byte, lower or upper case.
std::string hexText(std::span<const std::uint8_t> bytes, bool upperCase);
// The same for key material: the text stays in CXSecretBytes.
CXSecretBytes hexSecretText(const CXSecretBytes& bytes);

// Upper-cased first; empty text, an odd length or any character outside 0-9 and A-F fails.
std::optional<CXSecretBytes> decodeHexSecret(std::string_view text);

}  // namespace cofferix
