#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cxinterface/CXSecretBytes.h"

namespace cofferix {

// The size of an item's value key, in bytes.
inline constexpr std::size_t kValueKeySize = 32;

// The value part of a new item: its fresh item key pair and value key, the encrypted value and
// the sealed item private key, each with its signatures.
struct ItemValueMaterial {
    using Bytes = std::vector<std::uint8_t>;

    Bytes encryptedValue;           // nonce (24), ciphertext and tag of the value's JSON
    Bytes encryptedValueKey;        // valueKey sealed to the item public key
    Bytes valueSignature;           // over encryptedValue's Base64, by the item key
    Bytes editorSignature;          // over encryptedValue's Base64, by the identity key
    Bytes itemPublicKey;            // Ed25519, 32 bytes
    CXSecretBytes itemSecretKey;    // Ed25519, 64 bytes
    std::string updatedAt;          // local time "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", no zone
    CXSecretBytes valueKey;         // kValueKeySize bytes
    Bytes encryptedItemPrivateKey;  // itemSecretKey sealed to the recipient
    Bytes itemSignature;            // over encryptedItemPrivateKey's Base64, by the item key
    Bytes sharerSignature;          // over encryptedItemPrivateKey's Base64, by the identity key
};

}  // namespace cofferix
