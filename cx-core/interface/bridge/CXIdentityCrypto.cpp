/*
 * Offers password key derivation, encryption, signatures, SHA-256 and Base64 on interface types
 * and leaves the mathematics to cxcrypto. A typical method enters guarded, checks fixed lengths
 * through keyOf, calls the core, then returns public output through copy or key material through
 * secretOf. Exceptions raised on that path become a CXErrorInfo, with kindOf choosing the kind for
 * core crypto errors. The functions keep nothing between calls; Sha256 does, and expects
 * construction, then update calls, then one finish.
 */
#include "cxinterface/CXIdentityCrypto.h"

#include <algorithm>
#include <new>
#include <optional>

#include "cxbridge/SecretVector.h"
#include "cxcrypto/BaseKey.h"
#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Hash.h"
#include "cxcrypto/Helper.h"
#include "cxcrypto/Identity.h"
#include "cxcrypto/Symmetric.h"
#include "cxexception/ZkApiException.h"
#include "zkapi/identity/IdentityData.h"

namespace {

using Kind = CXIdentityCryptoError;
using Bytes = std::vector<std::uint8_t>;
using cxcrypto::CryptoException;

CXErrorInfo failure(Kind kind, std::string message) {
    return CXErrorInfo(static_cast<std::int32_t>(kind), std::move(message));
}

// Thrown inside this file only, for failures found before the core is called.
struct Refused {
    Kind kind;
    std::string message;
};

// Only the remainder below 100000 is matched, so codes that differ by a multiple of it get the
// same kind: 300007 and 7 both compare as 7. Several core codes may share one kind, and an
// unlisted code becomes unexpected.
Kind kindOf(const CryptoException& e) {
    switch (e.errorCode() % 100000) {
        case CryptoException::Base64DecodeFailed:
            return Kind::base64DecodeFailed;
        case CryptoException::InvalidInputLength:
            return Kind::invalidLength;
        case CryptoException::InvalidPasswordLength:
        case CryptoException::PasswordHashingFailed:
            return Kind::derivationFailed;
        case CryptoException::AeadEncryptionFailed:
            return Kind::encryptionFailed;
        // A message of invalid length and one that fails to decrypt give the same kind, so callers
        // cannot tell them apart by kind; only the message text can differ.
        case CryptoException::InvalidAeadDataLength:
        case CryptoException::AeadDecryptionFailed:
            return Kind::decryptionFailed;
        case CryptoException::SealedBoxEncryptionFailed:
            return Kind::sealFailed;
        case CryptoException::InvalidSealedBoxLength:
        case CryptoException::SealedBoxDecryptionFailed:
            return Kind::sealedBoxOpenFailed;
        case CryptoException::InvalidBoxLength:
        case CryptoException::BoxDecryptionFailed:
            return Kind::boxOpenFailed;
        case CryptoException::KeyGenerationFailed:
            return Kind::keyGenerationFailed;
        case CryptoException::PublicKeyConversionFailed:
            return Kind::publicKeyConversionFailed;
        case CryptoException::PrivateKeyConversionFailed:
            return Kind::privateKeyConversionFailed;
        case CryptoException::SigningFailed:
            return Kind::signingFailed;
        case CryptoException::Sha1Failed:
            return Kind::hashFailed;
        default:
            return Kind::unexpected;
    }
}

// Runs one call; whatever it raises becomes the error record.
template <typename F>
auto guarded(F&& call) -> decltype(call()) {
    // The result type is the lambda's own, which is why callers spell out their CXCryptoResult:
    // both a value and a CXErrorInfo must convert to it. Refused has no base class and needs its
    // own handler. The bad_alloc handler has to stand before the one for std::exception, which
    // would otherwise catch it first.
    try {
        return call();
    } catch (const Refused& e) {
        return failure(e.kind, e.message);
    } catch (const CryptoException& e) {
        return failure(kindOf(e), e.what());
    } catch (const zkapi::ZkApiException& e) {
        // This is the one ZkApiException code with a kind of its own; the others are reported as
        // unexpected with their text.
        if (e.errorCode() % 100000 == zkapi::ZkApiException::SignatureValidationFailed) {
            return failure(Kind::signatureInvalid, e.what());
        }
        return failure(Kind::unexpected, e.what());
    } catch (const std::bad_alloc&) {
        return failure(Kind::unexpected, "Out of memory");
    } catch (const std::exception& e) {
        return failure(Kind::unexpected, e.what());
    }
}

// Accepts exactly Key::kSize bytes; nothing is padded or cut. A mismatch throws Refused, so call
// this only inside guarded. The message holds the argument's name and the expected size, not the
// bytes received.
template <typename Key>
Key keyOf(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.size() != Key::kSize) {
        throw Refused{Kind::invalidLength,
                      std::string(name) + " must hold " + std::to_string(Key::kSize) + " bytes"};
    }
    return Key::fromBytes(std::as_bytes(bytes));
}

