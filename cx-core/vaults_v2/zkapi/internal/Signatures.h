#pragma once

#include <string_view>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Identity.h"
#include "cxexception/ZkApiException.h"

namespace zkapi::internal {

inline cxcrypto::Ed25519PublicKey decodePublicKey(std::string_view text) {
    return cxcrypto::Ed25519PublicKey(
        cxcrypto::helper::fromBase64<cxcrypto::Ed25519PublicKey::Array>(text));
}

[[noreturn]] inline void throwSignatureInvalid() {
    throw ZkApiException(ZkApiException::SignatureValidationFailed, "Signature validation failed");
}

// Every signature of the items is checked over the Base64 text exactly as received.
inline void requireSignature(const cxcrypto::Ed25519PublicKey& signer, std::string_view text,
                             std::string_view signature_b64) {
    const cxcrypto::Ed25519Signature signature(
        cxcrypto::helper::fromBase64<cxcrypto::Ed25519Signature::Array>(signature_b64));
    if (!cxcrypto::signature::isStringSignatureValid(signer, text, signature)) {
        throwSignatureInvalid();
    }
}

// A secret key that does not belong to its public key fails like a bad signature: otherwise a
// public key chosen by the service would pass every signature check made with it.
inline void requireConsistent(const cxcrypto::ed25519::KeyPair& pair) {
    if (!pair.isConsistent()) {
        throwSignatureInvalid();
    }
}

}  // namespace zkapi::internal
