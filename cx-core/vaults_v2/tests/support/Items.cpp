/*
 * Creates an item through create_items::create and can then rewrite its item key for another
 * reader. createdBy keeps the raw pairs and the plain bytes next to the JSON, so that reshare can
 * seal the same item private key again.
 */
#include "support/Items.h"

#include "zkapi/item/CreateItems.h"

namespace vaultstest {

cxcrypto::ed25519::KeyPair toKeyPair(const RawPair& raw) {
    return cxcrypto::ed25519::KeyPair::fromBase64(toB64(raw.publicKey), toB64(raw.secretKey));
}

ServedItem createdBy(const TestIdentity& writer, const std::string& value) {
    ServedItem item{newSigningPair(), newSigningPair(), {value.begin(), value.end()}, {}};
    zkapi::vaults_v2::item::input_create_items input;
    input.value =
        std::vector<std::byte>(reinterpret_cast<const std::byte*>(value.data()),
                               reinterpret_cast<const std::byte*>(value.data()) + value.size());
    item.json = zkapi::vaults_v2::item::create_items::create(
        writer.data(), input, toKeyPair(item.itemPair), toKeyPair(item.secretPair), std::nullopt);
    item.json["item_key"]["sharer_identity_key_id"] = kIdentityKeyId;
    return item;
}

void reshare(ServedItem& item, const std::vector<unsigned char>& recipientPublicKey,
             const std::vector<unsigned char>& sharerSecretKey, const std::string& sharerKeyId) {
    nlohmann::json& key = item.json["item_key"];
    // A sealed box uses a fresh ephemeral key, so the text differs on each call and both
    // signatures must be made over this very text. The encrypted value stays valid, as the item
    // pair does not change.
    const std::string sealed = sealFor(recipientPublicKey, item.itemPair.secretKey);
    key["encrypted_item_private_key"] = sealed;
    key["item_signature"] = sign(item.itemPair.secretKey, sealed);
    key["sharer_signature"] = sign(sharerSecretKey, sealed);
    key["sharer_identity_key_id"] = sharerKeyId;
}

}  // namespace vaultstest