template <typename Key>
Key keyOf(const CXSecretBytes& secret, std::string_view name) {
    return keyOf<Key>(secret.bytes(), name);
}

// Shows the same memory under another element type without copying, so the result is valid only
// while the source buffer lives. A temporary passed as an argument lasts until the end of the full
// expression, long enough for copy to read it.
std::span<const std::uint8_t> view(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

Bytes copy(std::span<const std::byte> bytes) {
    const auto v = view(bytes);
    return Bytes(v.begin(), v.end());
}

// Key material out of a core buffer, which is wiped.
CXSecretBytes secretOf(std::vector<std::byte>& bytes) {
    // The copy must come before the wipe, because the view points into the same buffer. Callers
    // need a named, non-const vector: a temporary or const one would select the template below and
    // fail to compile, as a vector has no span().
    CXSecretBytes secret(view(bytes));
    bridge::wipe(bytes.data(), bytes.size());
    return secret;
}

// Serves key objects, including temporaries returned straight from the core. The key is only read
// here.
template <typename Key>
CXSecretBytes secretOf(const Key& key) {
    return CXSecretBytes(view(std::as_bytes(key.span())));
}

// Any value other than urlSafe selects the standard variant.
cxcrypto::helper::Base64Variant coreVariant(CXBase64Variant variant) {
    return variant == CXBase64Variant::urlSafe ? cxcrypto::helper::Base64Variant::urlSafe
                                               : cxcrypto::helper::Base64Variant::standard;
}

// Only the private key goes into CXSecretBytes; the public key is returned as an ordinary buffer.
CXKeyPair pairOf(const cxcrypto::ed25519::KeyPair& pair) {
    return {copy(pair.publicKey.span()), secretOf(pair.privateKey)};
}

}  // namespace

// The salt length is checked before the derivation starts and gives invalidLength if wrong.
// Password and cost go to the core unchecked; a password length it rejects comes back as
// derivationFailed.
CXCryptoResult<CXSecretBytes> CXIdentityCrypto::derivePasswordKey(
    const CXSecretBytes& password, std::span<const std::uint8_t> salt, CXArgon2Cost cost) {
    return guarded([&]() -> CXCryptoResult<CXSecretBytes> {
        const auto coreSalt = keyOf<cxcrypto::Argon2Salt>(salt, "The salt");
        return secretOf(cxcrypto::argon2id::derive(password.text(), coreSalt,
                                                   {cost.operations, cost.memoryBytes}));
    });
}

CXCryptoResult<Bytes> CXIdentityCrypto::encryptXChaCha20(const CXSecretBytes& key,
                                                         std::span<const std::uint8_t> plain) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto coreKey = keyOf<cxcrypto::XChaCha20Key>(key, "The key");
        return copy(cxcrypto::xchacha20::encrypt(coreKey, std::as_bytes(plain)));
    });
}

CXCryptoResult<CXSecretBytes> CXIdentityCrypto::decryptXChaCha20(
    const CXSecretBytes& key, std::span<const std::uint8_t> message) {
    return guarded([&]() -> CXCryptoResult<CXSecretBytes> {
        const auto coreKey = keyOf<cxcrypto::XChaCha20Key>(key, "The key");
        // The plaintext is kept in a named variable so that secretOf can wipe the core's buffer
        // after copying it.
        auto plain = cxcrypto::xchacha20::decrypt(coreKey, std::as_bytes(message));
        return secretOf(plain);
    });
}

