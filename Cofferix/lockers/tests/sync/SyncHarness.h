#pragma once

#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "lockers/ports/LockerSyncRunning.h"
#include "lockers/runtime/Locker.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "lockers/testing/RuntimeHarness.h"
#include "rx/Observer.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/SecretKeyGate.h"

namespace lockerstest {

// The unlocked key's gate, counting every request: each is one store of a list.
class CountingKeyGate final : public cofferix::SecretKeyGate {
public:
    explicit CountingKeyGate(CXSecretBytes key) : m_key(std::move(key)) {}
    void requestSecretKey(dispatch::Queue& queue, Completion completion) override;
    int requests() const;

private:
    CXSecretBytes m_key;
    mutable std::mutex m_mutex;
    int m_requests = 0;
};

// One run the test ends: what it was handed and its observer.
struct RecordedRun {
    std::vector<cofferix::CloudFileModel> onloaded;
    std::vector<cofferix::CloudFileModel> offloaded;
    std::vector<cofferix::CXCoreSyncFileResult> filesToRevert;
    cofferix::LockerSyncRunning::ProgressListener listener;
    std::optional<rx::Observer<cofferix::CXCoreSyncResult>> observer;
    bool disposed = false;
};

class RecordingRunner final : public cofferix::LockerSyncRunning {
public:
    rx::Observable<cofferix::CXCoreSyncResult> sync(
        const std::vector<cofferix::CloudFileModel>& onloadedFiles,
        const std::vector<cofferix::CloudFileModel>& offloadedFiles,
        const std::vector<cofferix::CXCoreSyncFileResult>& filesToRevert,
        ProgressListener listener) override;

    // Ends the last run with the result, or with an error of the stream.
    void deliver(const cofferix::CXCoreSyncResult& result);
    void fail(const std::exception_ptr& error);
    // Ends the last run without a result.
    void endEmpty();

    std::vector<std::shared_ptr<RecordedRun>> runs;
};

class RecordingResults final : public cofferix::LockerSyncResultsStoring {
public:
    void update(const cofferix::CXCoreSyncResult& result, const QString& lockerId) override {
        updates.emplace_back(result, lockerId);
    }
    std::vector<std::pair<cofferix::CXCoreSyncResult, QString>> updates;
};

class CountingListener final : public cofferix::LockerStateListener {
public:
    void stateChanged(cofferix::Locker&) override {}
    void syncStateChanged(cofferix::Locker&, int progress) override {
        progresses.push_back(progress);
    }
    void fileListChanged() override { ++fileListChanges; }
    std::vector<int> progresses;
    int fileListChanges = 0;
};

// The real settings store over a folder of its own, the user's lists under a fresh key, and
// what a locker's sync runs use; lockers made here record their runs' starts and ends.
class SyncHarness {
public:
    SyncHarness();

    // The user's lists, made as the unlock makes them and held in the settings store.
    std::shared_ptr<cofferix::CloudFilesListHandler> makeLists();
    // The lists as a new handler reads them back from the store, once the stores have run.
    std::shared_ptr<cofferix::CloudFilesListHandler> reread();
    // `base` with this harness's sync collaborators.
    cofferix::LockerCollaborators withSync(cofferix::LockerCollaborators base = {});
    std::shared_ptr<cofferix::Locker> makeLocker(const QString& uuid);
    void recordEvents(cofferix::Locker& locker);

    QTemporaryDir folder;
    apitest::LogCapture log;
    std::shared_ptr<cofferix::PersistentStorage> settings;
    CXSecretBytes key;
    std::shared_ptr<CountingKeyGate> gate;
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    std::shared_ptr<RecordingResults> results = std::make_shared<RecordingResults>();
    std::shared_ptr<cofferix::LockerFilesOperationsCounter> counter;
    std::vector<cofferix::TrackableEvent> tracked;
    int completions = 0;
    std::vector<bool> outcomes;
    bool listed = true;
    // The locker's sync state changes told as its runs' starts and ends.
    std::vector<cofferix::SyncStateEvent> events;
};

// The ids of a list, in order.
std::vector<QString> ids(const std::vector<cofferix::CloudFileModel>& list);

}  // namespace lockerstest
