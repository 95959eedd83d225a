/*
 * Runs LocallyStoredLockersRetrieverService on lockers placed on disk, settings in a temporary
 * folder, folder items in memory and real decryption. The disk supplies a locker's id and name;
 * the cached item with the same id supplies its configuration version. The tests go through the
 * direct, the queued and the observable form of the retrieval. The signed-in user exists only as
 * two settings, so signOut() changes what the next retrieval sees without a new service.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>
#include <future>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "DiskFixture.h"
#include "api/testing/RecordingDoubles.h"
#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/SerialQueue.h"
#include "identity/items/IdentityItemFactory.h"
#include "items/ItemDecryptionHandler.h"
#include "lockers/testing/RuntimeHarness.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
namespace {

using disktest::guidConfig;
using Service = LocallyStoredLockersRetrieverService;
using ReconcilerError = Service::CloudLockersListReconcilerError;

constexpr char kGuid[] = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

QByteArray bytesOf(const nlohmann::json& value) {
    return QByteArray::fromStdString(value.dump());
}

// The signed-in user 42 with an identity of its own, its cloud folder on disk, the folder items
// cache in memory and the real decryption of the items.
class LocallyStoredLockers : public ::testing::Test {
protected:
    // The order matters: signIn() stores the public key of m_pair, so the pair has to be generated
    // first.
    LocallyStoredLockers() {
        auto made = CXIdentityCrypto::generateEd25519KeyPair();
        EXPECT_TRUE(made.ok());
        m_pair = std::move(made).value();
        signIn();
        // The service shares m_settings and m_items with the test, so later changes to them reach
        // it. The decrypting lambda holds a bare pointer to the fixture, which therefore must
        // outlive the service.
        m_service = Service::create(
            {m_settings, m_items,
             std::make_shared<CurrentLockersListInCloudDirProvider>(m_home.provider),
             [this](const api::LockerItem& item, const CXSecretBytes& key) {
                 return m_decryption.decryptItem(item, key);
             }});
    }

    // The user and the identity are stored together. The id 42 names the cloud folder "42", and
    // the stored key carries kKeyId and the public half of m_pair, matching the items that
    // folderItem() seals.
    void signIn() {
        m_settings->set(defaultsKeys::currentUserData,
                        bytesOf({{"id", 42},
                                 {"email", "user42@example.com"},
                                 {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                                 {"created_at", "2024-01-02T03:04:05+0000"},
                                 {"updated_at", "2024-01-02T03:04:05+0000"},
                                 {"verified", true},
                                 {"uuid", "7d1c2f4e-0000-4000-8000-000000000042"}}));
        m_settings->set(defaultsKeys::currentUserIdentityData,
                        bytesOf({{"identity_id", "7d1c2f4e-0000-4000-8000-000000000042"},
                                 {"keys",
                                  {{{"identity_key_id", kKeyId},
                                    {"public_key", CryptoToolbox().encodeBase64(m_pair.publicKey)},
                                    {"dek_info", "XChaCha20-Poly1305-IETF"},
                                    {"version", "1.2.0"}}}}}));
    }
    // Removes both settings, so that neither the user nor the identity is left behind.
    void signOut() {
        m_settings->set(defaultsKeys::currentUserData, std::nullopt);
        m_settings->set(defaultsKeys::currentUserIdentityData, std::nullopt);
    }

    // The locker's vault item, made as the program makes it, sealed with the user's identity.
    api::LockerItem folderItem(const std::string& id, std::optional<ConfigVersion> version,
                               const CXKeyPair& sealedWith) {
        FolderItemValue value;
        // The item's name differs from the locker folders' names used in the tests, so a name
        // taken from the item instead of the disk would show.
        value.name = "Photos";
        value.id = id;
        value.keys = {CXSecretBytes::fromText("ZW5j"), CXSecretBytes::fromText("c2ln"),
                      CXSecretBytes::fromText("dm9s")};
        value.configVersion = version;
        value.cryptoVersion = 1;
        // kKeyId is used whichever pair seals the item. An item sealed with another pair thus
        // claims the user's key but does not open with it.
        return IdentityItemFactory::standard().createItem(
            value, "folder", id, kKeyId, sealedWith.publicKey, sealedWith.secretKey);
    }

    // The direct form, on the test's own thread and with the secret key that belongs to the stored
    // public key.
    Service::Result retrieve() { return m_service->storedLockers(m_pair.secretKey); }

    static constexpr char kKeyId[] = "5b0e6f1a-0000-4000-8000-0000000000aa";
    disktest::DiskHome m_home;
    apitest::LogCapture m_log;
    QTemporaryDir m_settingsFolder;
    // Declared after m_settingsFolder and m_log, which its initialiser uses; members are
    // initialised in order of declaration.
    std::shared_ptr<PersistentStorage> m_settings = std::make_shared<PersistentStorage>(
        SettingsFile(m_settingsFolder.path(), m_log.logger()), m_log.logger());
    std::shared_ptr<lockerstest::MemoryFolderItems> m_items =
        std::make_shared<lockerstest::MemoryFolderItems>();
    // Built from *m_settings and *m_items, so both have to be declared above it.
    ItemDecryptionHandler m_decryption{*m_settings, *m_items, m_log.logger()};
    CXKeyPair m_pair;
    // Declared last and so destroyed first, before the decryption and the key pair that its lambda
    // reaches through the fixture.
    std::shared_ptr<Service> m_service;
};

struct VersionRow {
    const char* name;
    // The cached item: none for an empty cache.
    std::optional<std::string> itemId;
    // Counts only when itemId is set; without a cached item it is not used.
    std::optional<ConfigVersion> itemVersion;
    // The item is sealed to another identity.
    bool foreignItem;
    // The version expected in the result. None means that the locker is listed without a version,
    // not that it is left out.
    std::optional<std::string> version;
};

void PrintTo(const VersionRow& row, std::ostream* out) {
    *out << row.name;
}

// LocallyStoredLockers already derives from ::testing::Test, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class StoredVersions : public LocallyStoredLockers,
                       public ::testing::WithParamInterface<VersionRow> {};

TEST_P(StoredVersions, FollowTheCachedItem) {
    const VersionRow& row = GetParam();
    // The GUID goes to the disk in upper case and is expected as kGuid, in lower case.
    m_home.placeLocker("42/container/Holiday Photos.locker", guidConfig(QString(kGuid).toUpper()));
    if (row.itemId) {
        // A second identity is generated for each row with an item, but seals it only where
        // foreignItem is set.
        auto other = CXIdentityCrypto::generateEd25519KeyPair();
        ASSERT_TRUE(other.ok());
        m_items->m_items.push_back(
            folderItem(*row.itemId, row.itemVersion, row.foreignItem ? other.value() : m_pair));
    }
    // Kept in a local variable because get_if returns a pointer into it.
    const auto result = retrieve();
    const auto* lockers = std::get_if<std::vector<CloudLocker>>(&result);
    ASSERT_NE(lockers, nullptr);
    EXPECT_EQ(*lockers,
              (std::vector<CloudLocker>{{kGuid, "Holiday Photos", row.version, std::nullopt}}));
    // Holds for the item that does not open as well: the failed decryption shows only as a missing
    // version and is not logged.
    EXPECT_EQ(m_log.lines().size(), 0u);
}

// Without a matching item the version is "3.0.0", whether the cache is empty or holds another
// locker's item. A matching item decides alone: v2 gives "2.0.0", while one without a version, or
// one that does not open, gives none and does not fall back to "3.0.0". Ids match regardless of
// case, so the upper-case item gives "1.0.0".
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredVersions,
    ::testing::Values(VersionRow{"EmptyCache", std::nullopt, std::nullopt, false, "3.0.0"},
                      VersionRow{"NoMatchingItem", "0e3b2c4d-0000-4000-8000-00000000000a",
                                 ConfigVersion::v1, false, "3.0.0"},
                      VersionRow{"MatchingItem", kGuid, ConfigVersion::v2, false, "2.0.0"},
                      VersionRow{"ItemIdInAnotherCase", "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
                                 ConfigVersion::v1, false, "1.0.0"},
                      VersionRow{"ItemWithoutVersion", kGuid, std::nullopt, false, std::nullopt},
                      VersionRow{"ItemThatDoesNotOpen", kGuid, ConfigVersion::v2, true,
                                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocallyStoredLockers, NoSignedInUserIsRetrieveUserFailed) {
    signOut();
    const auto result = retrieve();
    ASSERT_TRUE(std::holds_alternative<ReconcilerError>(result));
    // The number in the description is the position of the case: retrieveUserFailed is the second,
    // hence "error 1", and retrievePublicKeyFailed is "error 0".
    EXPECT_EQ(std::get<ReconcilerError>(result).kind(), ReconcilerError::Case::retrieveUserFailed);
    EXPECT_STREQ(std::get<ReconcilerError>(result).what(),
                 "The operation could not be completed (CloudLockersListReconcilerError error 1)");
    EXPECT_EQ(ReconcilerError(ReconcilerError::Case::retrievePublicKeyFailed).what(),
              std::string("The operation could not be completed "
                          "(CloudLockersListReconcilerError error 0)"));
    // Three errors go in and two remain, because the one from the service equals the second in
    // both hash and comparison.
    const std::unordered_set<ReconcilerError> cases{
        ReconcilerError(ReconcilerError::Case::retrievePublicKeyFailed),
        ReconcilerError(ReconcilerError::Case::retrieveUserFailed),
        std::get<ReconcilerError>(result)};
    EXPECT_EQ(cases.size(), 2u);
    // Nothing was made for a user.
    EXPECT_FALSE(QFileInfo::exists(m_home.cloudPath("42")));
}

TEST_F(LocallyStoredLockers, TheQueuedFormCompletesOnceOnTheQueue) {
    // The b container is placed first, but the result is expected with a before b.
    m_home.placeLocker("42/b/Second.locker", guidConfig("0e3b2c4d-0000-4000-8000-00000000000b"));
    m_home.placeLocker("42/a/First.locker", guidConfig("0e3b2c4d-0000-4000-8000-00000000000a"));
    dispatch::SerialQueue queue("com.cofferix.tests.reconcile");
    std::promise<std::pair<Service::Result, std::string>> done;
    auto calls = std::make_shared<int>(0);
    m_service->retrieveLockers(m_pair.secretKey, queue, [&, calls](const Service::Result& result) {
        // Only the first call may fulfil the promise, as a second set_value would throw on the
        // queue. Any further call still raises the count, which is checked below.
        if (++*calls == 1) {
            done.set_value({result, dispatch::currentQueueLabel()});
        }
    });
    const auto [result, label] = done.get_future().get();
    // The queue is serial, so this empty block runs after the work queued before it, and a second
    // completion from that work would already be counted.
    queue.sync([] {});
    EXPECT_EQ(*calls, 1);
    // The label was read inside the completion and shows that it ran on the given queue.
    EXPECT_EQ(label, "com.cofferix.tests.reconcile");
    const auto* lockers = std::get_if<std::vector<CloudLocker>>(&result);
    ASSERT_NE(lockers, nullptr);
    EXPECT_EQ(*lockers, (std::vector<CloudLocker>{
                            {"0e3b2c4d-0000-4000-8000-00000000000a", "First", "3.0.0", {}},
                            {"0e3b2c4d-0000-4000-8000-00000000000b", "Second", "3.0.0", {}}}));

    signOut();
    std::promise<Service::Result> failed;
    m_service->retrieveLockers(m_pair.secretKey, queue,
                               [&](const Service::Result& result) { failed.set_value(result); });
    // get() waits for the completion, so `failed`, which the callback holds by reference, is still
    // alive when it is set.
    EXPECT_TRUE(std::holds_alternative<ReconcilerError>(failed.get_future().get()));
}

TEST_F(LocallyStoredLockers, TheObservableEmitsOnceAndCompletesOnTheSubscribingThread) {
    m_home.placeLocker("42/a/First.locker", guidConfig(kGuid));
    std::vector<std::vector<CloudLocker>> values;
    std::vector<std::string> threads;
    bool completed = false;
    std::optional<rx::Error> failure;
    // Subscribing, not this call, starts the work.
    const auto stream = m_service->retrieveLockers(m_pair.secretKey);
    stream.subscribe(
        [&](const std::vector<CloudLocker>& lockers) {
            values.push_back(lockers);
            threads.push_back(dispatch::currentQueueLabel());
        },
        [&](rx::Error error) { failure = error; }, [&] { completed = true; });
    // Checked directly after subscribe() with no waiting, which holds only if the work has
    // finished before subscribe() returns.
    EXPECT_TRUE(completed);
    EXPECT_FALSE(failure);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], (std::vector<CloudLocker>{{kGuid, "First", "3.0.0", {}}}));
    // One entry, equal to the label of the test's own thread: the value was not delivered on
    // another queue.
    EXPECT_EQ(threads, std::vector<std::string>{dispatch::currentQueueLabel()});

    signOut();
    bool ended = false;
    m_service->retrieveLockers(m_pair.secretKey).subscribe({}, [&](rx::Error error) {
        try {
            // The error arrives as an exception pointer, so rethrowing it is the way to learn its
            // type. Another type is swallowed and leaves `ended` false, so the expectation below
            // fails instead of an exception passing through the stream.
            std::rethrow_exception(error);
        } catch (const ReconcilerError& reconcile) {
            ended = reconcile.kind() == ReconcilerError::Case::retrieveUserFailed;
        } catch (...) {
        }
    });
    EXPECT_TRUE(ended);
}

TEST_F(LocallyStoredLockers, AServiceReleasedBeforeItsWorkRunsCallsNoCompletion) {
    dispatch::SerialQueue queue("com.cofferix.tests.released");
    std::promise<void> gate;
    // A shared_future can be copied into the block, so the block does not depend on a local
    // variable.
    std::shared_future<void> opened = gate.get_future().share();
    // The queue waits until the service is gone.
    queue.async([opened] { opened.wait(); });
    auto calls = std::make_shared<int>(0);
    // Queued behind the waiting block, so this work cannot start before the gate opens.
    m_service->retrieveLockers(m_pair.secretKey, queue,
                               [calls](const Service::Result&) { ++*calls; });
    // The stream is made while the service exists and subscribed to only after it is gone.
    const auto stream = m_service->retrieveLockers(m_pair.secretKey);
    // Drops the fixture's reference while the work is still waiting. Were the queued work or the
    // stream to hold the service strongly, it would live on and the checks below would fail.
    m_service.reset();
    gate.set_value();
    // Waits until the queued work has had its turn, so a count of 0 means that it ran past without
    // a completion, not that it is still to come.
    queue.sync([] {});
    EXPECT_EQ(*calls, 0);
    bool anything = false;
    stream.subscribe([&](const auto&) { anything = true; }, [&](rx::Error) { anything = true; },
                     [&] { anything = true; });
    // With the service gone the stream stays silent: no value, no error and no completion, so a
    // subscriber must not wait for an end.
    EXPECT_FALSE(anything);
}

}  // namespace
}  // namespace cofferix
