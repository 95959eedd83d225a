/*
 * Runs one sync of a mounted locker as a chain of steps: revert files, set pin states, sync, list
 * the files, save the listing and hand the sync's result to the subscriber. The steps hold the
 * runner weakly and look it up again, so a runner that goes away ends the run without a result
 * instead of being kept alive by it. The result waits in a shared slot while the listing is saved,
 * and is delivered on the runner's queue after a fixed delay.
 */
#include "cloudsync/runner/LockerSyncRunner.h"

#include <chrono>
#include <optional>

#include "browser/files/LockerFileRecords.h"
#include "cloudsync/quota/CloudStorage.h"
#include "common/CommonError.h"
#include "core/CXCoreListFilesService.h"
#include "core/CXCoreSyncService.h"
#include "core/SyncProgressListenerProtocol.h"
#include "dispatch/SerialQueue.h"
#include "rx/Scheduler.h"
#include "storage/user/RealmHelper.h"

namespace cofferix {
namespace {

// Delays only a successful result; errors and runs that end empty are passed on at once.
constexpr std::chrono::seconds kResultDelay{2};

// The core's progress of one run, passed to the locker from the core's threads.
class RunProgressListener final : public SyncProgressListenerProtocol {
public:
    RunProgressListener(QString lockerId, LockerSyncRunning::ProgressListener listener)
        : m_lockerId(std::move(lockerId)), m_listener(std::move(listener)) {}

    // The listener may be empty, in which case progress is dropped. The value is narrowed from 64
    // bits to int.
    void syncProgressChanged(std::int64_t progress) override {
        if (m_listener) {
            m_listener(static_cast<int>(progress));
        }
    }

private:
    const QString m_lockerId;
    const LockerSyncRunning::ProgressListener m_listener;
};

}  // namespace

ListedFile listedFile(const CXCoreFileInfo& file, const QString& mountPath,
                      const CryptoToolbox& toolbox) {
    ListedFile listed;
    listed.id = file.fileId;
    // Works on a copy, as remove() changes the string in place. With the mount path /Volumes/A,
    // the path /Volumes/A/docs/x.txt becomes docs/x.txt; a path that does not contain the mount
    // path stays whole.
    listed.name = QString(file.path).remove(mountPath + QLatin1Char('/'));
    listed.size = file.size;
    listed.type = toText(file.fileType);
    if (file.iconData) {
        // The span only borrows the icon's bytes, which is enough because the text is built within
        // this statement. A file without icon data keeps the default icon value.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.iconData->constData());
        listed.icon = QString::fromStdString(toolbox.encodeBase64(
            std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(file.iconData->size()))));
    }
    listed.isOffloaded = file.isOffloaded;
    return listed;
}

// The queue is kept by reference, so it must outlive the runner and also a delivery that is still
// waiting on it.
LockerSyncRunner::LockerSyncRunner(QString lockerId, QUrl mountedURL,
                                   FileDatabase objectStoreHelper, Services services,
                                   dispatch::SerialQueue& queue)
    : m_lockerId(std::move(lockerId)),
      m_mountedURL(std::move(mountedURL)),
      m_objectStoreHelper(std::move(objectStoreHelper)),
      m_services(std::move(services)),
      m_queue(queue) {}

// Created on the first call, and only once even if several threads call at the same time.
dispatch::SerialQueue& LockerSyncRunner::sharedQueue() {
    // Never destroyed: no exit handler waits on a run.
    static auto* const queue = new dispatch::SerialQueue("com.lockerSynRunner.queue");
    return *queue;
}