// Needs only the recipient's public key, while openSealedBox needs both halves of that pair. The
// sealed output is not secret, hence plain Bytes.
CXCryptoResult<Bytes> CXIdentityCrypto::sealBox(std::span<const std::uint8_t> recipientPublicKey,
                                                std::span<const std::uint8_t> message) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto recipient = keyOf<cxcrypto::X25519PublicKey>(recipientPublicKey, "The key");
        return copy(cxcrypto::x25519::sealedBoxEncrypt(recipient, std::as_bytes(message)));
    });
}

CXCryptoResult<CXSecretBytes> CXIdentityCrypto::openSealedBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> recipientPublicKey,
    const CXSecretBytes& recipientSecretKey) {
    return guarded([&]() -> CXCryptoResult<CXSecretBytes> {
        // Braced initialisers run from left to right, so if both keys have a wrong length the
        // error names the public key.
        const cxcrypto::x25519::KeyPair pair{
            keyOf<cxcrypto::X25519PublicKey>(recipientPublicKey, "The public key"),
            keyOf<cxcrypto::X25519PrivateKey>(recipientSecretKey, "The secret key")};
        auto plain = cxcrypto::x25519::sealedBoxDecrypt(pair, std::as_bytes(box));
        return secretOf(plain);
    });
}

CXCryptoResult<CXSecretBytes> CXIdentityCrypto::openBox(
    std::span<const std::uint8_t> box, std::span<const std::uint8_t> nonce,
    std::span<const std::uint8_t> senderPublicKey, const CXSecretBytes& recipientSecretKey) {
    return guarded([&]() -> CXCryptoResult<CXSecretBytes> {
        // The nonce has no key type, so keyOf cannot check it. The test must come before the
        // fixed-size span below, which is built from a bare pointer and would read past a shorter
        // buffer. A 12-byte nonce, for example, ends here with invalidLength before either key is
        // looked at.
        if (nonce.size() != cxcrypto::x25519::kBoxNonceSize) {
            throw Refused{Kind::invalidLength, "The nonce must hold 24 bytes"};
        }
        const auto sender = keyOf<cxcrypto::X25519PublicKey>(senderPublicKey, "The public key");
        const auto recipient =
            keyOf<cxcrypto::X25519PrivateKey>(recipientSecretKey, "The secret key");
        auto plain = cxcrypto::x25519::boxOpen(
            std::as_bytes(box),
            std::span<const std::byte, cxcrypto::x25519::kBoxNonceSize>(
                std::as_bytes(nonce).data(), cxcrypto::x25519::kBoxNonceSize),
            sender, recipient);
        return secretOf(plain);
    });
}

CXCryptoResult<CXKeyPair> CXIdentityCrypto::generateEd25519KeyPair() {
    return guarded([&]() -> CXCryptoResult<CXKeyPair> {
        return pairOf(cxcrypto::ed25519::KeyPair::generatePair());
    });
}

// Nothing is computed: the bytes from offset 32 to the end of the secret key are returned as
// stored. Use isConsistentEd25519KeyPair to check a public key against a secret key.
CXCryptoResult<Bytes> CXIdentityCrypto::ed25519PublicKeyOf(const CXSecretBytes& secretKey) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto secret = keyOf<cxcrypto::Ed25519PrivateKey>(secretKey, "The secret key");
        // The second half of the secret key is its public key.
        const auto half = secret.span().subspan<32>();
        return copy(half);
    });
}

bool CXIdentityCrypto::isConsistentEd25519KeyPair(std::span<const std::uint8_t> publicKey,
                                                  const CXSecretBytes& secretKey) noexcept {
    // Lengths are compared by hand because keyOf would throw, and an exception leaving a noexcept
    // function ends the program. A wrong length therefore gives false, the same answer as keys
    // that do not match.
    if (publicKey.size() != cxcrypto::Ed25519PublicKey::kSize ||
        secretKey.size() != cxcrypto::Ed25519PrivateKey::kSize) {
        return false;
    }
    const cxcrypto::ed25519::KeyPair pair{
        cxcrypto::Ed25519PublicKey::fromBytes(std::as_bytes(publicKey)),
        cxcrypto::Ed25519PrivateKey::fromBytes(std::as_bytes(secretKey.bytes()))};
    return pair.isConsistent();
}

