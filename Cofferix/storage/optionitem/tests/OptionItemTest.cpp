#include <gtest/gtest.h>

#include <string>

#include "AccountItemsFixture.h"
#include "storage/accountsettings/SettingsStorageRepository.h"
#include "storage/optionitem/OptionItemService.h"

namespace itemstest {
namespace {

using cofferix::CommonError;

class OptionItem : public AccountItemsFixture {
protected:
    void SetUp() override {
        AccountItemsFixture::SetUp();
        m_repository = std::make_shared<cofferix::SettingsStorageRepository>(m_log.logger(),
                                                                             m_toolbox);
        m_service.emplace(m_settings, m_repository, m_handler, m_log.logger());
    }

    std::shared_ptr<cofferix::SettingsStorageRepository> m_repository;
    std::optional<cofferix::OptionItemService> m_service;
};

TEST_F(OptionItem, AnItemOfTheUserIsInstalledWithItsList) {
    const api::StorageValues settings{{"launched_count", "3"}, {"view_mode", "list"}};
    const auto item = m_service->encryptedOptionItem("option-1", settings, me.keys.secretKey);
    EXPECT_EQ(item.type, "option");
    EXPECT_EQ(item.id, "option-1");

    m_repository->replaceContent({{"local_only", "x"}}, std::nullopt);
    m_service->installOptionItem(item, me.keys.secretKey);
    const auto values = m_repository->storageValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].value, "3");
    ASSERT_TRUE(m_repository->optionItem());
    EXPECT_EQ(m_repository->optionItem()->id, "option-1");
}

TEST_F(OptionItem, AnItemNotMadeByTheUserLeavesTheListAsItWas) {
    // Another identity makes an item and seals its keys to the user: it opens, but its editor
    // signature is not the user's.
    const auto stranger = m_toolbox->generateSigningKeyPair();
    auto hostile = m_factory.createItem(api::StorageValues{{"cloud_keys", "theirs"}}, "option",
                                        "option-x", me.keyId, me.keys.publicKey, me.keys.secretKey);
    const auto strangers = m_factory.createItem(api::StorageValues{{"cloud_keys", "theirs"}},
                                                "option", "option-x", "k", stranger.publicKey,
                                                stranger.secretKey);
    hostile.editorSignature = strangers.editorSignature;
    auto badValueSignature = m_factory.createItem(api::StorageValues{}, "option", "option-y",
                                                  me.keyId, me.keys.publicKey, me.keys.secretKey);
    badValueSignature.valueSignature = hostile.valueSignature;
    auto notAList = m_factory.createItem(cofferix::FolderItemValue{}, "option", "option-w",
                                         me.keyId, me.keys.publicKey, me.keys.secretKey);

    m_repository->replaceContent({{"view_mode", "mine"}}, std::nullopt);
    EXPECT_EQ(failure([&] { m_service->installOptionItem(hostile, me.keys.secretKey); }),
              CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(failure([&] { m_service->installOptionItem(badValueSignature, me.keys.secretKey); }),
              CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(failure([&] { m_service->installOptionItem(notAList, me.keys.secretKey); }),
              CommonError::Case::failedToDecryptOptionItem);
    EXPECT_EQ(m_repository->value(api::StorageValueKey::viewMode), "mine");
    EXPECT_FALSE(m_repository->optionItem());
    EXPECT_EQ(m_log.count("Option item check failed: the editor signature does not verify with "
                          "the identity key"),
              1u);
    EXPECT_EQ(m_log.count("Option item check failed: the value signature does not verify with "
                          "the item key"),
              1u);
}

TEST_F(OptionItem, TheIdentityGateOfTheBuilding) {
    storeUser(me, true);  // an organisation member without an organisation key
    EXPECT_EQ(failure([&] { m_service->encryptedOptionItem("o", {}, me.keys.secretKey); }),
              CommonError::Case::organizationKeyNotFound);
    EXPECT_EQ(m_log.count("Error to create encrypted option item: Error - failed to get "
                          "organization key"),
              1u);
    forgetUser();
    EXPECT_EQ(failure([&] { m_service->encryptedOptionItem("o", {}, me.keys.secretKey); }),
              CommonError::Case::identityAndIdentityKeysNotFound);
}

}  // namespace
}  // namespace itemstest
