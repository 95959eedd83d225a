/*
 * Brings the stored lockers in line with the items from the cloud, one pass at a time. A pass
 * obtains the secret key, fetches the items, reads the stored lockers, turns the differences into
 * instructions, has them carried out and refreshes the list on the main queue. Its data travels
 * from callback to callback in a shared Pass, while m_mutex guards the state shared between
 * passes. Any new early exit must still lead to finishOnMain, or the waiting completions are never
 * served.
 */
#include "cloudsync/reconcile/CloudLockersListReconciler.h"

#include <system_error>

#include "VexoLogger/Logger.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"
#include "common/ErrorText.h"
#include "common/LowerCased.h"
#include "dispatch/Group.h"
#include "dispatch/MainQueue.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/records/LockerPaths.h"
#include "storage/accountsettings/SettingsStorageServiceProtocol.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/SecretKeyGate.h"

namespace cofferix {

namespace {

// These texts are what the log gets as the calling function, in place of the C++ names.
constexpr const char* kStartReconcileProcess =
    "startReconcileProcess(currentUser:secretKey:itemsFromAPI:dispatchQueue:completion:)";
constexpr const char* kPerformReconcileForV3Items =
    "performReconcileForV3Items(locallyStoredLockers:itemsFromAPI:secretKey:userId:dispatchQueue:"
    "completion:)";

// File times come from the kernel's coarse clock, up to a tick behind the request's; a locker
// spared by mistake is decided by the next pass.
constexpr auto kFileTimeSlack = std::chrono::milliseconds(20);

}  // namespace

// Hands the object to a shared_ptr at once, because the callbacks rely on weak_from_this and
// shared_from_this, which work only for an object owned that way.
std::shared_ptr<CloudLockersListReconciler> CloudLockersListReconciler::create(
    Collaborators collaborators) {
    return std::shared_ptr<CloudLockersListReconciler>(
        new CloudLockersListReconciler(std::move(collaborators)));
}

// The parameter has been moved from by the time the provider is built, so decryptItem is read from
// the member, which must be initialized first.
CloudLockersListReconciler::CloudLockersListReconciler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)),
      m_v3LockerInstructionProvider(m_collaborators.decryptItem) {}

// The list is not kept alive from here; once it is gone, updateList skips it and the pass still
// finishes.
void CloudLockersListReconciler::attach(const std::shared_ptr<UserLockersHandler>& list) {
    m_list = list;
    m_collaborators.instructionsHandler->attach(list);
}

// Returns a shared pointer copied under the lock, so a caller can go on using its logger after the
// next begin has replaced the member.
std::shared_ptr<const CloudLockersListReconcilerLogger> CloudLockersListReconciler::internalLogger()
    const {
    std::lock_guard lock(m_mutex);
    return m_internalLogger;
}

void CloudLockersListReconciler::reconcile(Completion completion) {
    {
        std::lock_guard lock(m_mutex);
        // The flag is tested and set under one lock, so two callers cannot both start a pass.
        if (m_passRunning) {
            // A waiting caller gets a whole pass of its own, since the running one may have
            // fetched its items before this call.
            m_waiting.push_back(std::move(completion));
            return;
        }
        m_passRunning = true;
    }
    // begin locks m_mutex itself, so the block above has to end first.
    begin(std::move(completion));
}

// Each subscription asks for a pass of its own and gets one value when that pass ends, including
// an early end. If the reconciler is already gone, nothing is emitted.
rx::Observable<rx::Unit> CloudLockersListReconciler::reconcileObservable() {
    return rx::Observable<rx::Unit>::create(
        [weak = weak_from_this()](rx::Observer<rx::Unit> observer) {
            if (const auto self = weak.lock()) {
                self->reconcile([observer] { observer.onNext(rx::Unit{}); });
            }
        });
}

void CloudLockersListReconciler::begin(Completion completion) {
    auto pass = std::make_shared<Pass>();
    pass->completion = std::move(completion);
    pass->logger = std::make_shared<CloudLockersListReconcilerLogger>(*m_collaborators.logger);
    {
        std::lock_guard lock(m_mutex);
        m_internalLogger = pass->logger;
    }
    pass->logger->startReconcileProcess();
    m_collaborators.keyGate->requestSecretKey(
        m_reconcileQueue, [weak = weak_from_this(), pass](const CXSecretBytes& secretKey) {
            if (const auto self = weak.lock()) {
                pass->secretKey = secretKey;
                self->keyArrived(pass);
            }
        });
}

