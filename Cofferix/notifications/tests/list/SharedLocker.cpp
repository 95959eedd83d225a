/*
 * Creates a locker item for an owner and grants a recipient access to it through the emulator. The
 * item is posted first, because the grant refers to its id. Its private key is then opened with
 * the owner's keys, sealed to the recipient's public key and signed twice before the share is
 * posted. Either post can be refused, which ends the work with no id; a refused share leaves the
 * item already created.
 */
#include "SharedLocker.h"

#include <QUuid>
#include <nlohmann/json.hpp>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "api/testing/EmulatorAccount.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/items/IdentityItemFactory.h"
#include "lockers/records/FolderItemValue.h"

namespace listtest {

namespace {

std::string newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

}  // namespace

std::optional<std::string> shareLocker(const LockerOwner& owner, const LockerRecipient& recipient,
                                       const std::string& name) {
    const cofferix::CryptoToolbox toolbox;
    // The value's own id, kept apart from the item's id made below; this is the one returned.
    const std::string valueId = newId();
    const auto value = api::decodeJson<cofferix::FolderItemValue>(
        nlohmann::json{{"name", name},
                       {"item_id", valueId},
                       {"crypto_version", 3},
                       {"keys",
                        {{"container_encryption_secret_key", "ZW5j"},
                         {"container_signing_secret_key", "c2ln"},
                         {"volume_key", "dm9s"}}}});
    const api::LockerItem item = cofferix::IdentityItemFactory::standard(toolbox).createItem(
        value, "folder", newId(), owner.keyId, owner.keys.publicKey, owner.keys.secretKey);
    if (apitest::emulatorCall("POST", "/v2/users/identities/items",
                              nlohmann::json::array({api::writeValue(item)}), owner.token)
            .status != 201) {
        return std::nullopt;
    }
    const CXSecretBytes itemSecretKey = toolbox.openSealedBoxWithSigningKeys(
        item.itemKey.encryptedItemPrivateKey, owner.keys.secretKey, owner.keys.publicKey);
    const std::string sealed =
        toolbox.encodeBase64(toolbox.sealToSigningKey(recipient.publicKey, itemSecretKey.bytes()));
    // Both signatures cover the base64 text of the sealed key, not its raw bytes, so `sealed` must
    // go into the grant unchanged. One is made with the item's key, the other with the owner's.
    const auto signature = [&](const CXSecretBytes& key) {
        return toolbox.encodeBase64(toolbox.core().signText(key, sealed).value());
    };
    const nlohmann::json grant{{"email", recipient.email},
                               {"identity_key_id", recipient.keyId},
                               {"encrypted_item_private_key", sealed},
                               {"item_signature", signature(itemSecretKey)},
                               {"sharer_signature", signature(owner.keys.secretKey)},
                               {"dek_info", item.dekInfo},
                               {"version", item.version}};
    const nlohmann::json share{{"item_id", item.id},
                               {"sharer_identity_key_id", owner.keyId},
                               {"sharer_email", owner.email},
                               {"locker_name", name},
                               {"keys", nlohmann::json::array({grant})},
                               {"pending", nlohmann::json::array()}};
    // Sharing answers 200, while creating the item above answers 201.
    if (apitest::emulatorCall("POST", "/v2/users/identities/items/share",
                              nlohmann::json::array({share}), owner.token)
            .status != 200) {
        return std::nullopt;
    }
    return valueId;
}

}  // namespace listtest
