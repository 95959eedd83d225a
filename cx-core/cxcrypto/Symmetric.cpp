/*
 * Seals and opens messages with libsodium, derives keys from passwords and fills memory with
 * random bytes. Every sealing call ends in encryptInPlace: encrypt makes the room and passes it to
 * encryptInto, which copies the plaintext to its place there. Both opening calls go through open,
 * which checks length and authenticator before a caller gets any plaintext. No state is kept
 * between calls.
 */
#include "cxcrypto/Symmetric.h"

#include <sodium.h>

#include <cstring>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/RawBytes.h"

namespace cxcrypto {
namespace {

constexpr std::size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kOverhead = kNonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES;
// 24 bytes of nonce in front and 16 of authenticator behind; the build stops if the library's
// sizes no longer give the 40 bytes the header promises.
static_assert(kOverhead == 40);

using internal::raw;

}  // namespace

namespace xchacha20 {

XChaCha20Key generateEncryptionKey() {
    XChaCha20Key key;
    rng::generateRandomBytes(key.span());
    return key;
}

std::size_t sealedSize(std::size_t plainSize) noexcept {
    return plainSize + kOverhead;
}

std::span<std::byte> plainPlaceOf(std::span<std::byte> message) {
    // Must come before the subtraction, which would wrap around for a shorter message. A message
    // of 100 bytes gives bytes 24 to 83, leaving 84 to 99 for the authenticator.
    if (message.size() < kOverhead) {
        throw CryptoException(CryptoException::InvalidAeadDataLength,
                              "Invalid encrypted data length");
    }
    return message.subspan(kNonceSize, message.size() - kOverhead);
}

void encryptInPlace(const XChaCha20Key& key, std::span<std::byte> message) {
    const auto plain = plainPlaceOf(message);
    // Drawn anew on each call, because a nonce used twice with one key gives away both secrecy and
    // authenticity. It has to be in place before sealing, which reads it from the message.
    rng::generateRandomBytes(message.first(kNonceSize));
    unsigned long long written = 0;
    // libsodium seals in place when the ciphertext starts where the plaintext does.
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(raw(plain.data()), &written, raw(plain.data()),
                                                   plain.size(), nullptr, 0, nullptr,
                                                   raw(message.data()), raw(key.data())) != 0) {
        throw CryptoException(CryptoException::AeadEncryptionFailed, "Encryption failed");
    }
}

void encryptInto(const XChaCha20Key& key, std::span<const std::byte> plain,
                 std::span<std::byte> message) {
    // The plaintext's length is taken from the message's. With 5 bytes of plaintext, a message of
    // 50 would seal 10 bytes: the 5 copied and 5 that merely lay there.
    if (message.size() != sealedSize(plain.size())) {
        throw CryptoException(CryptoException::InvalidAeadDataLength,
                              "Invalid encrypted data length");
    }
    if (!plain.empty()) {
        std::memcpy(plainPlaceOf(message).data(), plain.data(), plain.size());
    }
    encryptInPlace(key, message);
}

std::vector<std::byte> encrypt(const XChaCha20Key& key, std::span<const std::byte> plain) {
    std::vector<std::byte> message(sealedSize(plain.size()));
    encryptInto(key, plain, message);
    return message;
}

namespace {

// Opens `message` into `plain`, which holds message.size() - 40 bytes and is either apart from
// the message or exactly its ciphertext part (libsodium checks the tag before it writes).
void open(const XChaCha20Key& key, std::span<const std::byte> message, std::byte* plain) {
    // Exactly the overhead is the encryption of the empty plaintext, which encrypt() produces.
    if (message.size() < kOverhead) {
        throw CryptoException(CryptoException::InvalidAeadDataLength,
                              "Invalid encrypted data length");
    }
    // The data() of an empty vector may be null, so for the empty plaintext this byte serves as
    // the output address; nothing is written to it.
    unsigned char none = 0;
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            message.size() == kOverhead ? &none : raw(plain), &length, nullptr,
            raw(message.data() + kNonceSize), message.size() - kNonceSize, nullptr, 0,
            raw(message.data()), raw(key.data())) != 0) {
        // A wrong key and a changed nonce, ciphertext or authenticator all end here and cannot be
        // told apart.
        throw CryptoException(CryptoException::AeadDecryptionFailed, "Decryption failed");
    }
}

}  // namespace

std::vector<std::byte> decrypt(const XChaCha20Key& key, std::span<const std::byte> message) {
    // A message of 39 bytes gets an empty vector instead of a wrapped, huge size; open then
    // refuses it.
    std::vector<std::byte> plain(message.size() < kOverhead ? 0 : message.size() - kOverhead);
    open(key, message, plain.data());
    return plain;
}

std::span<std::byte> decryptInPlace(const XChaCha20Key& key, std::span<std::byte> message) {
    open(key, message, message.data() + kNonceSize);
    // Cannot wrap, since open has refused anything shorter than the overhead. The result points
    // into the caller's memory and lives only as long as that does.
    return message.subspan(kNonceSize, message.size() - kOverhead);
}

}  // namespace xchacha20

namespace argon2id {

XChaCha20Key derive(std::string_view password, const Argon2Salt& salt, Cost cost) {
    if (password.empty()) {
        throw CryptoException(CryptoException::InvalidPasswordLength, "Password is too short");
    }
    // The limit itself is refused, so the longest password accepted has 4294967294 bytes.
    if (password.size() >= 4294967295ull) {
        throw CryptoException(CryptoException::InvalidPasswordLength, "Password is too long");
    }
    XChaCha20Key key;
    // Password, salt and both cost values all shape the key: change one and a different key
    // results. It also fails when the memory cannot be had, 256 MiB with moderate().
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
