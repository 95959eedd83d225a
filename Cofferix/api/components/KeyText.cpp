/*
 * Turns key and signature bytes into the Base64 text that requests carry. signatureText signs
 * first and hands the raw signature to base64Text, so both share one alphabet fallback and one
 * conversion error.
 */
#include "api/components/KeyText.h"

#include "common/CommonError.h"
#include "identity/crypto/CryptoToolbox.h"

namespace cofferix {

std::string base64Text(const CryptoToolbox& toolbox, std::span<const std::uint8_t> bytes) {
    // Empty input has to return here: the loop takes an empty text for a failed conversion and
    // would end in the throw.
    if (bytes.empty()) {
        return {};
    }
    for (const auto variant : {CXBase64Variant::standard, CXBase64Variant::urlSafe}) {
        std::string text = toolbox.core().base64Encode(bytes, variant);
        if (!text.empty()) {
            return text;
        }
    }
    throw CommonError::convertToBinFailed();
}

std::string signatureText(const CryptoToolbox& toolbox, const CXSecretBytes& secretKey,
                          std::string_view message) {
    auto signature = toolbox.core().signText(secretKey, message);
    if (!signature.ok()) {
        throw CommonError::signSignatureFailed();
    }
    return base64Text(toolbox, signature.value());
}

}  // namespace cofferix