// A key that has the right length can still be rejected by the core; that failure arrives as
// publicKeyConversionFailed, not invalidLength.
CXCryptoResult<Bytes> CXIdentityCrypto::convertEd25519PublicKeyToX25519(
    std::span<const std::uint8_t> publicKey) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto key = keyOf<cxcrypto::Ed25519PublicKey>(publicKey, "The public key");
        return copy(cxcrypto::ed25519::toX25519PublicKey(key).span());
    });
}

CXCryptoResult<CXSecretBytes> CXIdentityCrypto::convertEd25519SecretKeyToX25519(
    const CXSecretBytes& secretKey) {
    return guarded([&]() -> CXCryptoResult<CXSecretBytes> {
        const auto key = keyOf<cxcrypto::Ed25519PrivateKey>(secretKey, "The secret key");
        return secretOf(cxcrypto::ed25519::toX25519PrivateKey(key));
    });
}

CXCryptoResult<CXKeyPair> CXIdentityCrypto::generateX25519KeyPair() {
    return guarded([&]() -> CXCryptoResult<CXKeyPair> {
        const auto pair = cxcrypto::x25519::generatePair();
        return CXKeyPair{copy(pair.publicKey.span()), secretOf(pair.privateKey)};
    });
}

// Unlike the Ed25519 counterpart, this derives the public key from the private key, since an
// X25519 secret key does not contain it.
CXCryptoResult<Bytes> CXIdentityCrypto::x25519PublicKeyOf(const CXSecretBytes& secretKey) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto key = keyOf<cxcrypto::X25519PrivateKey>(secretKey, "The secret key");
        return copy(cxcrypto::x25519::fromPrivateKey(key).publicKey.span());
    });
}

CXCryptoResult<Bytes> CXIdentityCrypto::signText(const CXSecretBytes& secretKey,
                                                 std::string_view text) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto key = keyOf<cxcrypto::Ed25519PrivateKey>(secretKey, "The secret key");
        return copy(cxcrypto::signature::signString(key, text).span());
    });
}

// False covers a wrong key length, a wrong signature length and a signature that does not match
// the text. Callers who must tell these apart have to check the sizes first.
bool CXIdentityCrypto::verifyText(std::span<const std::uint8_t> publicKey, std::string_view text,
                                  std::span<const std::uint8_t> signature) noexcept {
    if (publicKey.size() != cxcrypto::Ed25519PublicKey::kSize ||
        signature.size() != cxcrypto::Ed25519Signature::kSize) {
        return false;
    }
    return cxcrypto::signature::isStringSignatureValid(
        cxcrypto::Ed25519PublicKey::fromBytes(std::as_bytes(publicKey)), text,
        cxcrypto::Ed25519Signature::fromBytes(std::as_bytes(signature)));
}

// Runs outside guarded and returns no result type, so an exception from the allocation or the
// generator reaches the caller. The working buffer is wiped by secretOf.
CXSecretBytes CXIdentityCrypto::randomBytes(std::size_t count) {
    std::vector<std::byte> bytes(count);
    cxcrypto::rng::generateRandomBytes(bytes);
    return secretOf(bytes);
}

// Hashes in one call by driving Sha256 through a single update. An empty return value means
// failure, since a real digest has 32 bytes even for empty input.
Bytes CXIdentityCrypto::sha256(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.update(bytes);
    auto digest = hash.finish();
    return digest.ok() ? std::move(digest).value() : Bytes();
}

// The calculator stays present until finish has taken the digest. An error recorded in failed by
// update is kept: later chunks are ignored and finish returns it.
struct CXIdentityCrypto::Sha256::State {
    std::optional<cxcrypto::hash::HashCalculator<cxcrypto::Sha256Digest>> calculator;
    std::optional<CXErrorInfo> failed;
};

CXIdentityCrypto::Sha256::Sha256() : m_state(std::make_unique<State>()) {
    try {
        m_state->calculator.emplace();
    } catch (const std::exception& e) {
        m_state->failed = failure(Kind::hashFailed, e.what());
    }
}

