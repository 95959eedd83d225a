#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "KeyringTestSession.h"
#include "api/testing/RecordingDoubles.h"
#include "common/CommonError.h"
#include "identity/keychain/KeychainService.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace keychaintest {
namespace {

const QString kService = QStringLiteral("Cofferix");
const QString kAccount = QStringLiteral("secret_key");
constexpr const char* kLoadFailed = "Loading data secret key. Got error: ";

CXSecretBytes keyOf(std::vector<std::uint8_t> bytes) {
    return CXSecretBytes(bytes);
}

class SecretKeyStore : public ::testing::Test {
public:
    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::KeychainService> m_store =
        cofferix::KeychainService::create(m_log.logger());
};

TEST_F(SecretKeyStore, SavingTwiceLeavesOneSessionItemWithTheSecondKeyByteForByte) {
    std::vector<std::uint8_t> first(64, 0x11);
    std::vector<std::uint8_t> second(64);
    for (std::size_t i = 0; i < second.size(); ++i) {
        second[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x00 : 0xff - i);
    }
    m_store->saveSecretKey(keyOf(first));
    m_store->saveSecretKey(keyOf(second));

    const auto read = cofferix::KeychainService::create(m_log.logger())->secretKey();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(std::ranges::equal(read->bytes(), second));
    const QStringList items = storagetest::keyringItems(kService, kAccount);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.front().contains(QStringLiteral("/collection/session/")))
        << items.front().toStdString();
    EXPECT_EQ(m_log.count(kLoadFailed), 0u);
}

TEST_F(SecretKeyStore, ALegacyThirtyTwoByteKeyIsAKey) {
    const std::vector<std::uint8_t> legacy(32, 0x80);
    m_store->saveSecretKey(keyOf(legacy));
    const auto read = m_store->secretKey();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(std::ranges::equal(read->bytes(), legacy));
}

// No key stored is the state before every unlock: an info line, no error.
TEST_F(SecretKeyStore, NoItemAndAnEmptyItemBothReadAsNoKeyWithoutAnError) {
    const std::string line = "[Info] [main] > Loading data secret key: none stored";
    EXPECT_FALSE(m_store->secretKey().has_value());
    EXPECT_EQ(m_log.count(line), 1u);

    cofferix::SecretServiceKeychain().storeBytes(kService, kAccount, QByteArray(),
                                                 cofferix::KeychainCollection::session);
    EXPECT_FALSE(m_store->secretKey().has_value());
    EXPECT_EQ(m_log.count(line), 2u);
    EXPECT_EQ(m_log.count("[Error]"), 0u);
}

TEST_F(SecretKeyStore, WithoutAKeyringDaemonTheReadGivesNoKeyAndLogsTheTypedError) {
    // No keyring daemon runs on that bus and none can be started.
    QTemporaryDir folder;
    const auto run = storagetest::runOnBareSessionBus(
        folder.path(), {QCoreApplication::applicationFilePath(), QStringLiteral("--child"),
                        QStringLiteral("read-secret-key")});

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("no key\n"))) << run.output.toStdString();
    const cofferix::KeychainError unavailable(cofferix::KeychainError::Kind::serviceUnavailable,
                                              {});
    // The wrapper's typed error: its kind's heading, then the Secret Service's reason.
    EXPECT_TRUE(
        run.output.contains(QString::fromLatin1(kLoadFailed) + unavailable.localizedDescription()))
        << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(cofferix::CommonError::keyImportFailed().errorDescription()))
        << run.output.toStdString();
}

TEST_F(SecretKeyStore, TheStreamStoresWhileTheServiceLivesAndOnlyEmitsOnceItIsGone) {
    const auto key = keyOf(std::vector<std::uint8_t>(64, 9));
    const auto live = m_store->saveSecretKeyObservable(key);
    std::vector<CXSecretBytes> emitted;
    bool completed = false;
    live.subscribe([&](const CXSecretBytes& k) { emitted.push_back(k); }, [](rx::Error) {},
                   [&] { completed = true; });
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(m_store->secretKey().has_value());

    cofferix::SecretServiceKeychain().remove(kService, kAccount);
    const auto orphan =
        cofferix::KeychainService::create(m_log.logger())->saveSecretKeyObservable(key);
    emitted.clear();
    orphan.subscribe([&](const CXSecretBytes& k) { emitted.push_back(k); });
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(storagetest::keyringItems(kService, kAccount).isEmpty());
}

}  // namespace
}  // namespace keychaintest
