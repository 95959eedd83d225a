#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "KeyringTestSession.h"
#include "api/testing/RecordingDoubles.h"
#include "identity/keychain/KeychainService.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace keychaintest {
namespace {

const QString kService = QStringLiteral("Cofferix");
const QString kAccount = QStringLiteral("secret_key");

CXSecretBytes keyOf(std::vector<std::uint8_t> bytes) {
    return CXSecretBytes(bytes);
}

// What another process of the session reads of the Secret Service without a prompt: every item
// under the service the program writes, with its attributes and secret.
QByteArray secretServiceSeenByAnotherProcess() {
    QProcess search;
    search.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--unlock"),
                  QStringLiteral("service"), kService});
    EXPECT_TRUE(search.waitForFinished(30000));
    return search.readAllStandardOutput() + search.readAllStandardError();
}

class SecretKeyStore : public ::testing::Test {
public:
    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::KeychainService> m_store =
        cofferix::KeychainService::create(m_log.logger());
};

// The Secret Service is open to every process of the session: the unlocked key is not there,
// only in the program, and a second instance (a restart after a kill) finds none.
TEST_F(SecretKeyStore, TheKeyIsHeldByteForByteInTheProgramAndNowhereInTheSecretService) {
    std::vector<std::uint8_t> first(64, 0x11);
    std::vector<std::uint8_t> second(64);
    for (std::size_t i = 0; i < second.size(); ++i) {
        second[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x00 : 0xff - i);
    }
    m_store->saveSecretKey(keyOf(first));
    m_store->saveSecretKey(keyOf(second));

    const auto read = m_store->secretKey();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(std::ranges::equal(read->bytes(), second));
    EXPECT_TRUE(storagetest::keyringItems(kService, kAccount).isEmpty());
    const QByteArray seen = secretServiceSeenByAnotherProcess();
    EXPECT_FALSE(seen.contains("secret_key")) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QByteArray(reinterpret_cast<const char*>(second.data()), 16)));
    EXPECT_FALSE(cofferix::KeychainService::create(m_log.logger())->secretKey());

    m_store->removeSecretKey();
    EXPECT_FALSE(m_store->secretKey());
}

TEST_F(SecretKeyStore, ALegacyThirtyTwoByteKeyIsAKey) {
    const std::vector<std::uint8_t> legacy(32, 0x80);
    m_store->saveSecretKey(keyOf(legacy));
    const auto read = m_store->secretKey();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(std::ranges::equal(read->bytes(), legacy));
}

// A key an earlier version left in the Secret Service is no key of this run, and the first
// removal (the shell's at start) deletes it.
TEST_F(SecretKeyStore, AKeyAnEarlierVersionStoredIsNotReadAndTheFirstRemovalDeletesIt) {
    const std::string line = "[Info] [main] > Loading data secret key: none stored";
    EXPECT_FALSE(m_store->secretKey().has_value());
    EXPECT_EQ(m_log.count(line), 1u);

    cofferix::SecretServiceKeychain().storeBytes(kService, kAccount, QByteArray(64, 'k'),
                                                 cofferix::KeychainCollection::persistent);
    EXPECT_FALSE(m_store->secretKey().has_value());
    EXPECT_EQ(m_log.count(line), 2u);
    // What every other process of the session would find.
    EXPECT_TRUE(secretServiceSeenByAnotherProcess().contains("account = secret_key"));
    m_store->removeSecretKey();
    EXPECT_TRUE(storagetest::keyringItems(kService, kAccount).isEmpty());
    EXPECT_FALSE(secretServiceSeenByAnotherProcess().contains("secret_key"));
    EXPECT_EQ(m_log.count("[Error]"), 0u);
}

TEST_F(SecretKeyStore, WithoutAKeyringDaemonTheKeyIsForgottenWithoutAnError) {
    // No keyring daemon runs on that bus and none can be started.
    QTemporaryDir folder;
    const auto run = storagetest::runOnBareSessionBus(
        folder.path(), {QCoreApplication::applicationFilePath(), QStringLiteral("--child"),
                        QStringLiteral("forget-secret-key")});

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("key\nno key\n"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("[Error]"))) << run.output.toStdString();
}

TEST_F(SecretKeyStore, TheStreamHoldsTheKeyWhileTheServiceLivesAndOnlyEmitsOnceItIsGone) {
    const auto key = keyOf(std::vector<std::uint8_t>(64, 9));
    const auto live = m_store->saveSecretKeyObservable(key);
    std::vector<CXSecretBytes> emitted;
    bool completed = false;
    live.subscribe([&](const CXSecretBytes& k) { emitted.push_back(k); }, [](rx::Error) {},
                   [&] { completed = true; });
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(m_store->secretKey().has_value());

    const auto orphan =
        cofferix::KeychainService::create(m_log.logger())->saveSecretKeyObservable(key);
    emitted.clear();
    orphan.subscribe([&](const CXSecretBytes& k) { emitted.push_back(k); });
    EXPECT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(storagetest::keyringItems(kService, kAccount).isEmpty());
}

}  // namespace
}  // namespace keychaintest