// These are defaulted here, after State is defined, because destroying the owned State needs its
// complete type. A moved-from object has a null m_state, which update and finish both test for.
CXIdentityCrypto::Sha256::~Sha256() = default;
CXIdentityCrypto::Sha256::Sha256(Sha256&&) noexcept = default;
CXIdentityCrypto::Sha256& CXIdentityCrypto::Sha256::operator=(Sha256&&) noexcept = default;

// Chunks are joined in call order, so "ab" followed by "c" hashes like "abc". Errors cannot be
// returned from here and wait for finish. Calls after a finished digest or on a moved-from object
// do nothing.
void CXIdentityCrypto::Sha256::update(std::span<const std::uint8_t> bytes) noexcept {
    if (!m_state || m_state->failed || !m_state->calculator) {
        return;
    }
    try {
        m_state->calculator->update(std::as_bytes(bytes));
    } catch (const std::exception& e) {
        m_state->failed = failure(Kind::hashFailed, e.what());
    }
}

CXCryptoResult<Bytes> CXIdentityCrypto::Sha256::finish() noexcept {
    if (!m_state || !m_state->calculator) {
        return failure(Kind::hashFailed, "The digest is finished");
    }
    if (m_state->failed) {
        return *m_state->failed;
    }
    return guarded([&]() -> CXCryptoResult<Bytes> {
        const auto digest = m_state->calculator->finalize();
        // Dropping the calculator makes the digest available once: a second finish reports
        // hashFailed. The digest is a separate object and outlives the reset.
        m_state->calculator.reset();
        return copy(digest.span());
    });
}

std::string CXIdentityCrypto::base64Encode(std::span<const std::uint8_t> bytes,
                                           CXBase64Variant variant) {
    return cxcrypto::helper::toBase64(std::as_bytes(bytes), coreVariant(variant));
}

// Text the core cannot decode gives base64DecodeFailed. The variant must be the one used for
// encoding, as the two alphabets differ in two characters.
CXCryptoResult<Bytes> CXIdentityCrypto::base64Decode(std::string_view text,
                                                     CXBase64Variant variant) {
    return guarded([&]() -> CXCryptoResult<Bytes> {
        return copy(cxcrypto::helper::fromBase64(text, coreVariant(variant)));
    });
}

// The encoded text reveals the secret as fully as the bytes do, so it is returned as CXSecretBytes
// and the intermediate string is wiped once the result has been built from it.
CXSecretBytes CXIdentityCrypto::base64EncodeSecret(const CXSecretBytes& bytes,
                                                   CXBase64Variant variant) {
    std::string text =
        cxcrypto::helper::toBase64(std::as_bytes(bytes.bytes()), coreVariant(variant));
    CXSecretBytes secret = CXSecretBytes::fromText(text);
    bridge::wipe(text.data(), text.size());
    return secret;
}

CXCryptoResult<CXSecretBytes> CXIdentityCrypto::base64DecodeSecret(const CXSecretBytes& text,
                                                                   CXBase64Variant variant) {
    return guarded([&]() -> CXCryptoResult<CXSecretBytes> {
        auto bytes = cxcrypto::helper::fromBase64(text.text(), coreVariant(variant));
        return secretOf(bytes);
    });
}

// Hands the whole sequence to one core call; the Base64 texts are not checked here. Failures keep
// distinct kinds: bad Base64 gives base64DecodeFailed, a failed decryption decryptionFailed, and a
// failed signature validation signatureInvalid. No part of the pair is returned on failure.
CXCryptoResult<CXKeyPair> CXIdentityCrypto::openIdentityKeyPair(
    const CXSecretBytes& masterPassword, std::string_view saltBase64,
    std::string_view publicKeyBase64, std::string_view encryptedPrivateKeyBase64,
    std::string_view privateSignatureBase64, CXArgon2Cost cost) {
    return guarded([&]() -> CXCryptoResult<CXKeyPair> {
        return pairOf(zkapi::vaults_v2::identity::decrypt_and_validate_identity_keypair(
            masterPassword.text(), saltBase64, publicKeyBase64, encryptedPrivateKeyBase64,
            privateSignatureBase64, {cost.operations, cost.memoryBytes}));
    });
}
