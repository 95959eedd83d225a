/*
 * Tests the encrypted per-user entries from end to end: recent locker URLs, the Dropbox token and
 * the cloud file lists are written through their storage classes into m_settings and read back,
 * often by newly made objects. Each kind of value is a map from user id to encrypted bytes, and
 * UserEntryCipher is used directly to plant or inspect plain texts. Token and list saves pass
 * through the secret key gate and the main queue, so the queue is drained before their results are
 * checked. Recents depend on the signed-in user and are stored by the time encrypt returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "UserStoreFixture.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "storage/user/CloudEncryptedListStorageHelper.h"
#include "storage/user/EncryptedUserSettingsStorage.h"
#include "storage/user/UserEntryCipher.h"
#include "storage/user/UserRecentLockerUrlsListStorageHandler.h"
#include "storage/user/UserSettingsStorageFactory.h"
#include "userstore/testing/HeldSecretKeyGate.h"

namespace userstoretest {
namespace {

using cofferix::byteSpan;
using cofferix::CloudEncryptedListStorageHelper;
using cofferix::CloudFileModel;
using cofferix::EncryptedUserSettingsStorage;
using cofferix::PerUserMap;
using cofferix::UserEntryCipher;
using cofferix::UserRecentLockerUrlsListStorageHandler;
namespace keys = cofferix::defaultsKeys;

CXSecretBytes text(const std::string& value) {
    return CXSecretBytes::fromText(value);
}

std::string textOf(const std::optional<CXSecretBytes>& value) {
    // An absent value gets a visible marker, so a failed comparison tells it apart from an empty
    // token.
    return value ? std::string(value->text()) : std::string("<none>");
}

class UserEntriesTest : public UserStoreTest {
public:
    UserEntriesTest() : m_key(newIdentityKey()), m_otherKey(newIdentityKey()) {
        // Both lockers must exist on disk, because decrypting the recents leaves out URLs whose
        // target is missing.
        QDir(m_lockers.path()).mkpath(QStringLiteral("a.locker"));
        QDir(m_lockers.path()).mkpath(QStringLiteral("b.locker"));
    }

    QUrl lockerUrl(const QString& name) const {
        return QUrl::fromLocalFile(m_lockers.filePath(name));
    }
    // The handler is given no user id: it works for whoever is signed in, so a test switches users
    // with signIn between calls.
    UserRecentLockerUrlsListStorageHandler recents() {
        return UserRecentLockerUrlsListStorageHandler(m_settings, m_log.logger());
    }
    std::shared_ptr<EncryptedUserSettingsStorage> userSettings(
        const QString& userId, const CXSecretBytes& key,
        std::shared_ptr<HeldSecretKeyGate> gate = nullptr) {
        // Without a gate argument the storage gets one that already holds the key, so its saves
        // need no unlock.
        return EncryptedUserSettingsStorage::create(
            userId, key, gate ? gate : std::make_shared<HeldSecretKeyGate>(key), m_settings,
            m_log.logger());
    }
    std::shared_ptr<CloudEncryptedListStorageHelper> lists(
        const QString& userId, std::shared_ptr<HeldSecretKeyGate> gate) {
        // No key is passed here: a save takes its key from the gate, while decrypt is handed one
        // by the caller.
        return CloudEncryptedListStorageHelper::create(userId, std::move(gate), m_settings,
                                                       m_log.logger());
    }
    // Saves the token and waits for the write on the main queue.
    void saveToken(EncryptedUserSettingsStorage& storage, std::optional<CXSecretBytes> token) {
        // Callers may pass a temporary storage, since it lives until the whole call ends and so
        // through the drain below. A storage released before its waiting save runs would store
        // nothing.
        storage.setDropboxAccessToken(std::move(token));
        dispatch::testing::drainMainQueue();
    }

    const CXSecretBytes m_key;
    const CXSecretBytes m_otherKey;
    QTemporaryDir m_lockers;
};

// Recent lockers.

TEST_F(UserEntriesTest, TwoUsersKeepTheirRecentsApart) {
    signIn(1);
    recents().encrypt(m_key, {lockerUrl("a.locker")}, {});
    signIn(2);
    recents().encrypt(m_otherKey, {lockerUrl("b.locker")}, {});

    EXPECT_EQ(recents().decrypt(m_otherKey), QList<QUrl>{lockerUrl("b.locker")});
    signIn(1);
    EXPECT_EQ(recents().decrypt(m_key), QList<QUrl>{lockerUrl("a.locker")});
    // The map returns its keys in ascending order, so the expected list does not depend on who
    // saved first.
    EXPECT_EQ(m_settings->get(keys::recentLockers).keys(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(UserEntriesTest, AMissingLockerIsLeftOutOfTheResultOnly) {
    signIn(1);
    // The first folder was never created. The last URL ends in a slash and must come back with it,
    // not in a normalized form.
    const QList<QUrl> stored{lockerUrl("gone.locker"), lockerUrl("b.locker"),
                             QUrl(lockerUrl("a.locker").toString() + "/")};
    recents().encrypt(m_key, stored, {});

    EXPECT_EQ(recents().decrypt(m_key), (QList<QUrl>{stored[1], stored[2]}));
    // The entry still holds all three.
    const UserEntryCipher cipher(m_settings, keys::recentLockers);
    // Reading through the cipher bypasses the check for missing lockers and shows what was really
    // stored.
    const auto plain =
        cipher.read("1", cipher.entryKey(m_key), UserEntryCipher::MapReading::perUserMap);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->text()),
              nlohmann::json::array({stored[0].toString(QUrl::FullyEncoded).toStdString(),
                                     stored[1].toString(QUrl::FullyEncoded).toStdString(),
                                     stored[2].toString(QUrl::FullyEncoded).toStdString()})
                  .dump());
}

// One folder name whose URL form is easy to get wrong; the path is relative to the temporary
// locker folder.
struct RecentFolderCase {
    const char* name;
    const char* folder;
    friend void PrintTo(const RecentFolderCase& row, std::ostream* out) { *out << row.name; }
};

class RecentFoldersTest : public UserEntriesTest,
                          public ::testing::WithParamInterface<RecentFolderCase> {
protected:
    QUrl madeFolder() const {
        const QString relative = QString::fromUtf8(GetParam().folder);
        // The ASSERT macros return without a value, so a function with a result has to use EXPECT
        // here.
        EXPECT_TRUE(QDir(m_lockers.path()).mkpath(relative));
        return lockerUrl(relative);
    }
    void writePlain(const QByteArray& json) {
        const UserEntryCipher cipher(m_settings, keys::recentLockers);
        // A failed assertion leaves just this helper, which is why the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(cipher.write("1", cipher.entryKey(m_key), byteSpan(json)));
    }
};

TEST_P(RecentFoldersTest, TheWrittenListReadsBackInItsOrder) {
    signIn(1);
    // The order b, folder, a is unsorted, so a list sorted on the way would not pass.
    const QList<QUrl> written{lockerUrl("b.locker"), madeFolder(), lockerUrl("a.locker")};
    recents().encrypt(m_key, written, {});
    EXPECT_EQ(recents().decrypt(m_key), written);
    // The path is compared too: a name such as "100% #1 ?a=b&c [x].locker" must not lose the part
    // after # or ? to a URL fragment or query.
    EXPECT_EQ(recents().decrypt(m_key).at(1).toLocalFile(),
              m_lockers.filePath(QString::fromUtf8(GetParam().folder)));
    EXPECT_EQ(logged("Failed to"), 0u);
}

// Lists written by earlier versions hold the decoded texts.
TEST_P(RecentFoldersTest, ADecodedTextOfAnEarlierVersionReadsBack) {
    signIn(1);
    const QUrl folder = madeFolder();
    // toString() without options gives the readable form: "Photos 2026.locker" keeps its space,
    // where the fully encoded form has %20. Reading has to accept both.
    ASSERT_NO_FATAL_FAILURE(
        writePlain(QJsonDocument(QJsonArray{folder.toString()}).toJson(QJsonDocument::Compact)));
    EXPECT_EQ(recents().decrypt(m_key), QList<QUrl>{folder});
    EXPECT_EQ(logged("Failed to"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RecentFoldersTest,
    ::testing::Values(RecentFolderCase{"space", "Photos 2026.locker"},
                      RecentFolderCase{"numbered", "Intro 1.locker"},
                      RecentFolderCase{"unicode", "Fotos \u00e9t\u00e9 \u65e5\u8a18.locker"},
                      RecentFolderCase{"signs", "100% #1 ?a=b&c [x].locker"},
                      RecentFolderCase{"cloud",
                                       ".cloud/7/1b4e28ba-2fa1-11d2-883f-0016d3cca427/"
                                       "Personal.locker"},
                      RecentFolderCase{"local", "Documents/Taxes.locker"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserEntriesTest, AFileLockerExistsToo) {
    signIn(1);
    // A locker can be a plain file as well as a folder, so the existence check must not ask for a
    // directory.
    QFile file(m_lockers.filePath("file.locker"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    recents().encrypt(m_key, {lockerUrl("file.locker")}, {});
    EXPECT_EQ(recents().decrypt(m_key).size(), 1);
}

TEST_F(UserEntriesTest, AnEntryUnderAnotherKeyReadsEmptyWithoutALine) {
    signIn(1);
    recents().encrypt(m_key, {lockerUrl("a.locker")}, {});
    userSettings("1", m_key)->setDropboxAccessToken(text("token-1"));
    dispatch::testing::drainMainQueue();

    // A well-formed key that does not fit the entry counts as having nothing stored and is not
    // logged, unlike a key that cannot be converted.
    EXPECT_TRUE(recents().decrypt(m_otherKey).isEmpty());
    EXPECT_FALSE(userSettings("1", m_otherKey)->dropboxAccessToken());
    EXPECT_EQ(logged("Failed to"), 0u);
}

TEST_F(UserEntriesTest, EncryptWithoutASignedInUserWritesNothingAndCompletesOnce) {
    int completions = 0;
    recents().encrypt(m_key, {lockerUrl("a.locker")}, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    // Not even an empty map may be left behind when nobody is signed in, yet the completion has
    // still run.
    EXPECT_FALSE(m_settings->hasStoredValue(cofferix::StoredKey::recentLockers));
    EXPECT_TRUE(recents().decrypt(m_key).isEmpty());
}

TEST_F(UserEntriesTest, EncryptCompletesOnceOnEveryPath) {
    signIn(1);
    int completions = 0;
    recents().encrypt(m_key, {lockerUrl("a.locker")}, [&] { ++completions; });
    // This call fails on converting the key and the next on the relative URL. Each logs one line
    // and still completes, and the list from the first call stays as it was.
    recents().encrypt(text("short key"), {lockerUrl("a.locker")}, [&] { ++completions; });
    recents().encrypt(m_key, {QUrl(QStringLiteral("relative/path"))}, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(logged("Failed to save user recents: "), 2u);
    EXPECT_EQ(recents().decrypt(m_key), QList<QUrl>{lockerUrl("a.locker")});
}

TEST_F(UserEntriesTest, AKeyThatDoesNotConvertLogsItsLine) {
    signIn(1);
    // A key of the wrong form fails before any entry could be opened, so a line is logged even
    // though nothing is stored for the user.
    EXPECT_TRUE(recents().decrypt(text("short key")).isEmpty());
    EXPECT_EQ(logged("Failed to decrypt user recents: "), 1u);
    EXPECT_FALSE(userSettings("1", text("short key"))->dropboxAccessToken());
    EXPECT_EQ(logged("Failed to decrypt user dropbox token: "), 1u);
}

TEST_F(UserEntriesTest, APlainTextThatIsNoListOfUrlsLogs) {
    signIn(1);
    const UserEntryCipher cipher(m_settings, keys::recentLockers);
    // The key is right and the text is valid JSON, so decryption succeeds and it is the numbers in
    // place of URL strings that are refused.
    ASSERT_TRUE(cipher.write("1", cipher.entryKey(m_key), byteSpan(bytes("[1, 2]"))));
    EXPECT_TRUE(recents().decrypt(m_key).isEmpty());
    EXPECT_EQ(logged("Failed to decrypt user recents: "), 1u);
}

TEST_F(UserEntriesTest, AMapWithOneValueThatIsNotBytesReadsEmptyForEveryUser) {
    signIn(1);
    recents().encrypt(m_key, {lockerUrl("a.locker")}, {});
    saveToken(*userSettings("1", m_key), text("token-1"));
    for (const auto key : {cofferix::StoredKey::recentLockers, cofferix::StoredKey::dropboxToken}) {
        // Typing the key as a plain variant map gives access to the raw value, so an entry that is
        // not bytes can be put beside the valid one.
        m_settings->update(cofferix::DefaultsKey<QVariantMap>{key},
                           [](QVariantMap& map) { map.insert("9", QStringLiteral("text")); });
    }
    // For recents and the token, a single foreign value makes the whole map unreadable, including
    // this user's intact entry. The cloud lists behave differently.
    EXPECT_TRUE(recents().decrypt(m_key).isEmpty());
    EXPECT_FALSE(userSettings("1", m_key)->dropboxAccessToken());
    EXPECT_EQ(logged("Failed to"), 0u);
}

// The Dropbox token.

TEST_F(UserEntriesTest, TheTokenIsReadByTheNextStorageOfTheUser) {
    // Quotes, a backslash, a two-byte character and a newline must survive the JSON escaping
    // around the token.
    saveToken(*userSettings("1", m_key), text("tok\"en\\ \xc3\xa9 \n"));
    saveToken(*userSettings("2", m_otherKey), text("token-2"));
    EXPECT_EQ(textOf(userSettings("1", m_key)->dropboxAccessToken()), "tok\"en\\ \xc3\xa9 \n");
    EXPECT_EQ(textOf(userSettings("2", m_otherKey)->dropboxAccessToken()), "token-2");
}

TEST_F(UserEntriesTest, AStoredNullTokenLogsOnce) {
    auto storage = userSettings("1", m_key);
    saveToken(*storage, text("token-1"));
    // Saving no token does not remove the entry but overwrites it with a null. Reading it back
    // then gives no token and logs a line, because null is not a string.
    saveToken(*storage, std::nullopt);
    EXPECT_TRUE(m_settings->get(keys::dropboxToken).contains("1"));  // an encrypted null

    EXPECT_FALSE(userSettings("1", m_key)->dropboxAccessToken());
    EXPECT_EQ(logged("Failed to decrypt user dropbox token: "), 1u);
}

TEST_F(UserEntriesTest, ASaveWaitsForTheUnlock) {
    auto gate = std::make_shared<HeldSecretKeyGate>();
    auto storage = userSettings("1", m_key, gate);
    storage->setDropboxAccessToken(text("first"));
    storage->setDropboxAccessToken(text("second"));
    dispatch::testing::drainMainQueue();
    // Both saves wait at the gate. After the unlock they take effect in the order they were made,
    // so "second" is what remains.
    EXPECT_EQ(gate->waiting(), 2u);
    EXPECT_FALSE(m_settings->hasStoredValue(cofferix::StoredKey::dropboxToken));

    gate->unlock(m_key);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(textOf(userSettings("1", m_key)->dropboxAccessToken()), "second");
}

TEST_F(UserEntriesTest, AReleasedStorageStoresNothing) {
    auto gate = std::make_shared<HeldSecretKeyGate>();
    auto storage = userSettings("1", m_key, gate);
    storage->setDropboxAccessToken(text("token-1"));
    // The save still waiting at the gate must not keep the storage alive, nor write once the key
    // arrives.
    storage.reset();
    gate->unlock(m_key);
    dispatch::testing::drainMainQueue();
    EXPECT_FALSE(m_settings->hasStoredValue(cofferix::StoredKey::dropboxToken));
}

TEST_F(UserEntriesTest, TheFactoryUsesTheRegisteredGate) {
    cofferix::DependencySet set;
    cofferix::registerUserSettingsStorageFactory(set);
    const auto factory = set.resolve<cofferix::EncryptedUserSettingsStorageFactory>();
    ASSERT_TRUE(factory);
    // The factory resolves without a gate but then makes nothing. The same factory object works
    // after the gate is registered, so it looks the gate up on each call.
    EXPECT_FALSE(factory->makeUserSettings("1", m_key));
    set.store<cofferix::SecretKeyGate>(std::make_shared<HeldSecretKeyGate>(m_key));
    const auto made = factory->makeUserSettings("1", m_key);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->userId(), "1");
}

// The cloud file lists.

const std::vector<CloudFileModel> kOnloaded{{"n1", "Tax return 2024.pdf", true, 1700000000},
                                            {"n2", "b", std::nullopt, 2}};
// Together with the list above, this covers the optional flag being true, false and absent.
const std::vector<CloudFileModel> kOffloaded{{"n3", "c", false, 3}};

TEST_F(UserEntriesTest, ListsAreReadBackPerTypeAndUser) {
    auto gate = std::make_shared<HeldSecretKeyGate>(m_key);
    auto helper = lists("1", gate);
    helper->save(kOnloaded, CloudEncryptedListStorageHelper::onloadedList);
    dispatch::testing::drainMainQueue();
    // Saving one list must not create the other's key. The flag chooses the list: true reads and
    // writes the onloaded one, false the offloaded one.
    EXPECT_FALSE(m_settings->hasStoredValue(cofferix::StoredKey::offloadedList));
    helper->save(kOffloaded, CloudEncryptedListStorageHelper::offloadedList);
    dispatch::testing::drainMainQueue();

    EXPECT_EQ(helper->decrypt(true, m_key), kOnloaded);
    EXPECT_EQ(helper->decrypt(false, m_key), kOffloaded);
    EXPECT_TRUE(lists("2", gate)->decrypt(true, m_key).empty());
}

TEST_F(UserEntriesTest, ListsReadEmptyWithoutALineWhenNothingUsableIsStored) {
    auto gate = std::make_shared<HeldSecretKeyGate>(m_key);
    EXPECT_TRUE(lists("1", gate)->decrypt(true, m_key).empty());  // no map
    m_settings->set(keys::onloadedList, PerUserMap());
    EXPECT_TRUE(lists("1", gate)->decrypt(true, m_key).empty());  // an empty map
    auto second = lists("2", gate);
    second->save(kOnloaded, true);
    dispatch::testing::drainMainQueue();
    // This has to hold first, or the empty results below could come from a save that never
    // happened.
    ASSERT_EQ(second->decrypt(true, m_key), kOnloaded);
    EXPECT_TRUE(lists("1", gate)->decrypt(true, m_key).empty());       // another user's
    EXPECT_TRUE(lists("2", gate)->decrypt(true, m_otherKey).empty());  // another key
    EXPECT_EQ(logged("Failed to"), 0u);
}

TEST_F(UserEntriesTest, AListPlainTextThatIsNoListLogs) {
    const UserEntryCipher cipher(m_settings, keys::offloadedList);
    // This is a JSON list that decrypts properly, but its item cannot be read as a file model, so
    // the failure comes from parsing.
    ASSERT_TRUE(cipher.write("1", cipher.entryKey(m_key), byteSpan(bytes("[{\"id\":1}]"))));
    auto gate = std::make_shared<HeldSecretKeyGate>(m_key);
    EXPECT_TRUE(lists("1", gate)->decrypt(false, m_key).empty());
    EXPECT_EQ(logged("Failed to decrypt offload list, error: "), 1u);
    // An unconvertible key is logged with the same line, which brings the count to two.
    EXPECT_TRUE(lists("1", gate)->decrypt(false, text("short")).empty());
    EXPECT_EQ(logged("Failed to decrypt offload list, error: "), 2u);
}

TEST_F(UserEntriesTest, ListsKeepOnlyTheByteEntriesAndOtherUsers) {
    auto gate = std::make_shared<HeldSecretKeyGate>(m_key);
    auto second = lists("2", gate);
    second->save(kOffloaded, true);
    dispatch::testing::drainMainQueue();
    m_settings->update(cofferix::DefaultsKey<QVariantMap>{cofferix::StoredKey::onloadedList},
                       [](QVariantMap& map) { map.insert("9", 42); });
    // Read despite the value that is not bytes.
    EXPECT_EQ(lists("2", gate)->decrypt(true, m_key), kOffloaded);

    auto first = lists("1", gate);
    first->save(kOnloaded, true);
    dispatch::testing::drainMainQueue();
    // The save for user 1 writes back the byte entries alone: "9" with its number is dropped,
    // while user 2's entry is carried over.
    EXPECT_EQ(m_settings->get(cofferix::DefaultsKey<QVariantMap>{cofferix::StoredKey::onloadedList})
                  .keys(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(lists("2", gate)->decrypt(true, m_key), kOffloaded);
    EXPECT_EQ(lists("1", gate)->decrypt(true, m_key), kOnloaded);
}

TEST_F(UserEntriesTest, AListSaveWaitsForTheUnlockAndNotForAReleasedHelper) {
    auto gate = std::make_shared<HeldSecretKeyGate>();
    auto kept = lists("1", gate);
    auto released = lists("2", gate);
    kept->save(kOnloaded, true);
    released->save(kOnloaded, true);
    // Both helpers have a save waiting at the same gate, so after the unlock the missing key "2"
    // can be put down to this release.
    released.reset();
    dispatch::testing::drainMainQueue();
    EXPECT_FALSE(m_settings->hasStoredValue(cofferix::StoredKey::onloadedList));

    gate->unlock(m_key);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(m_settings->get(keys::onloadedList).keys(), QStringList{QStringLiteral("1")});
}

TEST_F(UserEntriesTest, ASaveWithAKeyThatDoesNotConvertLogs) {
    // The gate is open but hands out a key that cannot be converted, so the failure appears when
    // the save runs and not when the helper is made.
    auto gate = std::make_shared<HeldSecretKeyGate>(text("short"));
    auto helper = lists("1", gate);
    helper->save(kOnloaded, true);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(logged("Failed to save onload list, error: "), 1u);
    EXPECT_FALSE(m_settings->hasStoredValue(cofferix::StoredKey::onloadedList));
}

// The entry format and concurrent saves.

TEST_F(UserEntriesTest, AnEntryOpensWithTheCoresCipherUnderTheX25519Key) {
    signIn(1);
    recents().encrypt(m_key, {lockerUrl("a.locker")}, {});
    const QByteArray entry = m_settings->get(keys::recentLockers).value("1");
    const std::string plain =
        nlohmann::json::array({lockerUrl("a.locker").toString().toStdString()}).dump();
    // An entry is a 24-byte nonce, the cipher text, as long as the plain text, and a 16-byte tag:
    // 40 bytes of plain text would give 80.
    ASSERT_EQ(static_cast<std::size_t>(entry.size()), 24 + plain.size() + 16);

    // Entries are encrypted under the X25519 form of the identity key, not under the key itself,
    // so the conversion comes before decryption.
    const auto x25519 = CXIdentityCrypto::convertEd25519SecretKeyToX25519(m_key);
    ASSERT_TRUE(x25519.ok());
    const auto opened = CXIdentityCrypto::decryptXChaCha20(x25519.value(), byteSpan(entry));
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(std::string(opened.value().text()), plain);

    // A fresh nonce for every write.
    recents().encrypt(m_key, {lockerUrl("a.locker")}, {});
    // The first 24 bytes are the nonce. Equal ones for the same key and list would mean that it
    // was reused.
    EXPECT_NE(m_settings->get(keys::recentLockers).value("1").left(24), entry.left(24));
}

TEST_F(UserEntriesTest, SavesFromTwoThreadsIntoOneMapKeepBoth) {
    const UserEntryCipher cipher(m_settings, keys::recentLockers);
    const CXSecretBytes entryKey = cipher.entryKey(m_key);
    constexpr int kRounds = 50;
    std::atomic<int> failures = 0;
    // Each thread writes its own user's entry, but both entries share one map. If reading,
    // changing and storing the map were not one step, a thread could put back a copy without the
    // other's entry. Failures are counted here and checked after the joins.
    const auto saver = [&](const QString& userId) {
        for (int round = 0; round < kRounds; ++round) {
            const QByteArray plain = bytes("[\"" + std::to_string(round) + "\"]");
            failures += cipher.write(userId, entryKey, byteSpan(plain)) ? 0 : 1;
        }
    };
    std::thread first(saver, QStringLiteral("1"));
    std::thread second(saver, QStringLiteral("2"));
    first.join();
    second.join();
    EXPECT_EQ(failures, 0);

    // Reading through reopened settings checks what was actually stored, not a map cached in
    // memory.
    const auto reopened = reopenedSettings();
    const UserEntryCipher reread(reopened, keys::recentLockers);
    for (const QString& userId : {QStringLiteral("1"), QStringLiteral("2")}) {
        const auto plain = reread.read(userId, entryKey, UserEntryCipher::MapReading::perUserMap);
        ASSERT_TRUE(plain) << userId.toStdString();
        // The rounds run from 0 to 49, so the last write leaves ["49"] for each user.
        EXPECT_EQ(std::string(plain->text()), "[\"" + std::to_string(kRounds - 1) + "\"]");
    }
}

}  // namespace
}  // namespace userstoretest
