#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cxinterface/CXSecretBytes.h"
#include "identity/records/CofferixIdentity.h"

// The key material of a freshly made identity. Only the encrypted forms are ever stored or
// sent; the clear secret key and the plain recovery key live in CXSecretBytes, wiped when
// released or cleared.
namespace cofferix {

struct SecretKey {
    std::string encryptedKey;  // the "encrypted_private_key" text
};

struct RecoveryKey {
    std::string encryptedKey;        // the "encrypted_recovery_key" text
    CXSecretBytes plainRecoveryKey;  // at most 25 characters, shown once
    int bytesLength = 32;
};

struct SignatureKeys {
    std::string privateSignature;
    std::string recoverySignature;
};

struct GeneratedKeysWrapper {
    CXSecretBytes privateKey;             // the 64-byte Ed25519 secret key in clear
    std::vector<std::uint8_t> publicKey;  // 32 bytes
    SecretKey secretKey;
    RecoveryKey recoveryKey;
    std::optional<SignatureKeys> signatureKeys;

    // Wipes the clear secret key and the plain recovery key; the flow calls it once the
    // identity is saved or the flow ends.
    void clear() noexcept;
};

struct IdentityWrapper {
    CofferixIdentity identity;
    GeneratedKeysWrapper generatedKeys;

    void clear() noexcept { generatedKeys.clear(); }
};

}  // namespace cofferix
