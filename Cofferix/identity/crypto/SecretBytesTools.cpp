#include "identity/crypto/SecretBytesTools.h"

#include <string.h>

#include <cstdint>

namespace cofferix {

bool sameSecret(const CXSecretBytes& a, const CXSecretBytes& b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    const auto left = a.bytes();
    const auto right = b.bytes();
    // Every byte is read; volatile keeps the compiler from stopping at the first difference.
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        difference = difference | static_cast<std::uint8_t>(left[i] ^ right[i]);
    }
    return difference == 0;
}

CXSecretBytes takeSecretText(std::string& text) {
    CXSecretBytes secret = CXSecretBytes::fromText(text);
    // The whole buffer: a text that shrank may have left characters beyond its size.
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
    return secret;
}

}  // namespace cofferix
