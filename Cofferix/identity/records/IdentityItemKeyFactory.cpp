/*
 * Builds the key record that lets an identity open one of its items. The item's secret key is
 * sealed to the identity's public key, the sealed bytes are signed twice, and the results are
 * stored as Base64 beside the item's already sealed secret. A failed seal throws before any
 * signature is made.
 */
#include "identity/records/IdentityItemKeyFactory.h"

#include "common/CommonError.h"

namespace cofferix {

IdentityItemKeyFactory::IdentityItemKeyFactory(CryptoToolbox toolbox)
    : m_toolbox(std::move(toolbox)) {}

api::LockerItemKey IdentityItemKeyFactory::makeItemKey(
    const std::string& identityKeyId, std::span<const std::uint8_t> identityPublicKey,
    const CXSecretBytes& identitySecretKey, const std::optional<std::string>& folderId,
    const std::string& keyVersion, const CXSecretBytes& itemSecretKey,
    const ItemSecretMaterial& secretMaterial) const {
    // Sealing needs a Curve25519 key while the identity holds an Ed25519 signing key, so the
    // public key is converted first.
    const auto recipient = m_toolbox.convertEd25519PublicKeyToCurve25519(identityPublicKey);
    auto sealed = m_toolbox.core().sealBox(recipient, itemSecretKey.bytes());
    if (!sealed.ok()) {
        throw CommonError::failedToSealMessage();
    }
    const auto sealedKey = std::move(sealed).value();
    // This signature and the next cover the same sealed bytes: one is made with the item's key,
    // the other with the identity's key as the sharer.
    const auto itemSignature = m_toolbox.signBase64OfMessage(sealedKey, itemSecretKey);
    const auto sharerSignature = m_toolbox.signBase64OfMessage(sealedKey, identitySecretKey);
    const auto itemSecretSignature =
        m_toolbox.signBase64OfMessage(secretMaterial.sealedSecretPrivateKey, itemSecretKey);

    api::LockerItemKey key;
    key.identityKeyId = identityKeyId;
    key.encryptedItemPrivateKey = m_toolbox.encodeBase64(sealedKey);
    key.itemSignature = m_toolbox.encodeBase64(itemSignature);
    key.sharerSignature = m_toolbox.encodeBase64(sharerSignature);
    key.dekInfo = "XChaCha20-Poly1305-IETF";
    key.version = keyVersion;
    key.encryptedSecretPrivateKey = m_toolbox.encodeBase64(secretMaterial.sealedSecretPrivateKey);
    key.itemSecretSignature = m_toolbox.encodeBase64(itemSecretSignature);
    // This signature and secretSignature come ready made in secretMaterial and are only encoded,
    // unlike itemSecretSignature, which is made above.
    key.secretSharerSignature = m_toolbox.encodeBase64(secretMaterial.secretSharerSignature);
    key.secretSignature = m_toolbox.encodeBase64(secretMaterial.secretSignature);
    key.folderId = folderId;
    return key;
}

}  // namespace cofferix