void CloudLockersListReconciler::keyArrived(const PassPtr& pass) {
    pass->logger->masterPasswordUnlocked();
    const std::optional<User> user = currentUser(*m_collaborators.settings);
    if (!user) {
        // The completion carries no error, so the caller cannot tell this early end from a full
        // pass.
        finish(pass);
        return;
    }
    pass->logger->fetchIdentityItems();
    // Taken before the request is sent: a locker written while the answer is under way may be
    // missing from it, and withoutNewerLockers uses this time to spare such a locker.
    pass->requestedAt = std::filesystem::file_time_type::clock::now();
    m_collaborators.folderItems->fetchAndSaveToStorage(
        true, &m_reconcileQueue, [weak = weak_from_this(), pass](const FolderItemsResult& result) {
            if (const auto self = weak.lock()) {
                self->itemsArrived(pass, result);
            }
        });
}

void CloudLockersListReconciler::itemsArrived(const PassPtr& pass,
                                              const FolderItemsResult& result) {
    if (const auto* failure = std::get_if<rx::Error>(&result)) {
        pass->logger->error("error occured during fetching items from cloud: " +
                            errorText(*failure));
        finish(pass);
        return;
    }
    pass->response = std::get<api::CofferixItems>(result);
    pass->logger->log("fetched data from /items endpoint " +
                      std::to_string(pass->response.items.size()));
    startReconcileProcess(pass);
}

void CloudLockersListReconciler::startReconcileProcess(const PassPtr& pass) {
    pass->logger->startReconcileProcess();
    const std::optional<User> user = currentUser(*m_collaborators.settings);
    // The user may have signed out during the fetch. userId is then not set here, and
    // performReconcileForV3Items checks for a user again before it makes instructions.
    if (user) {
        pass->userId = QString::number(user->id);
    }
    // Held strongly, as the pass must reach its completion.
    m_collaborators.lockersRetrieverFromDir->retrieveLockers(
        pass->secretKey, m_reconcileQueue,
        [self = shared_from_this(),
         pass](const LocallyStoredLockersRetrieverService::Result& result) {
            if (const auto* failure = std::get_if<
                    LocallyStoredLockersRetrieverService::CloudLockersListReconcilerError>(
                    &result)) {
                self->m_collaborators.logger->error(
                    std::string("Failed to retrieve lockers for reconcile: ") + failure->what(),
                    vexo::LogCall{.function = kStartReconcileProcess});
                self->finish(pass);
                return;
            }
            const auto& stored = std::get<std::vector<CloudLocker>>(result);
            pass->logger->log("retrieved lockers from user directory success " +
                              std::to_string(stored.size()));
            pass->logger->log("retrieved lockers " + std::to_string(pass->response.items.size()));
            // stored refers into the callback's result, so the task captures a copy of the lockers
            // to use later.
            self->m_reconcileQueue.async([weak = self->weak_from_this(), pass, stored] {
                if (const auto alive = weak.lock()) {
                    alive->compareStoredLockers(pass, stored);
                }
            });
        });
}

void CloudLockersListReconciler::compareStoredLockers(const PassPtr& pass,
                                                      const std::vector<CloudLocker>& stored) {
    const auto group = std::make_shared<dispatch::Group>();
    // Entered before any work starts, because notify on a group nobody has entered would fire at
    // once. performReconcileForV3Items leaves it when its work is done.
    group->enter();
    std::vector<CloudLocker> cloudLockers;
    // Lockers without a version take no part in the comparison and never reach the instruction
    // provider.
    std::ranges::copy_if(stored, std::back_inserter(cloudLockers),
                         [](const CloudLocker& locker) { return locker.version.has_value(); });
    pass->logger->log("retrieved cloud lockers " + std::to_string(cloudLockers.size()));
    performReconcileForV3Items(pass, cloudLockers, group);
    group->notify(dispatch::main(), [weak = weak_from_this(), pass] {
        if (const auto self = weak.lock()) {
            self->updateList(pass);
        }
    });
}

