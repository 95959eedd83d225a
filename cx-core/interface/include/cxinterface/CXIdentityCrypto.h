#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cxinterface/CXErrorInfo.h"
#include "cxinterface/CXSecretBytes.h"

// The failure kinds of CXIdentityCrypto, as the `code` of its error records.
enum class CXIdentityCryptoError : std::int32_t {
    base64DecodeFailed = 1,  // not exactly one padded text of the alphabet
    invalidLength = 2,       // a key, salt, nonce or signature of the wrong size
    derivationFailed = 3,
    encryptionFailed = 4,
    decryptionFailed = 5,  // wrong key, changed byte or too short (XChaCha20)
    sealFailed = 6,
    sealedBoxOpenFailed = 7,
    boxOpenFailed = 8,
    keyGenerationFailed = 9,
    publicKeyConversionFailed = 10,
    privateKeyConversionFailed = 11,
    signingFailed = 12,
    signatureInvalid = 13,  // the identity check: signature or key pair does not hold
    hashFailed = 14,
    unexpected = 15,  // any other failure of the core
};

// A value or the error record of a CXIdentityCrypto call.
template <typename T>
class CXCryptoResult {
public:
    CXCryptoResult(T value) : m_content(std::move(value)) {}
    CXCryptoResult(CXErrorInfo error) : m_content(std::move(error)) {}

    bool ok() const noexcept { return m_content.index() == 0; }
    // Only when ok().
    const T& value() const& { return std::get<0>(m_content); }
    T&& value() && { return std::get<0>(std::move(m_content)); }
    // Only when not ok().
    const CXErrorInfo& error() const { return std::get<1>(m_content); }
    CXIdentityCryptoError errorKind() const {
        return static_cast<CXIdentityCryptoError>(error().code);
    }

private:
    std::variant<T, CXErrorInfo> m_content;
};

// A key pair: Ed25519 (public 32, secret 64 bytes: seed then public key) or X25519 (32 and 32).
struct CXKeyPair {
    std::vector<std::uint8_t> publicKey;
    CXSecretBytes secretKey;
};

// Cost of one Argon2id derivation. Every stored key was derived at `moderate()`; anything
// cheaper is for tests.
struct CXArgon2Cost {
    std::uint64_t operations;
    std::size_t memoryBytes;

    static constexpr CXArgon2Cost moderate() { return {3, 268435456}; }
};

enum class CXBase64Variant { standard, urlSafe };

// The cryptography of identities, items and keys, for the application, which links no crypto
// library of its own. Static calls, safe from any thread; none throws: a failure is an error
// record with a CXIdentityCryptoError code. Secrets in and out are CXSecretBytes. Lengths are
// checked before any key is read.
class CXIdentityCrypto {
public:
    CXIdentityCrypto() = delete;

    // Argon2id v1.3 of the password's bytes as given and a 16-byte salt: a 32-byte key. Blocks
    // for the whole derivation (256 MiB at the default cost).
    static CXCryptoResult<CXSecretBytes> derivePasswordKey(
        const CXSecretBytes& password, std::span<const std::uint8_t> salt,
        CXArgon2Cost cost = CXArgon2Cost::moderate());

    // XChaCha20-Poly1305-IETF under a 32-byte key, no additional data: a fresh 24-byte nonce,
    // the ciphertext, the 16-byte tag.
    static CXCryptoResult<std::vector<std::uint8_t>> encryptXChaCha20(
        const CXSecretBytes& key, std::span<const std::uint8_t> plain);
    static CXCryptoResult<CXSecretBytes> decryptXChaCha20(const CXSecretBytes& key,
                                                          std::span<const std::uint8_t> message);

