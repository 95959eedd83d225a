/*
 * Checks which state follows from a locker's last result, its version and its stored file records.
 * Files without write permission come first, then other failing files, then the tree error on v1
 * or v2, then a run that did not complete; only after these do the file records decide. A result
 * read back from the settings has lost its files and its error, so only its success counts. Each
 * test fills a fresh harness and then asks a new handler.
 */
#include <gtest/gtest.h>

#include "StateHarness.h"
#include "cxinterface/CXErrorInfo.h"
#include "dispatch/testing/MainLoop.h"

namespace statetest {
namespace {

using namespace cofferix;
using Case = SyncState::Case;

// Where the locker's last result is when the state is resolved.
enum class Kept { inMemory, onlyStored, none };

// The expected state may be written as a bare case, which converts to a state with an empty file
// list. A row without a version stands for a locker whose version is not known yet.
struct ResolutionRow {
    const char* name;
    Kept kept;
    CXCoreSyncResult result;
    std::optional<ConfigVersion> version;
    SyncState expected;
};

const CXCoreSyncFileResult kOk = fileResult("ok");
const CXCoreSyncFileResult kReadOnly =
    fileResult("ro", executionError(CXCoreErrorType::cxSyncNoWritePermission));
const CXCoreSyncFileResult kFailing =
    fileResult("bad", executionError(CXCoreErrorType::cxSyncUnsupportedFileType));
// An optional already, so that it can be passed as the error of a whole run; the errors above
// belong to single files.
const std::optional<CXCoreError> kTreeNotInitialized =
    executionError(CXCoreErrorType::cxCoreTreeItemNotInitialized);

CXCoreSyncResult result(bool completed, std::optional<CXCoreError> error,
                        std::vector<CXCoreSyncFileResult> files) {
    return {completed, std::move(error), std::move(files)};
}

TEST(SyncStateResolution, FromTheLastResultAndTheVersion) {
    // A code the core's table does not list reads as the catch-all type.
    const CXCoreSyncFileResult unlisted =
        fileResult("odd", CXCoreError::fromErrorInfo(CXErrorInfo(987654, "new in the core")));
    // Secures the premise of the row "failingFilesInOrder": a file with an unlisted code still
    // counts as failing and is kept in the list.
    ASSERT_EQ(unlisted.error->info()->type, CXCoreErrorType::unknown);
    // Most rows pit two causes against each other. In the first read-only row the files are
    // failing, fine, read-only, and the state carries the read-only one alone although another
    // failure precedes it.
    const std::vector<ResolutionRow> rows{
        {"allFilesOkButNotCompleted", Kept::inMemory, result(false, {}, {kOk}), ConfigVersion::v3,
         SyncState::failed()},
        {"noFilesNotCompleted", Kept::inMemory, result(false, {}, {}), std::nullopt,
         SyncState::failed()},
        {"completedIsTheRecords", Kept::inMemory, result(true, {}, {kOk}), ConfigVersion::v3,
         Case::synced},
        {"readOnlyBesideAnotherErrorKeepsOnlyTheReadOnlyFile", Kept::inMemory,
         result(false, {}, {kFailing, kOk, kReadOnly}), ConfigVersion::v3,
         SyncState::readOnlyMode({kReadOnly})},
        {"failingFilesInOrder", Kept::inMemory, result(false, {}, {kFailing, kOk, unlisted}),
         ConfigVersion::v3, SyncState::failed({kFailing, unlisted})},
        {"failingFilesWinOverTheTreeError", Kept::inMemory,
         result(false, kTreeNotInitialized, {kFailing}), ConfigVersion::v2,
         SyncState::failed({kFailing})},
        {"readOnlyWinsOverTheTreeError", Kept::inMemory,
         result(false, kTreeNotInitialized, {kReadOnly}), ConfigVersion::v1,
         SyncState::readOnlyMode({kReadOnly})},
        {"treeErrorOnV2IsUnsupported", Kept::inMemory, result(false, kTreeNotInitialized, {kOk}),
         ConfigVersion::v2, Case::unsupportedVersion},
        {"treeErrorOnV1IsUnsupported", Kept::inMemory, result(true, kTreeNotInitialized, {}),
         ConfigVersion::v1, Case::unsupportedVersion},
        {"treeErrorOnV3IsNot", Kept::inMemory, result(false, kTreeNotInitialized, {kOk}),
         ConfigVersion::v3, SyncState::failed()},
        {"treeErrorOfUnknownVersionIsNot", Kept::inMemory,
         result(false, kTreeNotInitialized, {kOk}), std::nullopt, SyncState::failed()},
        {"anotherErrorOnV2IsNot", Kept::inMemory, result(false, CXCoreError::tokenNotFound(), {}),
         ConfigVersion::v2, SyncState::failed()},
        {"storedFailureHasNoFiles", Kept::onlyStored, result(false, {}, {kFailing}),
         ConfigVersion::v3, SyncState::failed()},
        {"storedTreeErrorIsOnlyAFailure", Kept::onlyStored, result(false, kTreeNotInitialized, {}),
         ConfigVersion::v2, SyncState::failed()},
        {"storedSuccessIsTheRecords", Kept::onlyStored, result(true, {}, {kFailing}),
         ConfigVersion::v3, Case::synced},
        {"nothingKept", Kept::none, result(false, {}, {}), ConfigVersion::v2, Case::synced},
    };
    for (const ResolutionRow& row : rows) {
        SCOPED_TRACE(row.name);
        StateHarness h;
        if (row.kept != Kept::none) {
            // The store keeps the id as the locker reported it; the handler's is lower case.
            h.makeStore()->update(row.result, kLocker.toUpper());
        }
        if (row.kept == Kept::onlyStored) {
            // The write has to be in the settings before the next store is made, as that one reads
            // the entry.
            dispatch::testing::drainMainQueue();
            // Takes the first store's place in the settings. It knows only the stored entries, so
            // a failing file or the tree error of the run is gone and just the success remains.
            h.makeStore();
        }
        const auto handler = h.makeHandler();
        EXPECT_EQ(handler->resolvedState(row.version), row.expected);
        // An event needs a version, so rows without one are checked by the direct call alone.
        if (row.version) {
            // Goes the way of a real run's end, which must lead to the same state as the direct
            // call.
            handler->updateSyncState(SyncStateEvent::syncFinished, LockerType::cloud, *row.version);
            EXPECT_EQ(handler->state(), row.expected);
        }
    }
}

TEST(SyncStateResolution, AnotherLockersResultDoesNotCount) {
    StateHarness h;
    // A failure that would show if the handler took any result; for its own locker there is none,
    // so the state is synced.
    h.makeStore()->update(result(false, {}, {kFailing}), kOther);
    EXPECT_EQ(h.makeHandler()->resolvedState(ConfigVersion::v3), Case::synced);
}

// An empty list means a database without records, which is a different case from having no
// database.
struct RecordsRow {
    const char* name;
    std::optional<std::vector<QString>> states;  // none: no file database
    Case expected;
};

TEST(SyncStateResolution, FromTheStoredFileRecords) {
    // Onloaded beside offloaded gives mixed, and so does a single record that is itself mixed.
    // Other texts count for neither side: "error" with "offloaded" is offloaded, while "onloaded"
    // with "syncing" is synced.
    const std::vector<RecordsRow> rows{
        {"offloadedWithOnloadedIsMixed", std::vector<QString>{"onloaded", "offloaded"},
         Case::mixed},
        {"onlyOffloaded", std::vector<QString>{"offloaded", "offloaded"}, Case::offloaded},
        {"onloadedWithSyncingIsSynced", std::vector<QString>{"onloaded", "syncing"}, Case::synced},
        {"aMixedRecord", std::vector<QString>{"onloaded", "mixed"}, Case::mixed},
        {"otherTextsMarkNothing", std::vector<QString>{"error", "", "syncing"}, Case::synced},
        {"offloadedBesideOtherTexts", std::vector<QString>{"error", "offloaded"}, Case::offloaded},
        {"noRecords", std::vector<QString>{}, Case::synced},
        {"noStore", std::nullopt, Case::synced},
    };
    for (const RecordsRow& row : rows) {
        SCOPED_TRACE(row.name);
        StateHarness h;
        if (row.states) {
            // Puts the database under the lower-case id, where the handler made below with the id
            // in capitals has to find it.
            h.storeRecords(kLocker, *row.states);
        }
        // A completed last run: the records decide, the locker's id in upper case or not.
        h.makeStore()->update(result(true, {}, {}), kLocker);
        EXPECT_EQ(h.makeHandler(kLocker.toUpper())->resolvedState(ConfigVersion::v3), row.expected);
        // Without any store or result the records decide all the same.
        h.settings->setSyncMetadataStorage(nullptr);
        // Asks for the records' state directly, so no last result has a part in it.
        EXPECT_EQ(h.makeHandler()->fileRecordsState(), row.expected);
    }
}

}  // namespace
}  // namespace statetest
