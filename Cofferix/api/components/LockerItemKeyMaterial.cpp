/*
 * Assembles a new item record from its encrypted value part and secret part. Each part is first
 * turned into a set of Base64 texts, then the texts are copied into the matching members beside
 * the plain fields, the sharing lists and the organisation data. Nothing is kept between calls.
 */
#include "api/components/LockerItemKeyMaterial.h"

#include "api/components/KeyText.h"

namespace cofferix {

namespace {

// The Base64 forms of one part. The part's secret key has no member here, which keeps it out of
// the item; the version is left out because it is text already and is copied directly.
struct PartTexts {
    std::string payload;
    std::string sealedKey;
    std::string publicKey;
    std::string signature;
    std::string editorSignature;
};

// Converts in a fixed order and stops at the first conversion that throws. An empty byte member is
// no error: it becomes an empty text.
PartTexts partTexts(const CryptoToolbox& toolbox, const EncryptedItemParts& parts) {
    PartTexts texts;
    texts.payload = base64Text(toolbox, parts.encryptedPayload);
    texts.sealedKey = base64Text(toolbox, parts.sealedPayloadKey);
    texts.publicKey = base64Text(toolbox, parts.partPublicKey);
    texts.signature = base64Text(toolbox, parts.payloadSignature);
    texts.editorSignature = base64Text(toolbox, parts.editorPayloadSignature);
    return texts;
}

}  // namespace

api::LockerItem initFromKeyMaterial(const CryptoToolbox& toolbox, const std::string& id,
                                    const EncryptedItemParts& valueParts, const std::string& type,
                                    const std::string& dekInfo, const std::string& version,
                                    const EncryptedItemParts& secretParts,
                                    const std::vector<std::uint8_t>& valueSecretSignature,
                                    const api::LockerItemKey& itemKey,
                                    std::optional<std::vector<api::LockerKey>> keys,
                                    std::optional<std::vector<api::PendingShare>> pendingShares,
                                    const std::optional<api::OrganizationModel>& organization,
                                    std::optional<api::OrganizationItemKey> organizationItemKey) {
    // All eleven conversions run before the item is built, so a failure never leaves a half-filled
    // item. The value part goes first, so its error wins if the secret part would fail too.
    const PartTexts value = partTexts(toolbox, valueParts);
    const PartTexts secret = partTexts(toolbox, secretParts);
    const std::string valueSecret = base64Text(toolbox, valueSecretSignature);

    api::LockerItem item;
    item.id = id;
    item.value = value.payload;
    item.encryptedValueKey = value.sealedKey;
    item.type = type;
    item.publicKey = value.publicKey;
    item.valueSignature = value.signature;
    item.editorSignature = value.editorSignature;
    item.dekInfo = dekInfo;
    item.version = version;
    // The value and secret parts each carry their own version, separate from the item's `version`
    // above.
    item.valueVersion = valueParts.partVersion;
    item.itemKey = itemKey;
    // An absent list stays absent and is not turned into an empty one; the same holds for the
    // pending shares.
    item.keys = std::move(keys);
    item.pendingShares = std::move(pendingShares);
    item.secret = secret.payload;
    item.encryptedSecretKey = secret.sealedKey;
    item.secretPublicKey = secret.publicKey;
    item.secretSignature = secret.signature;
    item.secretEditorSignature = secret.editorSignature;
    item.valueSecretSignature = valueSecret;
    item.secretVersion = secretParts.partVersion;
    // Without an organisation these five members keep what a fresh LockerItem holds.
    if (organization) {
        item.organizationKeyId = organization->organizationKeyId;
        item.organizationEncryptedItemPrivateKey =
            organization->organizationEncryptedItemPrivateKey;
        item.organizationEncryptedSecretPrivateKey =
            organization->organizationEncryptedSecretPrivateKey;
        item.organizationItemSignature = organization->organizationItemSignature;
        item.organizationSecretSignature = organization->organizationSecretSignature;
    }
    // Set outside the branch, so the organisation item key is carried over even when
    // `organization` is absent.
    item.organizationItemKey = std::move(organizationItemKey);
    return item;
}

}  // namespace cofferix
