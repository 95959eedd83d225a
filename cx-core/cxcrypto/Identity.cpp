/*
 * Wraps libsodium's key pairs, boxes, sealed boxes and signatures in typed keys and exceptions. An
 * Ed25519 pair is generated or decoded from Base64, signs text as it is, and is converted to
 * X25519 before it can open sealed boxes. X25519 pairs can also be generated directly or rebuilt
 * from the private key alone. The functions share no state of their own; a nonzero libsodium
 * result becomes a CryptoException, or false in the two checks that return bool.
 */
#include "cxcrypto/Identity.h"

#include <sodium.h>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/RawBytes.h"

namespace cxcrypto {
namespace {

using internal::raw;

}  // namespace

namespace x25519 {

KeyPair fromPrivateKey(const X25519PrivateKey& privateKey) {
    KeyPair pair{X25519PublicKey(), privateKey};
    // Only the public half is computed. libsodium clamps a copy of the scalar, so the private key
    // in the pair keeps the bytes it was given.
    if (crypto_scalarmult_curve25519_base(raw(pair.publicKey.data()), raw(privateKey.data())) !=
        0) {
        throw CryptoException(CryptoException::PublicKeyConversionFailed,
                              "X25519 public key computation failed");
    }
    return pair;
}

KeyPair generatePair() {
    KeyPair pair;
    if (crypto_box_keypair(raw(pair.publicKey.data()), raw(pair.privateKey.data())) != 0) {
        throw CryptoException(CryptoException::KeyGenerationFailed, "Key generation failed");
    }
    return pair;
}

std::vector<std::byte> boxOpen(std::span<const std::byte> box,
                               std::span<const std::byte, kBoxNonceSize> nonce,
                               const X25519PublicKey& sender, const X25519PrivateKey& recipient) {
    static_assert(kBoxNonceSize == crypto_box_NONCEBYTES);
    // Must come before the subtraction below, which is unsigned: a 10-byte box less the 16-byte
    // tag would wrap to a huge message size.
    if (box.size() < crypto_box_MACBYTES) {
        throw CryptoException(CryptoException::InvalidBoxLength, "Invalid encrypted data length");
    }
    std::vector<std::byte> message(box.size() - crypto_box_MACBYTES);
    // An empty vector may have a null data pointer, so an empty message gets the address of a real
    // byte instead. Nothing is stored there, as the output length is zero.
    unsigned char none = 0;
    unsigned char* out = message.empty() ? &none : raw(message.data());
    if (crypto_box_open_easy(out, raw(box.data()), box.size(), raw(nonce.data()),
                             raw(sender.data()), raw(recipient.data())) != 0) {
        throw CryptoException(CryptoException::BoxDecryptionFailed, "Box decryption failed");
    }
    return message;
}

std::vector<std::byte> sealedBoxEncrypt(const X25519PublicKey& recipient,
                                        std::span<const std::byte> message) {
    // The overhead is a 32-byte one-time public key and a 16-byte tag, so 5 bytes become 53. The
    // one-time key is fresh on each call, so sealing the same message twice gives different boxes.
    std::vector<std::byte> box(message.size() + crypto_box_SEALBYTES);
    if (crypto_box_seal(raw(box.data()), raw(message.data()), message.size(),
                        raw(recipient.data())) != 0) {
        throw CryptoException(CryptoException::SealedBoxEncryptionFailed,
                              "Sealed box encryption failed");
    }
    return box;
}

std::vector<std::byte> sealedBoxDecrypt(const KeyPair& recipient, std::span<const std::byte> box) {
    // Exactly the overhead is the sealed empty message, which the sealing side produces.
    if (box.size() < crypto_box_SEALBYTES) {
        throw CryptoException(CryptoException::InvalidSealedBoxLength,
                              "Invalid encrypted data length");
    }
    std::vector<std::byte> message(box.size() - crypto_box_SEALBYTES);
    unsigned char none = 0;
    unsigned char* out = message.empty() ? &none : raw(message.data());
    // Both halves are needed: the nonce is derived from the one-time key in the box and the
    // recipient's public key. A pair whose public key does not belong to its private key therefore
    // fails here.
    if (crypto_box_seal_open(out, raw(box.data()), box.size(), raw(recipient.publicKey.data()),
                             raw(recipient.privateKey.data())) != 0) {
        throw CryptoException(CryptoException::SealedBoxDecryptionFailed,
                              "Sealed box decryption failed");
    }
    return message;
}

}  // namespace x25519

namespace ed25519 {

KeyPair KeyPair::fromBase64(std::string_view publicKey, std::string_view privateKey) {
    KeyPair pair;
    pair.publicKey = Ed25519PublicKey(helper::fromBase64<Ed25519PublicKey::Array>(publicKey));
    auto secret = helper::fromBase64<Ed25519PrivateKey::Array>(privateKey);
    pair.privateKey = Ed25519PrivateKey(secret);
    // The decoded array is one more holder of the secret, so it is overwritten once the key object
    // has been built from it.
    sodium_memzero(secret.data(), secret.size());
    return pair;
}

KeyPair KeyPair::generatePair() {
    KeyPair pair;
    if (crypto_sign_keypair(raw(pair.publicKey.data()), raw(pair.privateKey.data())) != 0) {
        throw CryptoException(CryptoException::KeyGenerationFailed, "Key generation failed");
    }
    return pair;
}

bool KeyPair::isConsistent() const noexcept {
    KeyPair derived;
    // Only the first 32 bytes of the private key are read here, as the seed. Comparing the whole
    // derived private key as well catches a pair whose seed fits the public key but whose second
    // half belongs to another key.
    if (crypto_sign_seed_keypair(raw(derived.publicKey.data()), raw(derived.privateKey.data()),
                                 raw(privateKey.data())) != 0) {
        return false;
    }
    return derived.publicKey == publicKey && derived.privateKey == privateKey;
}

x25519::KeyPair KeyPair::toX25519Keypair() const {
    return ed25519::toX25519Keypair(*this);
}

X25519PublicKey KeyPair::toX25519PublicKey() const {
    return ed25519::toX25519PublicKey(publicKey);
}

X25519PrivateKey KeyPair::toX25519PrivateKey() const {
    return ed25519::toX25519PrivateKey(privateKey);
}

// The halves are converted independently, so an inconsistent Ed25519 pair gives an inconsistent
// X25519 pair without an error; isConsistent() is the check for that.
x25519::KeyPair toX25519Keypair(const KeyPair& pair) {
    X25519PublicKey publicKey = toX25519PublicKey(pair.publicKey);
    return {publicKey, toX25519PrivateKey(pair.privateKey)};
}

X25519PublicKey toX25519PublicKey(const Ed25519PublicKey& publicKey) {
    X25519PublicKey converted;
    // Fails for bytes that are not an acceptable curve point, so a key that merely has the right
    // length can still throw here.
    if (crypto_sign_ed25519_pk_to_curve25519(raw(converted.data()), raw(publicKey.data())) != 0) {
        throw CryptoException(CryptoException::PublicKeyConversionFailed,
                              "ED25519->X25519 public key conversion failed");
    }
    return converted;
}

X25519PrivateKey toX25519PrivateKey(const Ed25519PrivateKey& privateKey) {
    X25519PrivateKey converted;
    // The result comes from a hash of the 32-byte seed; the public half stored behind it plays no
    // part and is not checked.
    if (crypto_sign_ed25519_sk_to_curve25519(raw(converted.data()), raw(privateKey.data())) != 0) {
        throw CryptoException(CryptoException::PrivateKeyConversionFailed,
                              "ED25519->X25519 private key conversion failed");
    }
    return converted;
}

}  // namespace ed25519

namespace signature {

Ed25519Signature signString(const Ed25519PrivateKey& privateKey, std::string_view text) {
    Ed25519Signature signature;
    // The length output is null because a detached Ed25519 signature is always 64 bytes. The
    // public half stored in the private key is hashed into the signature, so both halves must
    // belong together for it to verify.
    if (crypto_sign_detached(raw(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             raw(privateKey.data())) != 0) {
        throw CryptoException(CryptoException::SigningFailed, "String signing failure");
    }
    return signature;
}

bool isStringSignatureValid(const Ed25519PublicKey& publicKey, std::string_view text,
                            const Ed25519Signature& signature) noexcept {
    return crypto_sign_verify_detached(raw(signature.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size(), raw(publicKey.data())) == 0;
}

}  // namespace signature
}  // namespace cxcrypto
