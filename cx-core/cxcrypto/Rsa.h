#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "cxcrypto/BaseKey.h"

// RSA-2048 with OAEP (SHA-256 digest and MGF1). Every failure is a CryptoException whose text
// carries OpenSSL's reason. Safe from any thread.
namespace cxcrypto::rsa {

struct RsaKeyPair {
    RsaPublicKey publicKey;             // SubjectPublicKeyInfo PEM text, 451 bytes
    std::vector<std::byte> privateKey;  // unencrypted PKCS#8 PEM text
};

inline constexpr std::size_t kMaxPlainSize = 190;

RsaKeyPair generateKeys();
// At most kMaxPlainSize bytes; 256 bytes of ciphertext.
std::vector<std::byte> encrypt(const RsaPublicKey& publicKey, std::span<const std::byte> data);
// A PEM private key protected by a pass phrase does not load: none is ever asked for.
std::vector<std::byte> decrypt(const std::vector<std::byte>& privateKeyPem,
                               std::span<const std::byte> cipher);

}  // namespace cxcrypto::rsa
