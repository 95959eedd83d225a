#pragma once

#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "api/records/CofferixItems.h"
#include "cloudsync/disk/CloudLocker.h"
#include "cloudsync/disk/ReconcileLog.h"
#include "cloudsync/reconcile/CloudLockersListReconcilerAnalytics.h"
#include "cloudsync/reconcile/InstructionProviderForV3Lockers.h"
#include "cloudsync/reconcile/ReconcileInstructionsHandler.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/SerialQueue.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace dispatch {
class Group;
}
namespace vexo {
class Logger;
}

namespace cofferix {

class CloudDirectoryProvider;
class LocallyStoredLockersRetrieverService;
class OptionItemService;
class PersistentStorage;
class SecretKeyGate;
class SettingsStorageServiceProtocol;
class UserLockersHandler;

// Brings the cloud lockers on this computer in line with the account's: one pass fetches the
// items (deleted ones and removed shares too), reads the stored lockers, carries out the
// instructions and hands the lockers on disk to the list. One per process, made with create();
// passes run one at a time, in the order they were asked for; every completion runs on the main
// queue. A pass waits while the secret key is locked.
class CloudLockersListReconciler final
    : public CloudLockersListReconcilerPort,
      public std::enable_shared_from_this<CloudLockersListReconciler> {
public:
    struct Collaborators {
        std::shared_ptr<SecretKeyGate> keyGate;
        std::shared_ptr<PersistentStorage> settings;
        std::shared_ptr<FolderItemsStorageProtocol> folderItems;
        // Must outlive the reconciler.
        CloudDirectoryProvider* directoryProvider = nullptr;
        std::shared_ptr<LocallyStoredLockersRetrieverService> lockersRetrieverFromDir;
        std::shared_ptr<ReconcileInstructionsHandler> instructionsHandler;
        InstructionProviderForV3Lockers::DecryptItem decryptItem;
        std::shared_ptr<CloudLockersListReconcilerAnalytics> analyticsTracker;
        // Set to observe its settings storage after the first pass; may be absent.
        std::shared_ptr<OptionItemService> optionItems;
        std::shared_ptr<SettingsStorageServiceProtocol> settingsStorage;
        vexo::Logger* logger = nullptr;
    };

    using Completion = std::function<void()>;

    static std::shared_ptr<CloudLockersListReconciler> create(Collaborators collaborators);

    // The list, once it is made; held weakly. Also given to the instructions handler.
    void attach(const std::shared_ptr<UserLockersHandler>& list);

    // Asks for one pass and returns at once; `completion` runs on the main queue when it has
    // ended, whatever the end. Any thread.
    void reconcile(Completion completion);
    // One value per subscription when its pass has ended; never completes nor fails.
    rx::Observable<rx::Unit> reconcileObservable() override;

    // The sign-out's: the next pass reports the stored lockers' versions again.
    void enableAnalytics() { m_collaborators.analyticsTracker->shouldSendEvents = true; }

    // The logger of the latest pass; none before the first.
    std::shared_ptr<const CloudLockersListReconcilerLogger> internalLogger() const;

private:
    struct Pass {
        Completion completion;
        std::shared_ptr<const CloudLockersListReconcilerLogger> logger;
        CXSecretBytes secretKey;
        QString userId;
        api::CofferixItems response;
        // When the items request went out: a locker made after it is not in the response.
        std::filesystem::file_time_type requestedAt;
    };
    using PassPtr = std::shared_ptr<Pass>;

    explicit CloudLockersListReconciler(Collaborators collaborators);

    void begin(Completion completion);
    void keyArrived(const PassPtr& pass);
    void itemsArrived(const PassPtr& pass, const FolderItemsResult& result);
    void startReconcileProcess(const PassPtr& pass);
    void compareStoredLockers(const PassPtr& pass, const std::vector<CloudLocker>& stored);
    void performReconcileForV3Items(const PassPtr& pass,
                                    const std::vector<CloudLocker>& locallyStoredLockers,
                                    const std::shared_ptr<dispatch::Group>& group);
    // Deletes of lockers whose configuration was written after the items request are left to
    // the next pass, which sees their items.
    std::vector<CloudLocker> withoutNewerLockers(const PassPtr& pass,
                                                 std::vector<CloudLocker> instructions) const;
    void updateList(const PassPtr& pass);
    // Calls the completion on the main queue, then starts the next pass asked for.
    void finish(const PassPtr& pass);
    void finishOnMain(const PassPtr& pass);

    Collaborators m_collaborators;
    InstructionProviderForV3Lockers m_v3LockerInstructionProvider;
    dispatch::SerialQueue m_reconcileQueue{"com.reconcile.queue"};
    std::weak_ptr<UserLockersHandler> m_list;

    mutable std::mutex m_mutex;
    std::shared_ptr<const CloudLockersListReconcilerLogger> m_internalLogger;
    bool m_passRunning = false;
    std::deque<Completion> m_waiting;
};

}  // namespace cofferix