void CloudLockersListReconciler::performReconcileForV3Items(
    const PassPtr& pass, const std::vector<CloudLocker>& locallyStoredLockers,
    const std::shared_ptr<dispatch::Group>& group) {
    if (!currentUser(*m_collaborators.settings)) {
        m_collaborators.logger->error(
            std::string("Failed to retrieve v3 lockers: ") +
                InstructionProviderForV3Lockers::CloudLockersListReconcilerError(
                    InstructionProviderForV3Lockers::CloudLockersListReconcilerError::Case::
                        retrieveUserFailed)
                    .what(),
            vexo::LogCall{.function = kPerformReconcileForV3Items});
        // The group is left without a user too, so that updateList runs and the pass comes to its
        // end.
        m_reconcileQueue.async([group] { group->leave(); });
        return;
    }
    const std::vector<api::LockerItem> v3Items =
        m_v3LockerInstructionProvider.v3LockerItems(pass->response.items, pass->secretKey);
    const std::vector<CloudLocker> instructions = withoutNewerLockers(
        pass, InstructionProviderForV3Lockers::instructions(
                  v3Items, pass->response.itemsRemovedShare, locallyStoredLockers, pass->response));
    const std::string identifier = pass->logger->reconcileIdentifier();
    const auto handler = m_collaborators.instructionsHandler;
    dispatch::Queue* queue = &m_reconcileQueue;
    handler->handleInstructions(
        identifier, instructions, pass->userId, pass->secretKey, m_reconcileQueue,
        [weak = weak_from_this(), handler, identifier, instructions, queue, group] {
            // queue points to a member of the reconciler, so it is used only after checking that
            // the reconciler still exists.
            if (!weak.lock()) {
                return;
            }
            // Starts only when handleInstructions has reported back, and the group is left after
            // both, so updateList does not read the directory before then.
            handler->handleRemoveAccessInstructions(
                identifier, instructions, *queue,
                [queue, group] { queue->async([group] { group->leave(); }); });
        });
}

// Drops each delete instruction whose locker has a config file written since the request, less
// kFileTimeSlack. With a request at 10.000 s the limit is 9.980 s: a file written at 9.985 s
// spares its locker, while one written at 9.970 s leaves the delete in place.
std::vector<CloudLocker> CloudLockersListReconciler::withoutNewerLockers(
    const PassPtr& pass, std::vector<CloudLocker> instructions) const {
    const std::vector<LockerInfo> onDisk =
        CurrentLockersListInCloudDirProvider(*m_collaborators.directoryProvider,
                                             *m_collaborators.logger)
            .lockers(pass->userId);
    const auto writtenSinceRequest = [&](const CloudLocker& instruction) {
        if (instruction.instruction != CloudLocker::InstructionType::delete_) {
            return false;
        }
        for (const LockerInfo& info : onDisk) {
            // Only the id from disk is lowered, so an instruction's id has to be in lower case to
            // match.
            if (lowerCased(info.uuid.toStdString()) != instruction.id) {
                continue;
            }
            std::error_code error;
            const auto written = std::filesystem::last_write_time(
                LockerPaths(info.containerURL).configPath().toStdString(), error);
            // A time that cannot be read does not spare the locker; the search goes on with the
            // next entry.
            if (!error && written >= pass->requestedAt - kFileTimeSlack) {
                return true;
            }
        }
        return false;
    };
    std::erase_if(instructions, writtenSinceRequest);
    return instructions;
}

void CloudLockersListReconciler::updateList(const PassPtr& pass) {
    if (const auto list = m_list.lock()) {
        // The directory is read again here, so the list shows what the pass left on disk, not the
        // lockers it started from.
        list->updateCloudLockers(CurrentLockersListInCloudDirProvider(
                                     *m_collaborators.directoryProvider, *m_collaborators.logger)
                                     .lockers(pass->userId));
    }
    const auto& optionItems = m_collaborators.optionItems;
    // The flag outlasts the pass and keeps later passes from adding the same observer again.
    if (optionItems && m_collaborators.settingsStorage && !optionItems->storageObserverStarted()) {
        optionItems->setStorageObserverStarted(true);
        m_collaborators.settingsStorage->addObserver(optionItems);
    }
    // Any stored value for userStartedMigrationFlow stops the report, whatever that value is.
    if (m_collaborators.analyticsTracker->shouldSendEvents &&
        !m_collaborators.settings->get(defaultsKeys::userStartedMigrationFlow).has_value()) {
        m_collaborators.analyticsTracker->reportStoredLockers(pass->secretKey);
    }
    finishOnMain(pass);
}

// Early exits can happen on another queue, and completions are to run on the main one.
void CloudLockersListReconciler::finish(const PassPtr& pass) {
    dispatch::main().async([weak = weak_from_this(), pass] {
        if (const auto self = weak.lock()) {
            self->finishOnMain(pass);
        }
    });
}

void CloudLockersListReconciler::finishOnMain(const PassPtr& pass) {
    // Runs without the lock and while m_passRunning is still set, so a completion that calls
    // reconcile again is queued and neither blocks on m_mutex nor starts a second pass.
    if (pass->completion) {
        pass->completion();
    }
    Completion next;
    {
        std::lock_guard lock(m_mutex);
        if (m_waiting.empty()) {
            m_passRunning = false;
            return;
        }
        // m_passRunning stays true from one pass to the next; clearing it here would let a new
        // caller start a pass beside the one about to begin.
        next = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    begin(std::move(next));
}

}  // namespace cofferix