// Describes the run without starting it. Each subscription starts a run of its own, with its own
// result slot and delivered flag.
rx::Observable<CXCoreSyncResult> LockerSyncRunner::sync(
    const std::vector<CloudFileModel>& onloadedFiles,
    const std::vector<CloudFileModel>& offloadedFiles,
    const std::vector<CXCoreSyncFileResult>& filesToRevert, ProgressListener listener) {
    using rx::Unit;
    // Needs a runner owned by a shared_ptr; otherwise this pointer is empty and the run completes
    // at once without a result.
    const std::weak_ptr<LockerSyncRunner> weak = weak_from_this();
    // Copied out as a plain pointer so that the delayed delivery does not need the runner to be
    // alive.
    dispatch::SerialQueue* const queue = &m_queue;
    // Captures copies of the three file lists, since the caller's lists may be gone by the time
    // the run starts.
    const auto run =
        rx::Observable<CXCoreSyncResult>::create([=](rx::Observer<CXCoreSyncResult> down) {
            // The run's result slot: filled by the sync, read at the delivery.
            const auto slot = std::make_shared<std::optional<CXCoreSyncResult>>();
            // This strong pointer lasts only for the set-up and is not captured by the steps,
            // which lock the weak one anew.
            const auto self = weak.lock();
            if (!self) {
                down.onCompleted();
                return rx::Disposable();
            }
            const QString path = self->m_mountedURL.toLocalFile();
            const QString lockerId = self->m_lockerId;
            const rx::Observable<CXCoreSyncResult> steps =
                self->m_services.cxCoreForceRevertFilesService
                    ->forceRevertFiles(lockerId, path, filesToRevert)
                    .flatMap([=](const Unit&) {
                        // An empty observable stands for a runner that is gone: the steps after it
                        // do not run and the chain completes without a value.
                        const auto runner = weak.lock();
                        return runner ? runner->m_services.cxCoreSyncService->setPinStates(
                                            lockerId, path, onloadedFiles, offloadedFiles)
                                      : rx::Observable<Unit>::empty();
                    })
                    .flatMap([=](const Unit&) {
                        const auto runner = weak.lock();
                        return runner
                                   ? runner->m_services.cxCoreSyncService->syncNoLoad(
                                         lockerId, path,
                                         std::make_shared<RunProgressListener>(lockerId, listener))
                                   : rx::Observable<CXCoreSyncResult>::empty();
                    })
                    .flatMap([=](const CXCoreSyncResult& result) {
                        const auto runner = weak.lock();
                        if (!runner) {
                            return rx::Observable<std::vector<CXCoreFileInfo>>::empty();
                        }
                        *slot = result;
                        // The slot has to be filled before the listing starts, because from here
                        // on the chain passes the file list and no longer the sync's result.
                        return runner->m_services.cxCoreListFilesService->listFiles(path);
                    })
                    .flatMap([=](const std::vector<CXCoreFileInfo>& files) {
                        const auto runner = weak.lock();
                        if (!runner) {
                            return rx::Observable<Unit>::empty();
                        }
                        const std::shared_ptr<RealmHelper> database = runner->objectStoreHelper();
                        // A missing database ends the run here: the sync itself has finished by
                        // then, but its result is not delivered.
                        if (!database) {
                            throw CommonError::objectStoreHelperNotProvided();
                        }
                        std::vector<ListedFile> listing;
                        listing.reserve(files.size());
                        for (const CXCoreFileInfo& file : files) {
                            listing.push_back(listedFile(file, path, runner->m_toolbox));
                        }
                        // The save is subscribed on the main scheduler, so the main thread must
                        // stay free for the run to go on; code there must not block while waiting
                        // for the result.
                        return database->saveObservable(makeFileItems(listing))
                            .subscribeOn(rx::MainScheduler());
                    })
                    .flatMap([slot](const Unit&) {
                        // The first star goes through the shared pointer, the second reads the
                        // optional. An empty slot becomes an error, so the optional is never read
                        // without a value.
                        return *slot ? rx::Observable<CXCoreSyncResult>::just(**slot)
                                     : rx::Observable<CXCoreSyncResult>::error(
                                           std::make_exception_ptr(
                                               CommonError::cxCoreSyncFinishedWithoutResult()));
                    });
            // Tells the completion handler below whether the chain ended after a result or ended
            // empty.
            const auto delivered = std::make_shared<bool>(false);
            return steps.subscribe(
                [down, queue, delivered](const CXCoreSyncResult& result) {
                    *delivered = true;
                    // The value and the completion are sent together after the delay. The chain
                    // itself completes before that, so completing the subscriber from its handler
                    // would cut off the value.
                    queue->asyncAfter(kResultDelay, [down, result] {
                        down.onNext(result);
                        down.onCompleted();
                    });
                },
                [down](rx::Error error) { down.onError(error); },
                [down, weak, delivered] {
                    if (!*delivered) {
                        // The runner went during the run: nothing to deliver.
                        down.onCompleted();
                        return;
                    }
                    const auto runner = weak.lock();
                    // The quota is refreshed as soon as the chain ends, without waiting for
                    // kResultDelay, and only if the runner still exists and has a storage object.
                    if (runner && runner->m_services.cloudStorage) {
                        runner->m_services.cloudStorage->updateQuota();
                    }
                });
        });
    // The set-up above runs on the runner's queue, whichever thread subscribes.
    return run.subscribeOn(rx::SerialScheduler(m_queue));
}

}  // namespace cofferix
