/*
 * Checks what the results store keeps in memory and what it writes to the settings. In memory it
 * has the full results of this run; the settings get one sealed entry per user, a JSON array with
 * the id, the success and perhaps a message for each locker. An update changes the lists at once,
 * but the write needs the gate's key and a run of the main queue. The tests therefore drain that
 * queue before they read the settings.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "StateHarness.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "storage/user/UserEntryCipher.h"

namespace statetest {
namespace {

using namespace cofferix;

// Logged when an entry opens but its text is not the expected list; the tests count this line.
constexpr char kDecryptLine[] = "Failed to decrypt sync metadata";

// The map as it is stored, from user id to sealed bytes, without opening any entry.
QVariantMap rawMap(const PersistentStorage& settings) {
    return settings.get(DefaultsKey<QVariantMap>{StoredKey::syncMetadata});
}

QJsonArray storedArray(const StateHarness& h, const QString& userId = QStringLiteral("1")) {
    const auto entry = h.openedEntry(userId);
    EXPECT_TRUE(entry);
    // An entry that does not open fails the expectation above and gives an empty array, so the
    // caller reaches its own size check without reading an absent value.
    return entry ? QJsonDocument::fromJson(*entry).array() : QJsonArray();
}

// Seals the plain text as the user's entry under the harness's key.
void sealEntry(StateHarness& h, const QByteArray& plain) {
    // Goes past the store, so that a test can place text which the store itself would not write.
    const UserEntryCipher entries(h.settings, defaultsKeys::syncMetadata);
    ASSERT_TRUE(entries.write(QStringLiteral("1"), entries.entryKey(h.key), byteSpan(plain)));
}

TEST(SyncResultsStore, ANotCompletedResultWithoutErrorIsStoredWithoutMessage) {
    StateHarness h;
    const auto store = h.makeStore();
    store->update({false, {}, {fileResult("a")}}, kLocker);
    store->update({false, CXCoreError::tokenNotFound(), {}}, kOther);
    dispatch::testing::drainMainQueue();
    const QJsonArray stored = storedArray(h);
    ASSERT_EQ(stored.size(), 2);
    // Compares the whole object: there is no message key at all, not even a null one, and nothing
    // of the file "a" is stored.
    EXPECT_EQ(stored[0].toObject(), (QJsonObject{{"lockerId", kLocker}, {"success", false}}));
    EXPECT_EQ(stored[1].toObject(),
              (QJsonObject{{"lockerId", kOther},
                           {"success", false},
                           {"errorMessage", CXCoreError::tokenNotFound().errorDescription()}}));
}

TEST(SyncResultsStore, AnIdInOtherLettersReplacesTheEntryAtTheEnd) {
    StateHarness h;
    const auto store = h.makeStore();
    store->update({false, {}, {}}, kLocker);
    store->update({true, {}, {}}, kOther);
    // The first entry goes and the new one is appended: from kLocker, kOther the list becomes
    // kOther, KLOCKER in capitals. The id is kept in the letters of the last report.
    store->update({true, {}, {fileResult("b")}}, kLocker.toUpper());
    ASSERT_EQ(store->lockersMetadataDefaults().size(), 2u);
    EXPECT_EQ(store->lockersMetadataDefaults()[1],
              (LockerSyncMetadataDefaults{kLocker.toUpper(), true, std::nullopt}));
    ASSERT_EQ(store->lockerSyncMetadataRam().size(), 2u);
    EXPECT_EQ(store->lockerSyncMetadataRam()[1].lockerId, kLocker.toUpper());
    EXPECT_EQ(store->lockerSyncMetadataRam()[1].metadata.files.size(), 1u);

    // Removal ignores the case of the letters as well, in both lists and in the stored entry.
    store->removeMetadata(kOther.toUpper());
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(store->lockersMetadataDefaults().size(), 1u);
    EXPECT_EQ(store->lockerSyncMetadataRam().size(), 1u);
    EXPECT_EQ(storedArray(h).size(), 1);
}

TEST(SyncResultsStore, SavingOneUserLeavesTheOthersBytes) {
    StateHarness h;
    const CXSecretBytes otherKey =
        std::move(CXIdentityCrypto::generateEd25519KeyPair()).value().secretKey;
    // Shares only the settings with the harness's own store; it has another user id and another
    // key, and the settings do not hold it.
    const auto other = h.makeStore(QStringLiteral("2"), &otherKey, false);
    other->update({true, {}, {}}, kLocker);
    dispatch::testing::drainMainQueue();
    const QVariant before = rawMap(*h.settings).value(QStringLiteral("2"));
    // Two absent values would compare equal below, so this first proves that there are bytes to
    // compare.
    ASSERT_EQ(before.userType(), QMetaType::QByteArray);

    // The returned pointer is dropped at once; the settings hold the store until its write has
    // run.
    h.makeStore()->update({false, {}, {}}, kLocker);
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(rawMap(*h.settings).value(QStringLiteral("2")), before);
    EXPECT_EQ(storedArray(h).size(), 1);
}

TEST(SyncResultsStore, ANewStoreOfTheUserReadsWhatTheFirstWrote) {
    StateHarness h;
    const auto first = h.makeStore();
    first->update({false, CXCoreError::clientNotInitialised(), {}}, kLocker);
    first->update({true, {}, {}}, kOther);
    dispatch::testing::drainMainQueue();
    const auto second = h.makeStore();
    // The second store has the lists from the settings alone, so equality covers ids, success,
    // messages and their order.
    EXPECT_EQ(second->lockersMetadataDefaults(), first->lockersMetadataDefaults());
    // The full results are this run's only.
    EXPECT_TRUE(second->lockerSyncMetadataRam().empty());
    EXPECT_EQ(h.log.count(kDecryptLine), 0u);
}

TEST(SyncResultsStore, ASaveAskedWhileLockedWritesTheListOfTheUnlock) {
    StateHarness h;
    h.gate->lock();
    const auto store = h.makeStore();
    store->update({true, {}, {}}, kLocker);
    dispatch::testing::drainMainQueue();
    // Draining the queue is not enough while the gate is locked, and nothing is written without
    // the key.
    EXPECT_FALSE(h.settings->hasStoredValue(StoredKey::syncMetadata));
    store->update({false, {}, {}}, kOther);
    // Each update asks the gate for the key by itself, so two requests are waiting.
    EXPECT_EQ(h.gate->waiting(), 2u);

    h.gate->unlock(h.key);
    dispatch::testing::drainMainQueue();
    // Both saves go to the one entry of the user, which ends up with both lockers in the order of
    // their updates.
    const QJsonArray stored = storedArray(h);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].toObject().value("lockerId").toString(), kOther);
}

TEST(SyncResultsStore, AStoreGoneBeforeTheKeyCameWritesNothing) {
    StateHarness h;
    h.gate->lock();
    // Nothing holds this store after the statement, so it is destroyed while its save still waits
    // for the key. The waiting request must not keep it alive.
    h.makeStore(QStringLiteral("1"), nullptr, false)->update({true, {}, {}}, kLocker);
    h.gate->unlock(h.key);
    dispatch::testing::drainMainQueue();
    EXPECT_FALSE(h.settings->hasStoredValue(StoredKey::syncMetadata));
}

TEST(SyncResultsStore, FailedFilesOfThePresentedLockersLastRun) {
    StateHarness h;
    const auto store = h.makeStore();
    const CXCoreSyncFileResult failing =
        fileResult("bad", executionError(CXCoreErrorType::cxSyncNoWritePermission));
    // Reported in capitals but presented in lower case below, so the lookup has to ignore the case
    // of the letters.
    store->update({true, {}, {fileResult("a"), fileResult("b")}}, kLocker.toUpper());
    store->update({false, {}, {fileResult("c"), failing}}, kOther);
    // No locker is presented yet, which gives no list; a presented locker without a result does
    // the same.
    EXPECT_FALSE(store->failedFileResults());
    h.presented = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_FALSE(store->failedFileResults());
    h.presented = kLocker;
    ASSERT_TRUE(store->failedFileResults());
    // A run whose files all went through gives an empty list, which differs from none.
    EXPECT_TRUE(store->failedFileResults()->empty());
    h.presented = kOther;
    // The file "c" has no error and is left out.
    EXPECT_EQ(store->failedFileResults(), std::vector<CXCoreSyncFileResult>{failing});
}

// One way to spoil the user's entry. The log line is expected where the entry opens but its text
// does not fit, and not where there are no bytes that open.
struct BadEntryRow {
    const char* name;
    std::function<void(StateHarness&)> spoil;
    bool logged;
};

TEST(SyncResultsStore, AnEntryThatDoesNotReadIsEmptyAndTheNextSaveRewritesIt) {
    // Lets a store write a proper entry first, then changes its sealed bytes. The queue must be
    // drained in between, as the change dereferences the entry.
    const auto spoilStored = [](const std::function<void(QByteArray&)>& change) {
        return [change](StateHarness& h) {
            h.makeStore()->update({true, {}, {}}, kOther);
            dispatch::testing::drainMainQueue();
            h.settings->updateUserEntry(defaultsKeys::syncMetadata, QStringLiteral("1"),
                                        [&](std::optional<QByteArray>& entry) { change(*entry); });
        };
    };
    const auto sealed = [](const char* plain) {
        return [plain](StateHarness& h) { sealEntry(h, QByteArray(plain)); };
    };
    const std::vector<BadEntryRow> rows{
        {"noDictionary",
         [](StateHarness& h) {
             h.settings->set(DefaultsKey<std::optional<QString>>{StoredKey::syncMetadata},
                             QStringLiteral("text"));
         },
         false},
        {"anEntryThatIsNoBytes",
         [](StateHarness& h) {
             h.settings->set(DefaultsKey<QVariantMap>{StoredKey::syncMetadata},
                             QVariantMap{{QStringLiteral("1"), 5}});
         },
         false},
        {"sealedUnderAnotherKey",
         [](StateHarness& h) {
             const CXSecretBytes otherKey =
                 std::move(CXIdentityCrypto::generateEd25519KeyPair()).value().secretKey;
             const UserEntryCipher entries(h.settings, defaultsKeys::syncMetadata);
             ASSERT_TRUE(entries.write(QStringLiteral("1"), entries.entryKey(otherKey),
                                       byteSpan(QByteArray("[]"))));
         },
         false},
        {"cut", spoilStored([](QByteArray& bytes) { bytes.chop(1); }), false},
        {"oneByteChanged", spoilStored([](QByteArray& bytes) { bytes[30] = char(bytes[30] ^ 1); }),
         false},
        {"noJson", sealed("not json"), true},
        {"noArray", sealed(R"({"lockerId":"a","success":true})"), true},
        {"anElementWithoutId", sealed(R"([{"lockerId":"a","success":true},{"success":true}])"),
         true},
        {"anElementWithoutSuccess", sealed(R"([{"lockerId":"a"}])"), true},
        {"aMessageThatIsNoText", sealed(R"([{"lockerId":"a","success":false,"errorMessage":3}])"),
         true},
        {"anElementThatIsNoObject", sealed(R"([1])"), true},
    };
    for (const BadEntryRow& row : rows) {
        SCOPED_TRACE(row.name);
        StateHarness h;
        row.spoil(h);
        // Counted before the store is made, so that only lines from its reading are compared.
        const std::size_t linesBefore = h.log.count(kDecryptLine);
        const auto store = h.makeStore();
        // One bad element discards the whole list: "anElementWithoutId" begins with a good
        // element, yet nothing of it is kept.
        EXPECT_TRUE(store->lockersMetadataDefaults().empty());
        EXPECT_EQ(h.log.count(kDecryptLine) - linesBefore, row.logged ? 1u : 0u);
        store->update({true, {}, {}}, kLocker);
        dispatch::testing::drainMainQueue();
        // The save replaces whatever stood there, even a value that was no map, and the entry
        // opens again with the new locker alone.
        const QJsonArray stored = storedArray(h);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].toObject().value("lockerId").toString(), kLocker);
    }
}

TEST(SyncResultsStore, AMessageKeyMissingReadsAsNoMessage) {
    StateHarness h;
    sealEntry(h, R"([{"lockerId":"a","success":false},{"lockerId":"b","success":true,)"
                 R"("errorMessage":"Went wrong"}])");
    const auto store = h.makeStore();
    // A message is kept as it was read, also beside a success.
    EXPECT_EQ(store->lockersMetadataDefaults(),
              (std::vector<LockerSyncMetadataDefaults>{{"a", false, std::nullopt},
                                                       {"b", true, QStringLiteral("Went wrong")}}));
}

}  // namespace
}  // namespace statetest
