/*
 * Sets up lockers on the emulator for the device tests. Creating one goes through the locker
 * factory with the owner's account. Sharing takes two steps: the owner shares the locker item,
 * then the emulator's control endpoint receives a share of the tree item, carrying the item's
 * secret key sealed for the member.
 */
#include "support/Members.h"

#include <nlohmann/json.hpp>

#include "cxlockers/LockerFactory.h"
#include "support/Emulator.h"
#include "support/Sodium.h"
#include "zkapi/item/ItemKeys.h"

namespace e2e {

cxuuid::LockerID createCloudLocker(const VaultsUser& owner, const std::string& name) {
    const auto properties = owner.cloudProperties(name);
    cxcore::LockerFactory::createLocker(owner.account, properties, owner.vaults);
    return properties.lockerId;
}

void shareLocker(const VaultsUser& owner, const VaultsUser& member, const cxuuid::LockerID& locker,
                 cxcore::ShareRole role) {
    // The locker item's share comes first; the rest of the function covers the tree item alone.
    owner.share(member, locker, role);
    // The tree item is sealed with the locker item's key pair, so the owner hands on that key.
    const auto pair = owner.vaults->resolveVaultsV2Pair(owner.account, locker);
    // The key lookup takes JSON, so the resolved item is turned back into it.
    nlohmann::json lockerItem;
    to_json(lockerItem, pair.lockerData.item);
    const auto key = zkapi::vaults_v2::item::get_item_key_from_json(
        owner.account->getIdentityData(), lockerItem);
    const auto* secret = reinterpret_cast<const unsigned char*>(key.privateKey.data());
    // Copies exactly 64 bytes, so the private key must hold at least that many.
    const std::vector<unsigned char> itemSecret(secret, secret + 64);
    const auto sealed = vaultstest::sealFor(member.keys.publicKey, itemSecret);
    // Indexed by the enum's value, so the order must follow ShareRole.
    const char* roles[] = {"owner", "user", "readonly"};
    cxtest::Emulator::instance().control(
        "/_emulator/vaults/shares",
        {{"item_id", cxuuid::toString(pair.treeItem->itemId)},
         {"identity_key_id", member.keyId},
         {"sharer_identity_key_id", owner.keyId},
         {"encrypted_item_private_key", sealed},
         {"item_signature", vaultstest::sign(itemSecret, sealed)},
         {"sharer_signature", vaultstest::sign(owner.keys.secretKey, sealed)},
         {"acls", {roles[static_cast<int>(role)]}}});
}

}  // namespace e2e
