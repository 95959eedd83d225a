/*
 * Drives a locker's sync runs by hand over a real settings store. A test makes the lists and then
 * a locker whose collaborators point back into the harness. The runner records each requested run
 * and hands back a stream that stays open until the test ends it, while results, tracked events
 * and state changes collect in the harness's vectors.
 */
#include "SyncHarness.h"

#include <QDir>

#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/Queue.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "storage/settings/SettingsFile.h"

namespace lockerstest {

using namespace cofferix;

// The lock covers only the count and is released before the key is posted. The completion runs on
// the given queue with its own copy of the key.
void CountingKeyGate::requestSecretKey(dispatch::Queue& queue, Completion completion) {
    {
        std::lock_guard lock(m_mutex);
        ++m_requests;
    }
    queue.async([key = m_key, completion = std::move(completion)] { completion(key); });
}

int CountingKeyGate::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// The run is listed at the call, but its observer is set only on subscription. A test must not end
// a run before then, as the optional would still be empty.
rx::Observable<CXCoreSyncResult> RecordingRunner::sync(
    const std::vector<CloudFileModel>& onloadedFiles,
    const std::vector<CloudFileModel>& offloadedFiles,
    const std::vector<CXCoreSyncFileResult>& filesToRevert, ProgressListener listener) {
    auto run = std::make_shared<RecordedRun>();
    run->onloaded = onloadedFiles;
    run->offloaded = offloadedFiles;
    run->filesToRevert = filesToRevert;
    run->listener = std::move(listener);
    runs.push_back(run);
    return rx::Observable<CXCoreSyncResult>::create([run](rx::Observer<CXCoreSyncResult> observer) {
        run->observer = observer;
        return rx::Disposable([run] { run->disposed = true; });
    });
}

void RecordingRunner::deliver(const CXCoreSyncResult& result) {
    runs.back()->observer->onNext(result);
    runs.back()->observer->onCompleted();
}

void RecordingRunner::fail(const std::exception_ptr& error) {
    runs.back()->observer->onError(error);
}

void RecordingRunner::endEmpty() {
    runs.back()->observer->onCompleted();
}

// Members are built in the header's order: folder and log before settings, which uses both, and
// key before gate, which takes a copy.
SyncHarness::SyncHarness()
    : settings(std::make_shared<PersistentStorage>(SettingsFile(folder.path(), log.logger()),
                                                   log.logger())),
      key(std::move(CXIdentityCrypto::generateEd25519KeyPair()).value().secretKey),
      gate(std::make_shared<CountingKeyGate>(key)),
      counter(std::make_shared<LockerFilesOperationsCounter>()) {}

std::shared_ptr<CloudFilesListHandler> SyncHarness::makeLists() {
    auto lists = std::make_shared<CloudFilesListHandler>(QStringLiteral("1"), key, gate, settings,
                                                         log.logger());
    settings->setCloudFilesListHandler(lists);
    return lists;
}

std::shared_ptr<CloudFilesListHandler> SyncHarness::reread() {
    dispatch::testing::drainMainQueue();
    return std::make_shared<CloudFilesListHandler>(QStringLiteral("1"), key, gate, settings,
                                                   log.logger());
}

// The lambdas read the harness's members when called, so a change to runner or listed after a
// locker is made still takes effect. The harness must outlive its lockers.
LockerCollaborators SyncHarness::withSync(LockerCollaborators base) {
    base.logger = &log.logger();
    base.syncState.makeReachabilityHandler = withoutNetworkWatch();
    base.operationsCounter = counter;
    base.cloudFiles = [this] { return settings->cloudFilesListHandler(); };
    base.syncResults = [this] { return results; };
    base.makeSyncRunner = [this](const Locker&) { return runner; };
    base.isListed = [this](const Locker&) { return listed; };
    base.track = [this](const TrackableEvent& event) { tracked.push_back(event); };
    return base;
}

std::shared_ptr<Locker> SyncHarness::makeLocker(const QString& uuid) {
    const QString path = folder.filePath(uuid + QStringLiteral(".locker"));
    QDir().mkpath(path);
    auto locker = Locker::create(QUrl::fromLocalFile(path), uuid, LockerType::cloud, withSync());
    recordEvents(*locker);
    return locker;
}

void SyncHarness::recordEvents(Locker& locker) {
    // Each change after the creation is a run's start or its end.
    LockerSyncStateHandler& handler = locker.syncStateHandler();
    // The earlier callback is copied in and called after the event is recorded. As makeLocker()
    // already does this, a second recordEvents() on its locker would record each change twice.
    handler.onSyncStateChanged = [this, &handler, told = handler.onSyncStateChanged] {
        events.push_back(handler.isSyncing() ? SyncStateEvent::syncStarted
                                             : SyncStateEvent::syncFinished);
        if (told) {
            told();
        }
    };
}

std::vector<QString> ids(const std::vector<CloudFileModel>& list) {
    std::vector<QString> result;
    for (const CloudFileModel& entry : list) {
        result.push_back(entry.id);
    }
    return result;
}

}  // namespace lockerstest
