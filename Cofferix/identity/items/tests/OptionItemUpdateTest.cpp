#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/items/ItemUpdateService.h"
#include "itemstest/ItemsHarness.h"

namespace itemstest {
namespace {

using cofferix::CommonError;

constexpr const char* kOrganizationMembers[] = {
    "organization_key_uuid", "organization_encrypted_item_private_key",
    "organization_encrypted_secret_private_key", "organization_item_signature",
    "organization_secret_signature"};

class OptionItemUpdate : public ItemsHarness {
public:
    void SetUp() override {
        ItemsHarness::SetUp();
        m_updates = std::make_shared<cofferix::ItemUpdateService>(m_service, m_log.logger());
        m_option = listed(postItem(makeItem({{"launched_count", "1"}})).id);
        signIn(me);
    }

    // Starts a plain update; its outcome lands in the returned slot.
    std::shared_ptr<std::optional<rx::Error>> start(const api::LockerItem& item,
                                                    const api::StorageValues& values,
                                                    std::function<void()> then = {}) {
        auto slot = std::make_shared<std::optional<rx::Error>>();
        m_updates->updateOptionItem(item, values, me.keys.publicKey, me.keys.secretKey, nullptr,
                                    [slot, then](rx::Error error) {
                                        if (then) {
                                            then();
                                        }
                                        *slot = error;
                                    });
        return slot;
    }
    static void wait(const std::shared_ptr<std::optional<rx::Error>>& slot) {
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return slot->has_value(); }));
    }
    nlohmann::json putBody(std::size_t index) const {
        const auto puts = sentPuts();
        EXPECT_GT(puts.size(), index);
        return nlohmann::json::parse(puts.at(index)["body"].get<std::string>()).at(0);
    }

    std::shared_ptr<cofferix::ItemUpdateService> m_updates;
    api::LockerItem m_option;
};

TEST_F(OptionItemUpdate, WritesTheNewValueWithTheItemsOwnKeysAndChangesNothingElse) {
    const auto done = start(m_option, {{"launched_count", "2"}, {"cloud_keys", "abc"}});
    wait(done);
    EXPECT_FALSE(**done);

    const auto body = putBody(0);
    EXPECT_EQ(body["item_id"], m_option.id);
    EXPECT_EQ(body["identity_key_id"], me.keyId);
    EXPECT_EQ(body["value_version"], m_option.valueVersion);
    EXPECT_EQ(body["version"], m_option.version);
    EXPECT_EQ(body["item_key"]["encrypted_item_private_key"],
              m_option.itemKey.encryptedItemPrivateKey);
    EXPECT_EQ(body["item_key"]["encrypted_secret_private_key"],
              m_option.itemKey.encryptedSecretPrivateKey.value());
    for (const char* member : kOrganizationMembers) {
        EXPECT_FALSE(body.contains(member)) << member;
    }

    const auto after = listed(m_option.id);
    EXPECT_EQ(decryptValue(after),
              R"([{"key":"launched_count","value":"2"},{"key":"cloud_keys","value":"abc"}])");
    EXPECT_NE(after.value, m_option.value);
    EXPECT_NE(after.valueSignature, m_option.valueSignature);
    EXPECT_NE(after.editorSignature, m_option.editorSignature);
    EXPECT_EQ(after.publicKey, m_option.publicKey);
    EXPECT_EQ(after.encryptedValueKey, m_option.encryptedValueKey);
    EXPECT_EQ(after.secret, m_option.secret);
    EXPECT_EQ(after.itemKey.encryptedItemPrivateKey, m_option.itemKey.encryptedItemPrivateKey);
}

TEST_F(OptionItemUpdate, AnEmptyListIsTheEncryptionOfAnEmptyArrayAndIsLogged) {
    bool passedOn = false;
    m_updates->updateOptionItem(
        m_option, {}, me.keys.publicKey, me.keys.secretKey, nullptr,
        cofferix::LoggedItemUpdateCompletion{[&](bool ok) { passedOn = ok; }});
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return passedOn; }));
    EXPECT_EQ(m_log.count("Successfully updated option item"), 1u);
    EXPECT_EQ(decryptValue(listed(m_option.id)), "[]");
}

