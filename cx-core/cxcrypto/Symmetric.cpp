#include "cxcrypto/Symmetric.h"

#include <sodium.h>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/RawBytes.h"

namespace cxcrypto {
namespace {

constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kOverhead = kNonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES;
static_assert(kOverhead == 40);

using internal::raw;

}  // namespace

namespace xchacha20 {

XChaCha20Key generateEncryptionKey() {
    XChaCha20Key key;
    rng::generateRandomBytes(key.span());
    return key;
}

std::vector<std::byte> encrypt(const XChaCha20Key& key, std::span<const std::byte> plain) {
    std::vector<std::byte> message(plain.size() + kOverhead);
    rng::generateRandomBytes(std::span(message.data(), kNonceSize));
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(
            raw(message.data() + kNonceSize), &written, raw(plain.data()), plain.size(), nullptr, 0,
            nullptr, raw(message.data()), raw(key.data())) != 0) {
        throw CryptoException(CryptoException::AeadEncryptionFailed, "Encryption failed");
    }
    message.resize(kNonceSize + written);
    return message;
}

std::vector<std::byte> decrypt(const XChaCha20Key& key, std::span<const std::byte> message) {
    // Exactly the overhead is the encryption of the empty plaintext, which encrypt() produces.
    if (message.size() < kOverhead) {
        throw CryptoException(CryptoException::InvalidAeadDataLength,
                              "Invalid encrypted data length");
    }
    std::vector<std::byte> plain(message.size() - kOverhead);
    unsigned char none = 0;
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.empty() ? &none : raw(plain.data()), &length, nullptr,
            raw(message.data() + kNonceSize), message.size() - kNonceSize, nullptr, 0,
            raw(message.data()), raw(key.data())) != 0) {
        throw CryptoException(CryptoException::AeadDecryptionFailed, "Decryption failed");
    }
    plain.resize(length);
    return plain;
}

}  // namespace xchacha20

namespace argon2id {

XChaCha20Key derive(std::string_view password, const Argon2Salt& salt, Cost cost) {
    if (password.empty()) {
        throw CryptoException(CryptoException::InvalidPasswordLength, "Password is too short");
    }
    if (password.size() >= 4294967295ull) {
        throw CryptoException(CryptoException::InvalidPasswordLength, "Password is too long");
    }
    XChaCha20Key key;
    if (crypto_pwhash(raw(key.data()), key.size(), password.data(), password.size(),
                      raw(salt.data()), cost.operations, cost.memoryBytes,
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw CryptoException(CryptoException::PasswordHashingFailed, "Hashing failed");
    }
    return key;
}

}  // namespace argon2id

namespace rng {

// An empty span may hold no pointer, which libsodium must not be given.
void generateRandomBytes(std::span<std::byte> out) {
    if (!out.empty()) {
        randombytes_buf(out.data(), out.size());
    }
}

void generateRandomBytes(std::span<std::byte> out, std::span<const std::byte, 32> seed) {
    if (!out.empty()) {
        randombytes_buf_deterministic(out.data(), out.size(), raw(seed.data()));
    }
}

}  // namespace rng
}  // namespace cxcrypto
