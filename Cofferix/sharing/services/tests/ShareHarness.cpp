/*
 * Prepares the state that the payload and service tests share: a signed-in user in a settings
 * file, one item created on the emulator, and the same item as the items service lists it. The
 * helpers then build payload services over that state, make their inputs, and check the signatures
 * that come out.
 */
#include "ShareHarness.h"

#include "VexoLogger/Logger.h"
#include "api/components/ItemsApiComponent.h"
#include "identity/items/FolderItemsService.h"
#include "identity/keychain/ItemKeychainService.h"
#include "sharetest/StoredUser.h"
#include "storage/settings/SettingsFile.h"

namespace componenttest {

using namespace cofferix;

void ShareHarness::SetUp() {
    // The base class comes first because `me`, m_service and m_toolbox are used right after it.
    ComponentHarness::SetUp();
    m_settings = std::make_shared<PersistentStorage>(
        SettingsFile(m_folder.path(), vexo::appLogger()), vexo::appLogger());
    sharetest::storeUser(*m_settings, me.account.userId, me.email, me.uuid, me.keyId,
                         m_toolbox->encodeBase64(me.keys.publicKey));
    m_folderItems = std::make_shared<FolderItemsService>(
        std::make_shared<ItemsApiComponent>(m_service), m_settings);
    m_item = createItem(me);
    const auto listed = await(m_folderItems->fetchItem(false, nullptr, m_item.item.id));
    // A failure here leaves just this function, so a derived SetUp still runs on with an empty
    // m_cached; GoogleTest then skips the test body.
    ASSERT_EQ(listed.values.size(), 1u);
    m_cached = listed.values[0];
}

std::shared_ptr<ShareRequestPayloadService> ShareHarness::payloads(
    std::shared_ptr<const CryptoToolbox> pendingToolbox) const {
    auto existing = std::make_shared<ShareRequestExistingUserPayloadService>(
        std::make_shared<ItemKeychainService>(m_folderItems, vexo::appLogger()), m_folderItems,
        m_settings, m_toolbox);
    // The replacement toolbox reaches the pending invitations alone. Grants to existing users keep
    // m_toolbox, so a test can make one side fail without the other.
    auto pending = std::make_shared<ShareRequestNonExistingUserPayloadService>(
        pendingToolbox ? pendingToolbox : m_toolbox);
    return std::make_shared<ShareRequestPayloadService>(existing, pending, m_settings);
}

ShareRequestInput ShareHarness::input(std::vector<std::string> emails) const {
    return {std::move(emails), "Photos", me.keys.secretKey, m_cached};
}

api::IdentitiesTrustKeysResponse ShareHarness::trustKeyOf(const Person& person) const {
    // rootFolder stays unset, which makes the person's own identity key the target. Tests add a
    // root folder or clear publicKey to get the other cases.
    api::IdentitiesTrustKeysResponse key;
    key.publicKey = m_toolbox->encodeBase64(person.keys.publicKey);
    key.identityKeyId = person.keyId;
    key.email = person.email;
    key.version = "1.2.0";
    key.dekInfo = "XChaCha20-Poly1305-IETF";
    return key;
}

bool ShareHarness::verifies(const std::string& signedText, const std::string& signature,
                            std::span<const std::uint8_t> publicKey) const {
    const auto bytes = m_toolbox->decodeBase64(signature, CXBase64Variant::standard);
    return bytes && m_toolbox->verifyBase64Signature(signedText, *bytes, publicKey);
}

bool ShareHarness::pendingVerifies(const api::ShareWithPendingUserModel& pending) const {
    const auto bytes = m_toolbox->decodeBase64(pending.signature, CXBase64Variant::standard);
    // The signed text is the address followed directly by the item id, as plain text.
    return bytes &&
           m_toolbox->core().verifyText(me.keys.publicKey, pending.email + m_cached.id, *bytes);
}

}  // namespace componenttest
