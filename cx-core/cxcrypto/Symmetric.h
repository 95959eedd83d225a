#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cxcrypto/BaseKey.h"

// XChaCha20-Poly1305, Argon2id and random bytes. Failures are CryptoException values; random
// generation does not fail. Safe from any thread.

namespace cxcrypto::xchacha20 {

XChaCha20Key generateEncryptionKey();
// A fresh random 24-byte nonce, then the ciphertext and its 16-byte authenticator (IETF form,
// no additional data): 40 bytes more than the plaintext.
std::vector<std::byte> encrypt(const XChaCha20Key& key, std::span<const std::byte> plain);
// The same written into `message`, which must be exactly sealedSize(plain.size()) long and must
// not overlap `plain`; a large value then needs no room of its own besides its final place.
void encryptInto(const XChaCha20Key& key, std::span<const std::byte> plain,
                 std::span<std::byte> message);
std::size_t sealedSize(std::size_t plainSize) noexcept;
// Where in a message of sealedSize(n) bytes a plaintext of n bytes must lie for encryptInPlace.
std::span<std::byte> plainPlaceOf(std::span<std::byte> message);
// Seals the plaintext that lies at plainPlaceOf(message) where it lies, writing the nonce in
// front and the authenticator behind it; a value written straight into its final place then
// needs no room of its own. `message` holds at least the 40 bytes of the empty plaintext.
void encryptInPlace(const XChaCha20Key& key, std::span<std::byte> message);
// A message of 40 bytes holds the empty plaintext.
std::vector<std::byte> decrypt(const XChaCha20Key& key, std::span<const std::byte> message);
// Opens the message where it lies and returns its plaintext, a part of `message`. Throws as
// decrypt, having wiped what the message held.
std::span<std::byte> decryptInPlace(const XChaCha20Key& key, std::span<std::byte> message);

}  // namespace cxcrypto::xchacha20

namespace cxcrypto::argon2id {

// Cost of one derivation. The stored keys of every user were derived with moderate(); a
// cheaper setting is for tests only.
struct Cost {
    unsigned long long operations;
    std::size_t memoryBytes;

    static constexpr Cost moderate() { return {3, 268435456}; }
};

// The 32-byte key for a password (its bytes as passed) and a 16-byte salt, Argon2id v1.3.
XChaCha20Key derive(std::string_view password, const Argon2Salt& salt,
                    Cost cost = Cost::moderate());

}  // namespace cxcrypto::argon2id

namespace cxcrypto::rng {

void generateRandomBytes(std::span<std::byte> out);
// The same seed and length always give the same bytes; a longer request extends a shorter one.
void generateRandomBytes(std::span<std::byte> out, std::span<const std::byte, 32> seed);

}  // namespace cxcrypto::rng
