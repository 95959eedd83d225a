/*
 * Wraps libsodium for signing, sealed boxes, XChaCha20-Poly1305 and Base64. Pairs are Ed25519, and
 * openSealed and sealFor convert them to X25519 on the way. Ciphertexts and signatures travel as
 * Base64 text, and a signature covers the characters of a text, so the output of sealFor or
 * encryptXChaCha goes straight into sign. Of these functions only newSigningPair calls
 * sodium_init, so make a pair before using the others.
 */
#include "support/Sodium.h"

#include <sodium.h>

#include <stdexcept>

namespace vaultstest {
namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

}  // namespace

RawPair newSigningPair() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) {
        throw std::runtime_error("sodium_init");
    }
    RawPair pair{std::vector<unsigned char>(crypto_sign_PUBLICKEYBYTES),
                 std::vector<unsigned char>(crypto_sign_SECRETKEYBYTES)};
    crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

std::string toB64(const std::vector<unsigned char>& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
    // The encoded length counts a terminating zero, which is dropped here: 32 bytes need 45
    // characters and leave 44.
    text.resize(text.size() - 1);
    return text;
}

std::optional<std::vector<unsigned char>> fromB64(std::string_view text) {
    std::vector<unsigned char> out(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, libsodium can stop at the first foreign character and still
    // return 0, so the end is compared with that of the text. No characters are skipped, not even
    // whitespace. Empty text decodes to an empty vector, not to nullopt.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          kVariant) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::size_t decodedSize(std::string_view text) {
    const auto bytes = fromB64(text);
    // The largest size_t marks text that does not decode, as 0 is the valid size of empty text.
    return bytes ? bytes->size() : std::size_t(-1);
}

bool verifies(const std::vector<unsigned char>& publicKey, std::string_view text,
              std::string_view signatureB64) {
    const auto signature = fromB64(signatureB64);
    // The sizes are tested first because the verify call reads 64 and 32 bytes through bare
    // pointers.
    return signature && signature->size() == crypto_sign_BYTES && publicKey.size() == 32 &&
           crypto_sign_verify_detached(signature->data(),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), publicKey.data()) == 0;
}

std::string sign(const std::vector<unsigned char>& secretKey, std::string_view text) {
    std::vector<unsigned char> signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         secretKey.data());
    return toB64(signature);
}

std::optional<std::vector<unsigned char>> openSealed(const RawPair& ed25519Pair,
                                                     std::string_view boxB64) {
    unsigned char pk[crypto_box_PUBLICKEYBYTES];
    unsigned char sk[crypto_box_SECRETKEYBYTES];
    if (crypto_sign_ed25519_pk_to_curve25519(pk, ed25519Pair.publicKey.data()) != 0 ||
        crypto_sign_ed25519_sk_to_curve25519(sk, ed25519Pair.secretKey.data()) != 0) {
        return std::nullopt;
    }
    const auto box = fromB64(boxB64);
    // With a shorter box the subtraction below would wrap around.
    if (!box || box->size() < crypto_box_SEALBYTES) {
        return std::nullopt;
    }
    // The spare byte gives data() real storage even for an empty message, and pop_back removes it.
    // A 112-byte box gets a 65-byte buffer and yields 64 bytes.
    std::vector<unsigned char> plain(box->size() - crypto_box_SEALBYTES + 1);
    if (crypto_box_seal_open(plain.data(), box->data(), box->size(), pk, sk) != 0) {
        return std::nullopt;
    }
    plain.pop_back();
    return plain;
}

std::string sealFor(const std::vector<unsigned char>& ed25519PublicKey,
                    const std::vector<unsigned char>& message) {
    unsigned char pk[crypto_box_PUBLICKEYBYTES];
    if (crypto_sign_ed25519_pk_to_curve25519(pk, ed25519PublicKey.data()) != 0) {
        throw std::runtime_error("not an Ed25519 public key");
    }
    std::vector<unsigned char> box(message.size() + crypto_box_SEALBYTES);
    crypto_box_seal(box.data(), message.data(), message.size(), pk);
    return toB64(box);
}

std::optional<std::vector<unsigned char>> decryptXChaCha(const std::vector<unsigned char>& key,
                                                         std::string_view messageB64) {
    constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const auto message = fromB64(messageB64);
    // The message is a 24-byte nonce, the ciphertext and a 16-byte tag, so fewer than 40 bytes
    // cannot be valid.
    if (!message || message->size() < kNonce + crypto_aead_xchacha20poly1305_ietf_ABYTES) {
        return std::nullopt;
    }
    std::vector<unsigned char> plain(message->size() + 1);
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.data(), &length, nullptr, message->data() + kNonce, message->size() - kNonce,
            nullptr, 0, message->data(), key.data()) != 0) {
        return std::nullopt;
    }
    plain.resize(length);
    return plain;
}

std::string encryptXChaCha(const std::vector<unsigned char>& key,
                           const std::vector<unsigned char>& plain) {
    constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::vector<unsigned char> message(kNonce + plain.size() +
                                       crypto_aead_xchacha20poly1305_ietf_ABYTES);
    // Each message gets a fresh random nonce, stored in front where decryptXChaCha reads it. A
    // 64-byte secret key becomes 24 + 64 + 16 = 104 bytes.
    randombytes_buf(message.data(), kNonce);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(message.data() + kNonce, &length, plain.data(),
                                               plain.size(), nullptr, 0, nullptr, message.data(),
                                               key.data());
    return toB64(message);
}

}  // namespace vaultstest
