#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

class CryptoToolbox;

// Base64 of bytes for the wire: the standard alphabet with padding, the URL-safe one when that
// yields no text; empty bytes are the empty text. Throws CommonError convertToBinFailed when
// neither alphabet yields text.
std::string base64Text(const CryptoToolbox& toolbox, std::span<const std::uint8_t> bytes);

// The Ed25519 detached signature of the UTF-8 bytes of `message`, as base64Text. Throws
// CommonError signSignatureFailed when signing fails, convertToBinFailed as above.
std::string signatureText(const CryptoToolbox& toolbox, const CXSecretBytes& secretKey,
                          std::string_view message);

}  // namespace cofferix
