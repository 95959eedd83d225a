/*
 * Checks the keychain classes against a real Secret Service keyring, and the move of the default
 * locker's URL from the settings into it. The fixture gives each test a settings store and a
 * string store, and tests build further stores over the same keychain to tell what reached the
 * keyring from what one store remembers. Some tests lock or stop the keyring, so they save
 * whatever they need beforehand.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "AppLog.h"
#include "ChildRoles.h"
#include "KeyringTestSession.h"
#include "StorageFixtures.h"
#include "VexoLogger/Logger.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/keychain/SecretServiceKeychain.h"

namespace cofferix {
namespace {

using storagetest::keyringItems;

const QString kService = QStringLiteral("Cofferix");
constexpr KeychainValueKey kAllKeys[] = {KeychainValueKey::token, KeychainValueKey::renewToken,
                                         KeychainValueKey::defaultLockerURL,
                                         KeychainValueKey::authKey};

// The members build on each other in their order of declaration: the settings need the folder's
// path, and m_store needs the keychain and the settings. Reordering them would use members before
// they are made.
class KeychainStringStoreTest : public ::testing::Test {
protected:
    // Shares the keychain and settings with m_store but has read nothing yet, so what it loads
    // cannot come from the memory of m_store.
    KeychainStringStore freshStore() const {
        return KeychainStringStore(m_keychain, m_settings, vexo::appLogger());
    }

    std::shared_ptr<SecretServiceKeychain> m_keychain = std::make_shared<SecretServiceKeychain>();
    QTemporaryDir m_folder{QDir::homePath() + QStringLiteral("/settings-XXXXXX")};
    std::shared_ptr<PersistentStorage> m_settings = storagetest::makeSettings(m_folder.path());
    KeychainStringStore m_store{m_keychain, m_settings, vexo::appLogger()};
};

TEST_F(KeychainStringStoreTest, TheFourKeysAreIndependentItems) {
    // All four are saved before anything is read, so a key that shared an item with another would
    // show the other's text.
    for (const KeychainValueKey key : kAllKeys) {
        m_store.saveString(key, keychainValueKeyText(key) + QStringLiteral(" value"));
    }
    m_store.remove(KeychainValueKey::renewToken);

    KeychainStringStore reader = freshStore();
    for (const KeychainValueKey key : kAllKeys) {
        SCOPED_TRACE(keychainValueKeyText(key).toStdString());
        const std::optional<QString> expected =
            key == KeychainValueKey::renewToken
                ? std::nullopt
                : std::optional(keychainValueKeyText(key) + QStringLiteral(" value"));
        // Both stores are asked: the reader shows what the keyring holds, and m_store shows that
        // its own removal left no old value behind in memory.
        EXPECT_EQ(reader.loadString(key), expected);
        EXPECT_EQ(m_store.loadString(key), expected);
    }
}

class KeychainKeyTest : public KeychainStringStoreTest,
                        public ::testing::WithParamInterface<KeychainValueKey> {};

TEST_P(KeychainKeyTest, ASecondSaveReplacesTheItemInPlace) {
    const QString account = keychainValueKeyText(GetParam());
    m_store.saveString(GetParam(), QStringLiteral("first"));
    m_store.saveString(GetParam(), QStringLiteral("second"));

    // Reading the value back would not reveal a second item under the same account, so the items
    // are counted.
    EXPECT_EQ(keyringItems(kService, account).size(), 1);
    // Reads the item with another program, which shows that the text is stored plainly under the
    // attributes "service" and "account", and without an added line end.
    const auto lookup = storagetest::runProgram(
        QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("service"),
                                        kService, QStringLiteral("account"), account});
    EXPECT_EQ(lookup.output, QStringLiteral("second"));
    EXPECT_EQ(freshStore().loadString(GetParam()), QStringLiteral("second"));
    EXPECT_EQ(m_store.loadString(GetParam()), QStringLiteral("second"));
}

TEST_P(KeychainKeyTest, AMissingItemReadsAbsentWithoutALogLine) {
    EXPECT_EQ(m_store.loadString(GetParam()), std::nullopt);
    m_store.remove(GetParam());
    EXPECT_EQ(m_store.loadString(GetParam()), std::nullopt);
    // The prefix alone is searched for, so a load error logged for whichever key would be found.
    // Absence is an ordinary result and must not look like a failure.
    EXPECT_EQ(storagetest::appLogLinesWith("Loading "), 0);
}

// GoogleTest wants parameter names without underscores, so "auth_key" becomes "authkey".
INSTANTIATE_TEST_SUITE_P(Keys, KeychainKeyTest, ::testing::ValuesIn(kAllKeys),
                         [](const auto& info) {
                             return keychainValueKeyText(info.param).remove('_').toStdString();
                         });

class KeychainBytesTest : public ::testing::TestWithParam<KeychainCollection> {};

TEST_P(KeychainBytesTest, BytesRoundTripExactly) {
    const SecretServiceKeychain keychain;
    // The length is given because the data starts with a zero byte, where a constructor without it
    // would stop. The bytes are not valid UTF-8 either, so a detour through text would change
    // them.
    const QByteArray bytes("\x00\x01\xff\x80\x00\xc3\x28\x7f\x00", 9);
    keychain.storeBytes(kService, QStringLiteral("secret_key"), bytes, GetParam());

    EXPECT_EQ(keychain.loadBytes(kService, QStringLiteral("secret_key")), bytes);
    const QStringList items = keyringItems(kService, QStringLiteral("secret_key"));
    ASSERT_EQ(items.size(), 1);
    // The item's path names its collection, so this fails both when a session item lands in a
    // lasting collection and the other way round.
    EXPECT_EQ(items.front().contains(QStringLiteral("/collection/session/")),
              GetParam() == KeychainCollection::session)
        << items.front().toStdString();

    EXPECT_TRUE(keychain.remove(kService, QStringLiteral("secret_key")));
    EXPECT_EQ(keychain.loadBytes(kService, QStringLiteral("secret_key")), std::nullopt);
    // The result of remove tells whether there was an item: true the first time, false once it is
    // gone, without an error.
    EXPECT_FALSE(keychain.remove(kService, QStringLiteral("secret_key")));
}

INSTANTIATE_TEST_SUITE_P(Collections, KeychainBytesTest,
                         ::testing::Values(KeychainCollection::persistent,
                                           KeychainCollection::session),
                         [](const auto& info) {
                             return info.param == KeychainCollection::session ? "session"
                                                                              : "persistent";
                         });

TEST(KeychainWithoutSecretService, SavingFailsAndNothingHoldsTheToken) {
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/bare-XXXXXX"));
    const QString token = QStringLiteral("tok-3f9a51c7e2");

    // Every base folder is moved below the temporary home, so that files the child writes to its
    // usual places fall within the search below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    const auto run = storagetest::runOnBareSessionBus(
        home.path(), storagetest::childArguments(QStringLiteral("save-token"), {token}),
        environment);

    EXPECT_EQ(run.exitCode, storagetest::serviceUnavailable) << run.output.toStdString();
    // The Hidden filter is essential: .config, .local and .cache start with a dot and would
    // otherwise not be entered.
    for (QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         files.hasNext();) {
        QFile file(files.next());
        // An assertion, because a file that cannot be opened would read as empty and pass as free
        // of the token.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(token.toUtf8())) << file.fileName().toStdString();
    }
}

TEST_F(KeychainStringStoreTest, ALockedKeyringFailsAtOnce) {
    // Must come before the lock, as a locked keyring takes no new item.
    m_store.saveString(KeychainValueKey::authKey, QStringLiteral("kept"));
    storagetest::lockDefaultCollection();

    try {
        m_store.saveString(KeychainValueKey::token, QStringLiteral("new"));
        // Reached only when the save did not throw, which would otherwise let the test pass
        // without checking anything.
        FAIL() << "saved into a locked keyring";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.kind(), KeychainError::Kind::locked) << error.what();
        // Error messages can end up in logs, so they must not carry the value being saved.
        EXPECT_FALSE(QString(error.what()).contains(QStringLiteral("new")));
    }
    // Loading does not throw as saving does: the error becomes an absent value and one log line.
    // The same store saved this key a moment ago, so the test also shows that the value is not
    // answered from memory.
    EXPECT_EQ(m_store.loadString(KeychainValueKey::authKey), std::nullopt);
    EXPECT_EQ(storagetest::appLogLinesWith("Loading auth_key. Got error: "), 1);
}

// The token stays readable by both routes into a store's memory: m_store has saved it, and the
// reader has loaded it.
TEST_F(KeychainStringStoreTest, TheTokenIsStillReadAfterTheKeyringDaemonStopped) {
    m_store.saveString(KeychainValueKey::token, QStringLiteral("cached"));
    KeychainStringStore reader = freshStore();
    // This load has to happen while the daemon runs; it is what the reader's later answer rests
    // on.
    EXPECT_EQ(reader.loadString(KeychainValueKey::token), QStringLiteral("cached"));

    storagetest::stopKeyringDaemon();

    EXPECT_EQ(m_store.loadString(KeychainValueKey::token), QStringLiteral("cached"));
    EXPECT_EQ(reader.loadString(KeychainValueKey::token), QStringLiteral("cached"));
}

// One starting state of keychain and settings, with the expected outcome. An absent keychainText
// or settingsEntry means that this place starts empty; settingsEntry is raw JSON, put into the
// file as it stands.
struct DefaultLockerCase {
    const char* name;
    std::optional<QString> keychainText;
    std::optional<QByteArray> settingsEntry;
    std::optional<QUrl> expected;
    // After the call: the keychain's text and whether the settings still hold the old value.
    std::optional<QString> keychainAfter;
    bool settingsKept;
};

class DefaultLockerURLTest : public KeychainStringStoreTest,
                             public ::testing::WithParamInterface<DefaultLockerCase> {};

TEST_P(DefaultLockerURLTest, ReadsTheKeychainThenMovesTheOlderSetting) {
    const DefaultLockerCase& row = GetParam();
    // The file is written before the store over it is made, since a store reads its file only at
    // the first use and would not notice a later change.
    if (row.settingsEntry) {
        storagetest::writeSettingsFile(m_folder.path(),
                                       R"({"default_locker_url": )" + *row.settingsEntry + "}");
    }
    const auto settings = storagetest::makeSettings(m_folder.path());
    KeychainStringStore store(m_keychain, settings, vexo::appLogger());
    if (row.keychainText) {
        store.saveString(KeychainValueKey::defaultLockerURL, *row.keychainText);
    }

    EXPECT_EQ(store.defaultLockerURL(), row.expected);
    EXPECT_EQ(store.loadString(KeychainValueKey::defaultLockerURL), row.keychainAfter);
    // Asked twice on purpose: the first line sees the running store's memory, the second a new
    // store that reads the file, so a removal that never reached the file is caught.
    EXPECT_EQ(settings->legacyDefaultLockerURL().has_value(), row.settingsKept);
    EXPECT_EQ(storagetest::makeSettings(m_folder.path())->legacyDefaultLockerURL().has_value(),
              row.settingsKept);
    // A second call reads what the first left.
    EXPECT_EQ(KeychainStringStore(m_keychain, settings, vexo::appLogger()).defaultLockerURL(),
              row.expected);
}

const QString kLockers = QStringLiteral("file:///home/ann/Lockers");

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultLockerURLTest,
    ::testing::Values(DefaultLockerCase{"KeychainTextThatIsNoURL", QStringLiteral("http://[::1"),
                                        R"({"type": "url", "value": "file:///home/ann/Lockers"})",
                                        std::nullopt, QStringLiteral("http://[::1"), true},
                      DefaultLockerCase{"KeychainURLWins", QStringLiteral("file:///srv/Other"),
                                        R"({"type": "url", "value": "file:///home/ann/Lockers"})",
                                        QUrl(QStringLiteral("file:///srv/Other")),
                                        QStringLiteral("file:///srv/Other"), true},
                      DefaultLockerCase{"SettingsURLMovesOnce", std::nullopt,
                                        R"({"type": "url", "value": "file:///home/ann/Lockers"})",
                                        QUrl(kLockers), kLockers, false},
                      DefaultLockerCase{"SettingsPathMovesAsFileURL", std::nullopt,
                                        R"({"type": "text", "value": "/home/ann/Lockers"})",
                                        QUrl(kLockers), kLockers, false},
                      DefaultLockerCase{"NeitherValue", std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cofferix
