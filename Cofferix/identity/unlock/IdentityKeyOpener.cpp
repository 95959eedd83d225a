/*
 * Opens a user's private key from a secret and accepts it only if it belongs to the given public
 * key. openIdentityKey first brings the stored texts to one Base64 form, then either has the core
 * check the signature as well or, when there is none, compares the key pair itself. openLegacyKey
 * does the same for X25519 keys in the caller's Base64 variant. Failures leave as CommonError;
 * fail() logs a reason first.
 */
#include "identity/unlock/IdentityKeyOpener.h"

#include "VexoLogger/Logger.h"
#include "common/CommonError.h"

namespace cofferix {

IdentityKeyOpener::IdentityKeyOpener(std::shared_ptr<const CryptoToolbox> toolbox,
                                     vexo::Logger& logger)
    : m_toolbox(std::move(toolbox)), m_logger(logger) {}

// The salt stored with the identity keys wins; the user's own salt serves when any level above it
// is missing.
std::string IdentityKeyOpener::saltOf(const User& user) {
    if (user.identity && user.identity->keys && user.identity->keys->salt) {
        return *user.identity->keys->salt;
    }
    return user.salt;
}

// Never returns. Callers rely on this: standardText, for one, dereferences its optional right
// after the check.
void IdentityKeyOpener::fail(const std::string& reason, const char* function) const {
    m_logger.error(reason, vexo::LogCall{.function = function});
    throw CommonError::decryptKeyFailed();
}

// Reads the text as URL-safe Base64 and encodes it afresh, because the calls in openIdentityKey
// work with the standard variant.
std::string IdentityKeyOpener::standardText(std::string_view text, const char* what,
                                            const char* function) const {
    const auto bytes = m_toolbox->decodeBase64(text, CXBase64Variant::urlSafe);
    if (!bytes) {
        fail(std::string("The stored ") + what + " is not Base64", function);
    }
    return m_toolbox->encodeBase64(*bytes);
}

CXSecretBytes IdentityKeyOpener::openIdentityKey(const CXSecretBytes& secret, std::string_view salt,
                                                 std::string_view publicKey,
                                                 std::string_view encryptedKey,
                                                 const std::optional<std::string>& signature,
                                                 const char* function) const {
    // No stored key was ever made from an empty secret; the core would refuse to derive.
    if (secret.empty()) {
        fail("An empty secret opens no key", function);
    }
    // Converting before the derivation means that a damaged salt or key text fails early, with its
    // name in the log.
    const std::string saltText = standardText(salt, "salt", function);
    const std::string publicKeyText = standardText(publicKey, "public key", function);
    const std::string encryptedText = standardText(encryptedKey, "encrypted key", function);
    if (!signature) {
        m_logger.info("The identity carries no signature: opened without the signature check",
                      vexo::LogCall{.function = function});
        const CXSecretBytes key =
            m_toolbox->derivePasswordKey(secret, saltText, CXBase64Variant::standard);
        CXSecretBytes opened =
            m_toolbox->decryptXChaCha20Base64(encryptedText, key, CXBase64Variant::standard);
        const auto publicBytes = m_toolbox->decodeBase64(publicKeyText, CXBase64Variant::standard);
        // Decryption alone shows only that the secret fits the encrypted key; this ties the result
        // to the public key. The null test comes first because the next one dereferences.
        if (!publicBytes || !m_toolbox->isSigningKeyPair(*publicBytes, opened)) {
            fail("The decrypted key does not belong to the identity's public key", function);
        }
        return opened;
    }
    const std::string signatureText = standardText(*signature, "signature", function);
    // Passes on the toolbox's cost, so this path derives with the same setting as the toolbox;
    // another cost would yield another key.
    auto opened = CXIdentityCrypto::openIdentityKeyPair(
        secret, saltText, publicKeyText, encryptedText, signatureText, m_toolbox->cost());
    if (opened.ok()) {
        return std::move(opened).value().secretKey;
    }
    switch (opened.errorKind()) {
        case CXIdentityCryptoError::decryptionFailed:
            throw CommonError::decryptKeyFailed();  // the wrong secret: nothing to log
        case CXIdentityCryptoError::signatureInvalid:
            fail("The identity check failed: the signature or the key pair does not hold",
                 function);
        // Has its own error, so a caller can tell a derivation that did not run from a wrong
        // secret.
        case CXIdentityCryptoError::derivationFailed:
            m_logger.error("The key derivation failed", vexo::LogCall{.function = function});
            throw CommonError::derivePasswordFailed();
        // Leaves the code number in the log. Like the cases above it ends in a throw, so no path
        // runs off the end without a key.
        default:
            fail("The stored identity keys are damaged (identity check error " +
                     std::to_string(opened.error().code) + ")",
                 function);
    }
}

CXSecretBytes IdentityKeyOpener::openLegacyKey(const CXSecretBytes& secret, std::string_view salt,
                                               std::string_view publicKey,
                                               std::string_view encryptedKey,
                                               CXBase64Variant variant,
                                               const char* function) const {
    if (secret.empty()) {
        fail("An empty secret opens no key", function);
    }
    // One variant covers salt, encrypted key and public key, so nothing is re-encoded here. An
    // exception from the toolbox, as for a wrong secret, passes through without a log line from
    // this method.
    const CXSecretBytes key = m_toolbox->derivePasswordKey(secret, salt, variant);
    CXSecretBytes opened = m_toolbox->decryptXChaCha20Base64(encryptedKey, key, variant);
    const auto expected = m_toolbox->decodeBase64(publicKey, variant);
    // There is no signature to check, so the public key is computed from the opened secret key and
    // compared with the expected one.
    const auto actual = CXIdentityCrypto::x25519PublicKeyOf(opened);
    if (!expected || !actual.ok() || actual.value() != *expected) {
        fail("The decrypted key does not belong to the keychain's public key", function);
    }
    return opened;
}

}  // namespace cofferix
