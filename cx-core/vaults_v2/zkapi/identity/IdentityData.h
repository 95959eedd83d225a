#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/Identity.h"
#include "cxcrypto/Symmetric.h"

// The identity that every vaults item is sealed for and signed by, and the organisation data of
// a business user. Plain values: immutable once built, safe to read from any thread. Building
// raises the CryptoException of the decoders and ZkApiException SignatureValidationFailed; a
// failed build returns nothing.
namespace zkapi::vaults_v2::identity {

// The identity as Base64 texts.
struct input_identity_data_b64 {
    std::string identity_id;
    std::string identity_key_id;
    std::string public_key_b64;   // 32 bytes
    std::string private_key_b64;  // 64 bytes
};

// The identity as the service keeps it: the secret key encrypted under the master password.
struct input_identity_data_encrypted {
    std::string identity_id;
    std::string identity_key_id;
    std::string master_password;
    std::string salt_b64;                   // 16 bytes
    std::string public_key_b64;             // 32 bytes
    std::string encrypted_private_key_b64;  // XChaCha20-Poly1305 of the 64-byte secret key
    std::string private_signature_b64;      // by the identity key, over the text above
};

struct input_b2b_data_b64 {
    std::string organization_key_id;
    std::string organization_public_key_b64;
    std::string organization_secret_public_key_b64;
    std::string root_folder_id;
    std::string root_folder_public_key_b64;
    std::string root_folder_private_key_b64;
    std::string root_folder_secret_public_key_b64;
    std::string root_folder_secret_private_key_b64;
};

struct b2b_data {
    std::string organization_key_id;
    cxcrypto::Ed25519PublicKey organization_public_key;
    cxcrypto::Ed25519PublicKey organization_secret_public_key;
    std::string root_folder_id;
    cxcrypto::ed25519::KeyPair root_folder_keypair;
    cxcrypto::ed25519::KeyPair root_folder_secret_keypair;

    // Decodes the keys; the texts' presence is the account's to check.
    static b2b_data from_base64(const input_b2b_data_b64& input);
};

struct identity_data {
    cxcrypto::ed25519::KeyPair keypair;
    std::string identity_id;
    std::string identity_key_id;
    std::optional<b2b_data> b2b;  // present exactly for a business user

    // A secret key that does not belong to the public key raises SignatureValidationFailed.
    static identity_data from_base64(input_identity_data_b64 input,
                                     std::optional<input_b2b_data_b64> b2b);
    // See decrypt_and_validate_identity_keypair; `cost` is lowered by tests only.
    static identity_data from_encrypted(
        input_identity_data_encrypted input, std::optional<input_b2b_data_b64> b2b,
        cxcrypto::argon2id::Cost cost = cxcrypto::argon2id::Cost::moderate());

    // Item private keys are sealed to, and opened with, the organisation root folder's key
    // pairs for a business user and the identity key pair otherwise.
    cxcrypto::X25519PublicKey get_item_encryption_key() const;
    cxcrypto::X25519PublicKey get_secret_encryption_key() const;
    cxcrypto::x25519::KeyPair get_item_decryption_keypair() const;
    cxcrypto::x25519::KeyPair get_secret_decryption_keypair() const;

private:
    const cxcrypto::ed25519::KeyPair& itemKeypair() const;
    const cxcrypto::ed25519::KeyPair& secretKeypair() const;
};

// Checks the signature over the encrypted key text before any key derivation (so a tampered
// text fails at once, whatever the password), then derives the key with Argon2id and decrypts.
// A wrong password raises CryptoException AeadDecryptionFailed "Decryption failed"; a secret
// key that does not belong to the public key raises SignatureValidationFailed.
cxcrypto::ed25519::KeyPair decrypt_and_validate_identity_keypair(
    std::string_view master_password, std::string_view salt_b64, std::string_view public_key_b64,
    std::string_view encrypted_private_key_b64, std::string_view private_signature_b64,
    cxcrypto::argon2id::Cost cost = cxcrypto::argon2id::Cost::moderate());

}  // namespace zkapi::vaults_v2::identity