    // Anonymous sealed boxes for a 32-byte X25519 key.
    static CXCryptoResult<std::vector<std::uint8_t>> sealBox(
        std::span<const std::uint8_t> recipientPublicKey, std::span<const std::uint8_t> message);
    static CXCryptoResult<CXSecretBytes> openSealedBox(
        std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
        const CXSecretBytes& recipientSecretKey);
    // An authenticated box (tag, then ciphertext) under a 24-byte nonce.
    static CXCryptoResult<CXSecretBytes> openBox(std::span<const std::uint8_t> box,
                                                 std::span<const std::uint8_t> nonce,
                                                 std::span<const std::uint8_t> senderPublicKey,
                                                 const CXSecretBytes& recipientSecretKey);

    static CXCryptoResult<CXKeyPair> generateEd25519KeyPair();
    // The public half that a 64-byte secret key carries.
    static CXCryptoResult<std::vector<std::uint8_t>> ed25519PublicKeyOf(
        const CXSecretBytes& secretKey);
    // True when the secret key's seed yields the public key it carries and that is `publicKey`.
    // Keys of the wrong size are false.
    static bool isConsistentEd25519KeyPair(std::span<const std::uint8_t> publicKey,
                                           const CXSecretBytes& secretKey) noexcept;
    static CXCryptoResult<std::vector<std::uint8_t>> convertEd25519PublicKeyToX25519(
        std::span<const std::uint8_t> publicKey);
    static CXCryptoResult<CXSecretBytes> convertEd25519SecretKeyToX25519(
        const CXSecretBytes& secretKey);

    static CXCryptoResult<CXKeyPair> generateX25519KeyPair();
    static CXCryptoResult<std::vector<std::uint8_t>> x25519PublicKeyOf(
        const CXSecretBytes& secretKey);

    // Ed25519 detached signatures (64 bytes) over the text's bytes as given.
    static CXCryptoResult<std::vector<std::uint8_t>> signText(const CXSecretBytes& secretKey,
                                                              std::string_view text);
    // Anything that does not verify, keys and signatures of the wrong size included, is false.
    static bool verifyText(std::span<const std::uint8_t> publicKey, std::string_view text,
                           std::span<const std::uint8_t> signature) noexcept;

    static CXSecretBytes randomBytes(std::size_t count);

    static std::vector<std::uint8_t> sha256(std::span<const std::uint8_t> bytes);
    // SHA-256 over pieces, for a file read in chunks. Used by one thread at a time.
    class Sha256 {
    public:
        Sha256();
        ~Sha256();
        Sha256(Sha256&&) noexcept;
        Sha256& operator=(Sha256&&) noexcept;
        Sha256(const Sha256&) = delete;
        Sha256& operator=(const Sha256&) = delete;

        // A failed update or a second finish fails finish() with hashFailed.
        void update(std::span<const std::uint8_t> bytes) noexcept;
        CXCryptoResult<std::vector<std::uint8_t>> finish() noexcept;

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    // Padded Base64 in either alphabet; decoding ignores no character.
    static std::string base64Encode(std::span<const std::uint8_t> bytes, CXBase64Variant variant);
    static CXCryptoResult<std::vector<std::uint8_t>> base64Decode(std::string_view text,
                                                                  CXBase64Variant variant);
    // The same for key material: the text and the bytes stay in CXSecretBytes.
    static CXSecretBytes base64EncodeSecret(const CXSecretBytes& bytes, CXBase64Variant variant);
    static CXCryptoResult<CXSecretBytes> base64DecodeSecret(const CXSecretBytes& text,
                                                            CXBase64Variant variant);

    // Opens the identity's encrypted secret key with the master password (Base64 texts, standard
    // alphabet): the signature over the encrypted key's text is checked first, before any
    // derivation, then the key is derived, the secret key decrypted and the pair checked.
    // Errors: base64DecodeFailed, invalidLength, signatureInvalid (bad signature or a secret key
    // of another public key), decryptionFailed (wrong password), derivationFailed.
    static CXCryptoResult<CXKeyPair> openIdentityKeyPair(
        const CXSecretBytes& masterPassword, std::string_view saltBase64,
        std::string_view publicKeyBase64, std::string_view encryptedPrivateKeyBase64,
        std::string_view privateSignatureBase64, CXArgon2Cost cost = CXArgon2Cost::moderate());
};
