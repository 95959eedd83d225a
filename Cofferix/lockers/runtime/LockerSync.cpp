/*
 * Runs a locker's sync and spreads its outcome. sync waits while file operations are under way,
 * then startSync copies the pending onload and offload requests and hands them to the runner.
 * Progress and results come back on the main thread, where notifyFileListChanged updates the
 * request lists, the result store, the sync state and the listeners. A shared `ended` flag lets
 * just one of result, failure and cancellation close a run.
 */
#include <algorithm>
#include <utility>

#include "VexoLogger/Logger.h"
#include "common/ErrorText.h"
#include "dispatch/MainQueue.h"
#include "lockers/records/LockerFilesOperationsCounter.h"
#include "lockers/runtime/Locker.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "rx/Scheduler.h"

namespace cofferix {
namespace {

// The current list without the handed entries (whole values), in the current order.
std::vector<CloudFileModel> withoutHanded(const std::vector<CloudFileModel>& current,
                                          const std::vector<CloudFileModel>& handed) {
    // With a, b, c in the list and b handed, a and c are kept. An entry altered since it was
    // handed no longer equals its copy and stays for a later run.
    std::vector<CloudFileModel> kept;
    for (const CloudFileModel& entry : current) {
        if (std::find(handed.begin(), handed.end(), entry) == handed.end()) {
            kept.push_back(entry);
        }
    }
    return kept;
}

}  // namespace

void Locker::logDebug(const std::string& line) const {
    if (m_collaborators.logger) {
        m_collaborators.logger->debug(line);
    }
}

// Made on first use and then kept. Without a factory the result is null, and the next call tries
// again.
const std::shared_ptr<LockerSyncRunning>& Locker::syncRunner() {
    if (!m_syncRunner && m_collaborators.makeSyncRunner) {
        m_syncRunner = m_collaborators.makeSyncRunner(*this);
    }
    return m_syncRunner;
}

// While the locker has operations the call puts itself off by busySyncRetryDelay, as often as
// needed and with the same files to revert. If the operations end after two and a half delays, the
// third retry starts the run.
void Locker::sync(const std::vector<CXCoreSyncFileResult>& filesToRevert,
                  std::function<void(bool)> completion) {
    const auto& counter = m_collaborators.operationsCounter;
    if (counter && counter->hasOperations(m_uuid)) {
        // Held weakly: a locker that has left the list is not synced any more.
        dispatch::main().asyncAfter(
            m_collaborators.busySyncRetryDelay,
            [weak = weak_from_this(), filesToRevert, completion = std::move(completion)] {
                const auto self = weak.lock();
                // Without an isListed callback the locker counts as listed. A locker that is gone
                // or no longer listed answers the completion with false.
                if (!self ||
                    (self->m_collaborators.isListed && !self->m_collaborators.isListed(*self))) {
                    if (completion) {
                        completion(false);
                    }
                    return;
                }
                self->sync(filesToRevert, completion);
            });
        return;
    }
    startSync(filesToRevert, std::move(completion));
}

void Locker::startSync(const std::vector<CXCoreSyncFileResult>& filesToRevert,
                       std::function<void(bool)> completion) {
    const std::shared_ptr<LockerSyncRunning> runner = syncRunner();
    // Checked before anything is marked: otherwise the entries and the state would say syncing
    // with no run to end it.
    if (!runner) {
        log("No sync runner for locker " + m_uuid.toStdString() + ": nothing synced");
        if (completion) {
            completion(false);
        }
        return;
    }
    std::vector<CloudFileModel> onloaded;
    std::vector<CloudFileModel> offloaded;
    // The lists are optional; without them the run still starts, with no requests to onload or
    // offload.
    if (const auto lists = m_collaborators.cloudFiles ? m_collaborators.cloudFiles() : nullptr) {
        // Marked before the copies are taken. withoutHanded compares whole values later, so
        // earlier copies would not equal the entries that the marking altered.
        lists->markAllAsSyncing(m_uuid);
        onloaded = lists->entriesForLocker(m_uuid, CloudFileListType::onload);
        offloaded = lists->entriesForLocker(m_uuid, CloudFileListType::offload);
    }
    m_syncStateHandler.updateSyncState(SyncStateEvent::syncStarted, m_type, m_configVersion);
    if (m_collaborators.track) {
        m_collaborators.track(
            {EventCategory::cloudFileManagement, EventAction::syncLockerStart, QString(), 0});
    }

    const std::weak_ptr<Locker> weak = weak_from_this();
    // Set once the run has ended here, so that a later disposal is no cancellation.
    const auto ended = std::make_shared<bool>(false);
    const auto done = [completion](bool success) {
        if (completion) {
            completion(success);
        }
    };
    // Ends the run without a result. The completion gets false even when the locker itself is
    // gone.
    const auto fail = [weak, done, ended](const rx::Error& error) {
        if (*ended) {
            return;
        }
        *ended = true;
        if (const auto self = weak.lock()) {
            self->syncFailed(error);
        }
        done(false);
    };
    const rx::Observable<CXCoreSyncResult> results =
        runner
            ->sync(onloaded, offloaded, filesToRevert,
                   // From the runner's thread: the locker is only touched on the main thread.
                   [weak](int percentage) {
                       dispatch::main().post([weak, percentage] {
                           if (const auto self = weak.lock()) {
                               self->syncProgressChanged(percentage);
                           }
                       });
                   })
            .observeOn(rx::MainScheduler());
    // The run's subscription goes once the run has ended, so runs leave no trail.
    m_syncRuns.add([&](const rx::RunningSubscriptions::Ended& over) {
        const rx::Disposable run = results.subscribe(
            [weak, onloaded, offloaded, done, ended, over](const CXCoreSyncResult& result) {
                // The first result closes the run; a further one is ignored.
                if (*ended) {
                    return;
                }
                *ended = true;
                if (const auto self = weak.lock()) {
                    // A delivered result takes the handed requests off the lists even when it
                    // carries an error, unlike a run that fails without one, which goes through
                    // syncFailed.
                    self->notifyFileListChanged(result, onloaded, offloaded);
                    if (result.error) {
                        self->logDebug(std::string("Error from LockerSyncRunner.sync: ") +
                                       result.error->what());
                    }
                }
                done(!result.error);
                over();
            },
            [fail, over](rx::Error error) {
                fail(error);
                over();
            },
            // A runner that ends without its result failed all the same.
            [fail, over] {
                fail(std::make_exception_ptr(
                    CXCoreError::unknownError(QStringLiteral("no sync result"))));
                over();
            });
        // A forced unmount disposes the runs: the run's delivery ends, the state is told the run
        // is over and the lists stay.
        return rx::Disposable([run, weak, ended] {
            run.dispose();
            if (*ended) {
                return;
            }
            *ended = true;
            // Posted, so the state changes on the main queue and not inside the dispose call, and
            // only if the locker still lives then.
            dispatch::main().post([weak] {
                if (const auto self = weak.lock()) {
                    self->syncCancelled();
                }
            });
        });
    });
}

// Wraps the error in an unsuccessful result, so that tracking, result store, state and listeners
// are served the same way as after a delivered one. The empty vectors make updateCloudFileLists
// change nothing.
void Locker::syncFailed(const rx::Error& error) {
    logDebug("Error from LockerSyncRunner.sync: " + errorText(error));
    // The pin states may not have been set: the requests stay for the next run.
    notifyFileListChanged(
        CXCoreSyncResult(
            false,
            CXCoreError::executionError({CXCoreErrorType::unknown, describeCoreError(error)}), {}),
        {}, {});
}

// Moves the sync state alone: no result is stored or tracked, and the listeners' fileListChanged
// is not called.
void Locker::syncCancelled() {
    log("Sync run of locker " + m_uuid.toStdString() + " cancelled");
    m_syncStateHandler.updateSyncState(SyncStateEvent::syncFinished, m_type, m_configVersion);
}

void Locker::notifyFileListChanged(const CXCoreSyncResult& result,
                                   const std::vector<CloudFileModel>& onloadedFiles,
                                   const std::vector<CloudFileModel>& offloadedFiles) {
    if (m_collaborators.trackSyncCompletion) {
        m_collaborators.trackSyncCompletion(result);
    }
    updateCloudFileLists(onloadedFiles, offloadedFiles);
    if (const auto store = m_collaborators.syncResults ? m_collaborators.syncResults() : nullptr) {
        store->update(result, m_uuid);
    }
    // Lists, store and state are brought up to date before the listeners are called, so a listener
    // that reads them sees the finished run. Listeners that no longer exist are skipped.
    m_syncStateHandler.updateSyncState(SyncStateEvent::syncFinished, m_type, m_configVersion);
    for (const auto& listener : m_stateListeners) {
        if (const auto alive = listener.lock()) {
            alive->fileListChanged();
        }
    }
}

// Filters the lists as they are now, not as they were at the start, so requests added during the
// run survive, as do those of other lockers. An empty vector leaves its list untouched.
void Locker::updateCloudFileLists(const std::vector<CloudFileModel>& onloadedFiles,
                                  const std::vector<CloudFileModel>& offloadedFiles) {
    const auto lists = m_collaborators.cloudFiles ? m_collaborators.cloudFiles() : nullptr;
    if (!lists) {
        return;
    }
    if (!onloadedFiles.empty()) {
        auto kept = withoutHanded(lists->onloadedFileList(), onloadedFiles);
        // Filtering only drops entries, so a difference means that at least one went; otherwise
        // the setter is not called.
        if (kept != lists->onloadedFileList()) {
            lists->setOnloadedFileList(std::move(kept));
        }
    }
    if (!offloadedFiles.empty()) {
        auto kept = withoutHanded(lists->offloadedFileList(), offloadedFiles);
        if (kept != lists->offloadedFileList()) {
            lists->setOffloadedFileList(std::move(kept));
        }
    }
}

void Locker::syncProgressChanged(int percentage) {
    // Recorded before the listeners hear of it, so one that asks the handler gets the same
    // percentage it is told.
    m_syncStateHandler.setLastKnownProgress(percentage);
    for (const auto& listener : m_stateListeners) {
        if (const auto alive = listener.lock()) {
            alive->syncStateChanged(*this, percentage);
        }
    }
}

}  // namespace cofferix