TEST_F(OptionItemUpdate, AnItemSealedToAnotherIdentityFailsAndSendsNothing) {
    const auto other = newPerson();
    api::LockerItem foreign = m_option;
    foreign.itemKey.encryptedItemPrivateKey = m_toolbox->encodeBase64(
        m_toolbox->sealToSigningKey(other.keys.publicKey, other.keys.secretKey.bytes()));
    const auto done = start(foreign, {{"k", "v"}});
    wait(done);
    const auto error = rx::errorAs<CommonError>(done->value());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), CommonError::Case::failedToDecryptMessage);

    bool passedOn = true;
    bool called = false;
    m_updates->updateOptionItem(foreign, {}, me.keys.publicKey, me.keys.secretKey, nullptr,
                                cofferix::LoggedItemUpdateCompletion{[&](bool ok) {
                                    passedOn = ok;
                                    called = true;
                                }});
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return called; }));
    EXPECT_FALSE(passedOn);
    EXPECT_EQ(m_log.count("Failed to update option item: "), 1u);
    EXPECT_TRUE(sentPuts().empty());
}

TEST_F(OptionItemUpdate, HostileKeyMaterialFailsTheItemWithoutSending) {
    struct Case {
        const char* what;
        std::function<void(api::LockerItem&)> damage;
        CommonError::Case expected;
    };
    const Case cases[] = {
        {"sealed key not Base64", [](auto& i) { i.itemKey.encryptedItemPrivateKey = "%%%"; },
         CommonError::Case::convertToBinFailed},
        {"public key not Base64", [](auto& i) { i.publicKey = "%%%"; },
         CommonError::Case::convertToBinFailed},
        {"public key too short", [](auto& i) { i.publicKey = "cHVi"; },
         CommonError::Case::convertPublicKeyFailed},
        {"value key too short", [](auto& i) { i.encryptedValueKey = "AAAA"; },
         CommonError::Case::failedToDecryptMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api::LockerItem item = m_option;
        c.damage(item);
        const auto done = start(item, {{"k", "v"}});
        wait(done);
        const auto error = rx::errorAs<CommonError>(done->value());
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.expected);
    }
    EXPECT_TRUE(sentPuts().empty());
}

TEST_F(OptionItemUpdate, TwoUpdatesAtOnceGoOneAfterTheOtherAndTheSecondGetsTheConflict) {
    std::atomic<std::size_t> putsWhenFirstAnswered{99};
    const auto first =
        start(m_option, {{"k", "first"}}, [&] { putsWhenFirstAnswered = sentPuts().size(); });
    const auto second = start(m_option, {{"k", "second"}});
    wait(first);
    wait(second);

    EXPECT_FALSE(**first);
    // The second was not even sent before the first one's answer.
    EXPECT_EQ(putsWhenFirstAnswered.load(), 1u);
    const auto error = rx::errorAs<CommonError>(second->value());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->responseStatus(), 409);
    EXPECT_EQ(sentPuts().size(), 2u);
    EXPECT_EQ(decryptValue(listed(m_option.id)), R"([{"key":"k","value":"first"}])");
}

TEST_F(OptionItemUpdate, OrganizationFieldsOpenToTheKeysTheOwnerOpens) {
    const CXKeyPair itemKeys = m_toolbox->generateSigningKeyPair();
    const CXKeyPair secretKeys = m_toolbox->generateSigningKeyPair();
    cofferix::UserOrganizationKey org;
    org.uuid = "org-key-7";
    org.itemPublicKey = m_toolbox->encodeBase64(itemKeys.publicKey);
    org.secretPublicKey = m_toolbox->encodeBase64(secretKeys.publicKey);

    const auto updating = m_updates->makeUpdatingItem(m_option, {{"k", "v"}}, me.keys.publicKey,
                                                      me.keys.secretKey, org);
    EXPECT_EQ(updating.organizationKeyId, "org-key-7");
    const auto openedItem = m_toolbox->openSealedBoxWithSigningKeys(
        updating.organizationEncryptedItemPrivateKey.value(), itemKeys.secretKey,
        itemKeys.publicKey);
    const auto openedSecret = m_toolbox->openSealedBoxWithSigningKeys(
        updating.organizationEncryptedSecretPrivateKey.value(), secretKeys.secretKey,
        secretKeys.publicKey);
    EXPECT_TRUE(std::ranges::equal(openedItem.bytes(), openItemPrivateKey(m_option).bytes()));
    EXPECT_TRUE(std::ranges::equal(openedSecret.bytes(), openSecretPrivateKey(m_option).bytes()));
    const auto signature = m_toolbox->decodeBase64(updating.organizationItemSignature.value(),
                                                   CXBase64Variant::standard);
    EXPECT_TRUE(
        m_toolbox->verifyBase64Signature(updating.organizationEncryptedItemPrivateKey.value(),
                                         signature.value(), me.keys.publicKey));
}

}  // namespace
}  // namespace itemstest
