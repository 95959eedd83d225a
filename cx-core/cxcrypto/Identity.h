#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "cxcrypto/BaseKey.h"

// Identity keys: Ed25519 signing pairs, their X25519 form for sealed boxes, and signatures.
// Every failure but a false signature check is a CryptoException. Safe from any thread.

namespace cxcrypto::x25519 {

struct KeyPair {
    X25519PublicKey publicKey;
    X25519PrivateKey privateKey;
};

// The pair of a secret key, its public key computed from it (cheaper than converting an Ed25519
// public key, which needs a point check).
KeyPair fromPrivateKey(const X25519PrivateKey& privateKey);
// A fresh random pair for boxes.
KeyPair generatePair();

// An anonymous sealed box, 48 bytes longer than the message.
std::vector<std::byte> sealedBoxEncrypt(const X25519PublicKey& recipient,
                                        std::span<const std::byte> message);
// Opens a box for the pair; a box of 48 bytes holds the empty message.
std::vector<std::byte> sealedBoxDecrypt(const KeyPair& recipient, std::span<const std::byte> box);

// Opens an authenticated box (tag, then ciphertext) from `sender` to `recipient` under the
// 24-byte nonce; a box of 16 bytes holds the empty message. A short box raises
// InvalidBoxLength, a wrong key, nonce or tag BoxDecryptionFailed.
inline constexpr std::size_t kBoxNonceSize = 24;
std::vector<std::byte> boxOpen(std::span<const std::byte> box,
                               std::span<const std::byte, kBoxNonceSize> nonce,
                               const X25519PublicKey& sender, const X25519PrivateKey& recipient);

}  // namespace cxcrypto::x25519

namespace cxcrypto::ed25519 {

struct KeyPair {
    Ed25519PublicKey publicKey;
    Ed25519PrivateKey privateKey;  // the 32-byte seed, then the public key

    // Standard padded Base64 of 32 and 64 bytes; the two keys are not compared.
    static KeyPair fromBase64(std::string_view publicKey, std::string_view privateKey);
    static KeyPair generatePair();

    // True when the secret key's seed yields the public key and the secret key's second half
    // holds that same public key. Never throws.
    bool isConsistent() const noexcept;

    x25519::KeyPair toX25519Keypair() const;
    X25519PublicKey toX25519PublicKey() const;
    X25519PrivateKey toX25519PrivateKey() const;
};

x25519::KeyPair toX25519Keypair(const KeyPair& pair);
X25519PublicKey toX25519PublicKey(const Ed25519PublicKey& publicKey);
X25519PrivateKey toX25519PrivateKey(const Ed25519PrivateKey& privateKey);

}  // namespace cxcrypto::ed25519

namespace cxcrypto::signature {

// A detached signature over the text's bytes as passed.
Ed25519Signature signString(const Ed25519PrivateKey& privateKey, std::string_view text);
// Never throws: anything that does not verify is false.
bool isStringSignatureValid(const Ed25519PublicKey& publicKey, std::string_view text,
                            const Ed25519Signature& signature) noexcept;

}  // namespace cxcrypto::signature
