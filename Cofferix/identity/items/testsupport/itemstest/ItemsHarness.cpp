#include "itemstest/ItemsHarness.h"

#include <QUuid>

#include "account/testsupport/OrganizationFixtures.h"
#include "api/components/IdentityItemsRequests.h"
#include "api/components/ItemsApiComponent.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/SettingsFile.h"

namespace itemstest {

namespace {

QByteArray bytesOf(const nlohmann::json& json) {
    return QByteArray::fromStdString(json.dump());
}

std::string textOf(const CXSecretBytes& bytes) {
    return std::string(bytes.text());
}

}  // namespace

void ItemsHarness::SetUp() {
    ComponentHarness::SetUp();
    m_settings = std::make_shared<cofferix::PersistentStorage>(
        cofferix::SettingsFile(m_settingsFolder.path(), m_log.logger()), m_log.logger());
    storeUser(me);
    m_folderItems = std::make_shared<cofferix::FolderItemsService>(
        std::make_shared<cofferix::ItemsApiComponent>(m_service), m_settings);
}

void ItemsHarness::storeUser(const componenttest::Person& person, bool member) {
    nlohmann::json user{{"id", person.account.userId},
                        {"email", person.email},
                        {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                        {"created_at", "2024-01-02T03:04:05+0000"},
                        {"updated_at", "2024-01-02T03:04:05+0000"},
                        {"verified", true},
                        {"uuid", person.uuid}};
    if (member) {
        user["organization_user"] = accounttest::organizationUserJson("user");
    }
    const nlohmann::json identity{{"identity_id", person.uuid},
                                  {"keys",
                                   {{{"identity_key_id", person.keyId},
                                     {"public_key", m_toolbox->encodeBase64(person.keys.publicKey)},
                                     {"dek_info", "XChaCha20-Poly1305-IETF"},
                                     {"version", "1.2.0"}}}}};
    m_settings->set(cofferix::defaultsKeys::currentUserData, bytesOf(user));
    m_settings->set(cofferix::defaultsKeys::currentUserIdentityData, bytesOf(identity));
}

void ItemsHarness::forgetUser() {
    m_settings->set(cofferix::defaultsKeys::currentUserData, std::nullopt);
    m_settings->set(cofferix::defaultsKeys::currentUserIdentityData, std::nullopt);
}

api::LockerItem ItemsHarness::makeItem(const api::StorageValues& settings,
                                       const std::string& type) {
    return m_factory.createItem(settings, type,
                                QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                                me.keyId, me.keys.publicKey, me.keys.secretKey);
}

api::LockerItem ItemsHarness::postItem(const api::LockerItem& item) {
    signIn(me);
    const auto result = run(cofferix::APIRequestIdentityItems::initCreating({item}));
    if (const auto* error = std::get_if<cofferix::CommonError>(&result)) {
        ADD_FAILURE() << "the emulator refused the item: " << error->what();
    }
    return item;
}

api::LockerItem ItemsHarness::listed(const std::string& itemId) {
    const auto outcome = componenttest::await(m_folderItems->fetchItems(true, false, nullptr));
    EXPECT_EQ(outcome.values.size(), 1u);
    for (const auto& response : outcome.values) {
        for (const auto& item : response.items) {
            if (item.id == itemId) {
                return item;
            }
        }
    }
    ADD_FAILURE() << "no item " << itemId;
    return {};
}

CXSecretBytes ItemsHarness::keyText(const CXSecretBytes& key) const {
    return m_toolbox->core().base64EncodeSecret(key, CXBase64Variant::standard);
}

CXSecretBytes ItemsHarness::openItemPrivateKey(const api::LockerItem& item) const {
    return m_toolbox->openSealedBoxWithSigningKeys(item.itemKey.encryptedItemPrivateKey,
                                                   me.keys.secretKey, me.keys.publicKey);
}

CXSecretBytes ItemsHarness::openSecretPrivateKey(const api::LockerItem& item) const {
    return m_toolbox->openSealedBoxWithSigningKeys(item.itemKey.encryptedSecretPrivateKey.value(),
                                                   me.keys.secretKey, me.keys.publicKey);
}

std::string ItemsHarness::decryptValue(const api::LockerItem& item) const {
    const auto publicKey = m_toolbox->decodeBase64(item.publicKey, CXBase64Variant::standard);
    const auto valueKey = m_toolbox->openSealedBoxWithSigningKeys(
        item.encryptedValueKey, openItemPrivateKey(item), publicKey.value());
    return textOf(m_toolbox->decryptXChaCha20Base64(item.value, keyText(valueKey),
                                                    CXBase64Variant::standard));
}

std::string ItemsHarness::decryptSecret(const api::LockerItem& item) const {
    const auto publicKey =
        m_toolbox->decodeBase64(item.secretPublicKey.value(), CXBase64Variant::standard);
    const auto secretKey = m_toolbox->openSealedBoxWithSigningKeys(
        item.encryptedSecretKey.value(), openSecretPrivateKey(item), publicKey.value());
    return textOf(m_toolbox->decryptXChaCha20Base64(item.secret.value(), keyText(secretKey),
                                                    CXBase64Variant::standard));
}

nlohmann::json ItemsHarness::sentPuts() const {
    nlohmann::json puts = nlohmann::json::array();
    for (const auto& entry : sent(cofferix::kIdentityItemsPath)) {
        if (entry["method"] == "PUT") {
            puts.push_back(entry);
        }
    }
    return puts;
}

}  // namespace itemstest
