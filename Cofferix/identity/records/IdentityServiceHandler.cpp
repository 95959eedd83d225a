/*
 * Creates identities and renews the two encrypted copies of their secret key. One copy opens with
 * the password and the other with the recovery key; each is stored beside a signature made with
 * that same secret key, so a new copy needs a new signature. Both creation calls bring the salt
 * and the key id into one form and meet in makeIdentity. The two update calls change a copy of the
 * given record, so a throw leaves the caller's record as it was.
 */
#include "identity/records/IdentityServiceHandler.h"

#include <QUuid>
#include <utility>

#include "common/CommonError.h"
#include "common/LowerCased.h"
#include "identity/records/RecoveryKeyMaker.h"

namespace cofferix {
namespace {

// Decodes the text first and lets the toolbox sign the Base64 text it makes of the bytes, so the
// signature depends on the bytes and not on how the caller spelled them.
std::string signatureOver(const CryptoToolbox& toolbox, std::string_view encryptedKey,
                          const CXSecretBytes& secretKey) {
    const auto bytes = toolbox.decodeBase64(encryptedKey, CXBase64Variant::standard);
    if (!bytes) {
        throw CommonError::convertToBinFailed();
    }
    return toolbox.encodeBase64(toolbox.signBase64OfMessage(*bytes, secretKey));
}

}  // namespace

SignatureKeys makeSignatureKeys(const CryptoToolbox& toolbox, std::string_view encryptedPrivateKey,
                                const CXSecretBytes& secretKey,
                                std::string_view encryptedRecoveryKey) {
    // Both texts are read before anything is signed.
    if (!toolbox.decodeBase64(encryptedPrivateKey, CXBase64Variant::standard) ||
        !toolbox.decodeBase64(encryptedRecoveryKey, CXBase64Variant::standard)) {
        throw CommonError::convertToBinFailed();
    }
    // The braces fill the struct by position, private signature first and recovery signature
    // second. Both are strings, so a swap would still compile.
    return {signatureOver(toolbox, encryptedPrivateKey, secretKey),
            signatureOver(toolbox, encryptedRecoveryKey, secretKey)};
}

IdentityServiceHandler::IdentityServiceHandler(CryptoToolbox toolbox)
    : m_toolbox(std::move(toolbox)) {}

// For example, the url-safe text "-_8=" stands for the bytes FB FF and comes back as "+/8=". The
// single spelling matters because makeRecoveryKey reads the salt as standard Base64 and the record
// stores this same text.
std::string IdentityServiceHandler::normalizedSalt(std::string_view salt) const {
    const auto bytes = m_toolbox.decodeBase64(salt, CXBase64Variant::urlSafe);
    if (!bytes) {
        throw CommonError::convertToBinFailed();
    }
    return m_toolbox.encodeBase64(*bytes);
}

std::string IdentityServiceHandler::signatureText(std::string_view encryptedKey,
                                                  const CXSecretBytes& secretKey) const {
    return signatureOver(m_toolbox, encryptedKey, secretKey);
}

IdentityWrapper IdentityServiceHandler::createIdentity(const CXSecretBytes& password,
                                                       const std::string& identityId,
                                                       std::string_view salt) const {
    // A fresh random UUID, brought to the lower-case form that the key record holds.
    const std::string keyId =
        lowerCased(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    return makeIdentity(password, identityId, normalizedSalt(salt), keyId);
}

IdentityWrapper IdentityServiceHandler::createIdentityWithKeyId(
    const CXSecretBytes& password, const std::string& identityId, std::string_view salt,
    std::string_view identityKeyId) const {
    return makeIdentity(password, identityId, normalizedSalt(salt), lowerCased(identityKeyId));
}

// Expects a salt already in standard Base64; both creation calls pass it through normalizedSalt
// first.
IdentityWrapper IdentityServiceHandler::makeIdentity(const CXSecretBytes& password,
                                                     const std::string& identityId,
                                                     const std::string& salt,
                                                     std::string identityKeyId) const {
    CXKeyPair pair = m_toolbox.generateSigningKeyPair();
    std::string encryptedPrivateKey =
        m_toolbox.encryptBytesWithPassword(pair.secretKey.bytes(), password, salt);
    // Encrypts the same secret key a second time, now under the new recovery key, so either the
    // password or the recovery key can bring it back.
    RecoveryKey recoveryKey = makeRecoveryKey(m_toolbox, pair.secretKey, salt);
    SignatureKeys signatures =
        makeSignatureKeys(m_toolbox, encryptedPrivateKey, pair.secretKey, recoveryKey.encryptedKey);

    CofferixIdentityKeys keys;
    keys.identityKeyId = std::move(identityKeyId);
    keys.publicKey = m_toolbox.encodeBase64(pair.publicKey);
    // The encrypted texts and signatures are copied here, not moved, because the wrapper below
    // takes them again.
    keys.encryptedPrivateKey = encryptedPrivateKey;
    keys.encryptedRecoveryKey = recoveryKey.encryptedKey;
    keys.privateSignature = signatures.privateSignature;
    keys.recoverySignature = signatures.recoverySignature;
    keys.salt = salt;
    keys.dekInfo = CofferixIdentityKeys::EncryptionAlgorithm::xChaCha20Poly;
    keys.versionString = identityKeysVersion();

    IdentityWrapper wrapper{CofferixIdentity{identityId, std::move(keys)}, {}};
    // The pair is emptied only now, after both encryptions, the signatures and the public key's
    // Base64 text have used it. From here the caller holds the clear keys and must wipe them with
    // clear().
    wrapper.generatedKeys.privateKey = std::move(pair.secretKey);
    wrapper.generatedKeys.publicKey = std::move(pair.publicKey);
    wrapper.generatedKeys.secretKey = SecretKey{std::move(encryptedPrivateKey)};
    wrapper.generatedKeys.recoveryKey = std::move(recoveryKey);
    wrapper.generatedKeys.signatureKeys = std::move(signatures);
    return wrapper;
}

// The key pair stays the same, so the public key and the recovery copy remain valid. The salt must
// match keys.salt, which is carried over unchanged: a key derived with another salt could not be
// derived again from the stored one.
CofferixIdentity IdentityServiceHandler::reencryptIdentityPrivateKey(
    const std::string& identityId, const CofferixIdentityKeys& keys, const CXSecretBytes& secretKey,
    std::string_view salt, const CXSecretBytes& newPassword) const {
    std::string encrypted =
        m_toolbox.encryptBytesWithPassword(secretKey.bytes(), newPassword, salt);
    // Signed before the encrypted text is moved into the record.
    std::string signature = signatureText(encrypted, secretKey);
    CofferixIdentityKeys updated = keys;
    updated.encryptedPrivateKey = std::move(encrypted);
    updated.privateSignature = std::move(signature);
    return {identityId, std::move(updated)};
}

// Takes a text that is already encrypted and signs it first, so one that is not Base64 throws
// before a record is built. The password copy is not touched, so the current password goes on
// working.
CofferixIdentity IdentityServiceHandler::replaceRecoveryKey(
    const std::string& identityId, const CofferixIdentityKeys& keys, const CXSecretBytes& secretKey,
    const std::string& newEncryptedRecoveryKey) const {
    std::string signature = signatureText(newEncryptedRecoveryKey, secretKey);
    CofferixIdentityKeys updated = keys;
    updated.encryptedRecoveryKey = newEncryptedRecoveryKey;
    updated.recoverySignature = std::move(signature);
    return {identityId, std::move(updated)};
}

}  // namespace cofferix
