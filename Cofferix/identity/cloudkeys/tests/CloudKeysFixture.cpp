#include "CloudKeysFixture.h"

#include <QUuid>

#include "identity/cloudkeys/CloudKeysForms.h"

namespace cloudkeystest {
namespace {

constexpr const char* kStoragePath = "/v1/storage/kv";

template <class T>
T valueOf(CXCryptoResult<T> result) {
    EXPECT_TRUE(result.ok());
    return std::move(result).value();
}

}  // namespace

void CloudKeysFixture::SetUp() {
    AccountItemsFixture::SetUp();
    m_cheapToolbox = std::make_shared<const cofferix::CryptoToolbox>(
        cofferix::IdentityCryptoCore::library(), unlocktest::kCheapCost);
    m_storageValues =
        std::make_shared<cofferix::StorageValuesApiComponent>(m_service, m_log.logger());
    m_keychainAPI = std::make_shared<cofferix::KeychainApiComponent>(m_service, m_log.logger());
    m_keychainService = cofferix::KeychainService::create(
        m_log.logger(), QStringLiteral("secret_key_") + QUuid::createUuid().toString(QUuid::Id128));
    m_keychainService->saveSecretKey(me.keys.secretKey);
    m_gate = std::make_shared<userstoretest::HeldSecretKeyGate>(me.keys.secretKey);
    m_repository = std::make_shared<cofferix::SettingsStorageRepository>(m_log.logger(), m_toolbox);
    m_options = std::make_shared<cofferix::OptionItemService>(
        m_gate, m_service, m_settings, m_repository, m_handler,
        std::make_shared<cofferix::ItemUpdateService>(m_service, m_log.logger()), m_log.logger());
    m_keychainDecryption = cofferix::PrivateKeyDecryptionService::create(
        {m_service, m_settings, m_cheapToolbox, m_derivations, {}, nullptr, &m_log.logger()});

    m_decryptor = std::make_shared<cofferix::DecryptCloudKeys>(m_toolbox, m_log.logger());
    m_encryptKeys = std::make_shared<cofferix::EncryptKeysWithIdentityKeyChainAndStore>(
        m_settings, m_storageValues, m_toolbox, m_log.logger());
    m_legacyCloudKeys = std::make_shared<cofferix::GetDecryptedLegacyCloudKeys>(
        cofferix::GetDecryptedLegacyCloudKeys::Collaborators{
            m_keychainDecryption, m_storageValues, m_derivations, m_cheapToolbox, &m_log.logger()});
    m_legacyKeychain =
        std::make_shared<cofferix::RetrieveLegacyKeychain>(m_keychainAPI, m_log.logger());
    m_healer = std::make_shared<cofferix::CloudKeysHealer>(
        m_encryptKeys, m_legacyKeychain, m_legacyCloudKeys, m_storageValues, m_log.logger());
    const auto options = m_options;
    m_retriever =
        std::make_shared<cofferix::CloudKeysRetriever>(cofferix::CloudKeysRetriever::Collaborators{
            m_storageValues, m_decryptor, m_keychainService, m_settings, m_healer,
            [options] { return options; }, &m_log.logger()});
}

void CloudKeysFixture::TearDown() {
    m_derivations->settle();
    dispatch::testing::drainMainQueue();
    m_keychainService->removeSecretKey();
    AccountItemsFixture::TearDown();
}

void CloudKeysFixture::seedValue(const std::string& key, const std::string& value) {
    const auto answer =
        apitest::emulatorCall("POST", QStringLiteral("/_emulator/kv/%1").arg(me.account.userId),
                              nlohmann::json{{"key", key}, {"value", value}});
    ASSERT_EQ(answer.status, 201) << answer.body.dump();
}

nlohmann::json CloudKeysFixture::storedValues() const {
    const auto answer =
        apitest::emulatorCall("GET", QStringLiteral("/_emulator/kv/%1").arg(me.account.userId));
    EXPECT_EQ(answer.status, 200);
    return answer.body;
}

std::optional<std::string> CloudKeysFixture::storedValue(const std::string& key) const {
    for (const auto& entry : storedValues()) {
        if (entry["key"] == key) {
            return entry["value"].get<std::string>();
        }
    }
    return std::nullopt;
}

unlocktest::LegacyKeychain CloudKeysFixture::seedKeychain(const std::string& guid, bool active,
                                                          const std::string& password) {
    // The items harness stores the user's salt "saltsaltsaltsalt".
    const std::string salt = "saltsaltsaltsalt";
    auto keychain =
        unlocktest::LegacyKeychain::make(password, "ABCD1234EFGH5678IJKL9012MNOP3456",
                                         std::vector<std::uint8_t>(salt.begin(), salt.end()));
    // Record ids are the service's own, across accounts: cases side by side need their own.
    keychain.record["guid"] = guid + "-" + std::to_string(me.account.userId);
    keychain.record["active"] = active;
    const auto answer = apitest::emulatorCall(
        "POST", "/_emulator/identities/keychains",
        nlohmann::json{{"user_id", me.account.userId}, {"keychain", keychain.record}});
    EXPECT_EQ(answer.status, 201) << answer.body.dump();
    return keychain;
}

std::string CloudKeysFixture::keyedForm(const cofferix::CloudKeys& keys,
                                        std::span<const std::uint8_t> key,
                                        CXBase64Variant variant) const {
    const std::string json = cofferix::cloudKeysJson(keys);
    const auto sealed = valueOf(CXIdentityCrypto::encryptXChaCha20(
        CXSecretBytes(key),
        std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
    return CXIdentityCrypto::base64Encode(sealed, variant);
}

std::string CloudKeysFixture::sealedForm(const cofferix::CloudKeys& keys,
                                         std::span<const std::uint8_t> x25519PublicKey,
                                         CXBase64Variant variant) const {
    const std::string json = cofferix::cloudKeysJson(keys);
    const auto sealed = valueOf(CXIdentityCrypto::sealBox(
        x25519PublicKey,
        std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size())));
    return CXIdentityCrypto::base64Encode(sealed, variant);
}

std::string CloudKeysFixture::identityPublicKey() const {
    return m_toolbox->encodeBase64(me.keys.publicKey);
}

void CloudKeysFixture::postOptionItem(const api::StorageValues& settings) {
    postItem(m_options->encryptedOptionItem(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), settings,
        me.keys.secretKey));
}

api::StorageValues CloudKeysFixture::optionItemValues() {
    const auto fetched = componenttest::await(m_options->getOptionItem());
    EXPECT_EQ(fetched.values.size(), 1u);
    if (fetched.values.empty()) {
        return {};
    }
    return m_options->checkedStorageValues(fetched.values.front(), me.keys.secretKey);
}

std::size_t CloudKeysFixture::sentCount(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    for (const auto& entry : sent(path)) {
        n += entry["method"] == method ? 1 : 0;
    }
    return n;
}

std::vector<std::string> CloudKeysFixture::postedKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : sent(kStoragePath)) {
        if (entry["method"] != "POST") {
            continue;
        }
        const auto& body = entry["body"];
        const auto json = body.is_string() ? nlohmann::json::parse(body.get<std::string>()) : body;
        keys.push_back(json.value("key", std::string()));
    }
    return keys;
}

cofferix::CloudKeys CloudKeysFixture::sampleKeys() {
    return {CXSecretBytes::fromText(
                "LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVktLS0tLQpNSUlFcEFJQkFBS0NBUUVBc2FtcGxlCi0tLS0t"
                "RU5EIFJTQSBQUklWQVRFIEtFWS0tLS0tCg=="),
            "LS0tLS1CRUdJTiBQVUJMSUMgS0VZLS0tLS0KTUlJQklqQU5CZ2txaGtpRzl3MEJBUUVGc2FtcGxlCi0t"
            "LS0tRU5EIFBVQkxJQyBLRVktLS0tLQo="};
}

}  // namespace cloudkeystest
