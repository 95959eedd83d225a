#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// Hexadecimal text (upper case) of key material: the text stays in CXSecretBytes. Other bytes go
// through hexEncodedString.
CXSecretBytes hexSecretText(const CXSecretBytes& bytes);

// Upper-cased first; empty text, an odd length or any character outside 0-9 and A-F fails.
std::optional<CXSecretBytes> decodeHexSecret(std::string_view text);

}  // namespace cofferix
