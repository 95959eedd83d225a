#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/disk/CloudLocker.h"
#include "cloudsync/disk/ReconcileLog.h"
#include "cxinterface/CXSecretBytes.h"

namespace dispatch {
class Group;
class Queue;
}  // namespace dispatch
namespace vexo {
class Logger;
}

namespace cofferix {

class CloudLockersLocalConfigCreationHandler;
class FolderItemsStorageProtocol;
class ItemRemovalPort;
class PersistentStorage;
class UserLockersHandler;

// Carries out one pass's instructions on this computer: makes the folders of new cloud lockers,
// removes those of deleted ones, moves renamed ones, records the lockers whose share was taken
// away. Made with make_shared; its operations start on any thread and work on the given queue;
// every call into the locker list is posted to the main queue.
class ReconcileInstructionsHandler final
    : public std::enable_shared_from_this<ReconcileInstructionsHandler> {
public:
    struct Collaborators {
        // Must outlive the handler.
        CloudDirectoryProvider* directoryProvider = nullptr;
        std::shared_ptr<FolderItemsStorageProtocol> folderItems;
        // Removes a deleted locker's folder (links themselves, never their targets).
        std::shared_ptr<ItemRemovalPort> removal;
        // Holds "removedAccessLockersId".
        std::shared_ptr<PersistentStorage> settings;
        vexo::Logger* logger = nullptr;
        RandomIndexSource randomIndex = systemRandomIndex();
    };

    enum class ActionType { delete_, move };

    explicit ReconcileInstructionsHandler(Collaborators collaborators);
    // The list, once it is made; held weakly.
    void attach(const std::shared_ptr<UserLockersHandler>& list) { m_list = list; }

    // The creates, deletes and renames, side by side; `completion` once, on `queue`, when all of
    // them are done. A failed one is logged and the others go on. `queue` must outlive the run.
    void handleInstructions(const std::string& reconcileIdentifier,
                            const std::vector<CloudLocker>& instructions, const QString& userId,
                            const CXSecretBytes& secretKey, dispatch::Queue& queue,
                            std::function<void()> completion);
    // Replaces the stored "removedAccessLockersId" with this pass's removals of access, then
    // `completion` once, on `queue`.
    void handleRemoveAccessInstructions(const std::string& reconcileIdentifier,
                                        const std::vector<CloudLocker>& instructions,
                                        dispatch::Queue& queue, std::function<void()> completion);

    // The result line of one folder operation.
    void logMessage(bool succeeded, const std::string& id, ActionType actionType) const;

private:
    using LoggerPtr = std::shared_ptr<const ReconcileInstructionsHandlerLogger>;
    using GroupPtr = std::shared_ptr<dispatch::Group>;

    std::shared_ptr<ReconcileInstructionsHandlerLogger> makeLogger(
        const std::string& reconcileIdentifier) const;
    CloudLockersLocalConfigCreationHandler& localConfigsHandler();
    std::optional<LockerInfo> lockerOnDisk(const QString& userId, const std::string& id) const;
    void deleteLocker(const CloudLocker& instruction, const QString& userId,
                      const LoggerPtr& logger, const GroupPtr& group);
    void renameLocker(const CloudLocker& instruction, const QString& userId,
                      const LoggerPtr& logger, const GroupPtr& group);
    void moveFolder(const LockerInfo& locker, const CloudLocker& instruction, const QString& userId,
                    const LoggerPtr& logger, const GroupPtr& group);

    Collaborators m_collaborators;
    std::weak_ptr<UserLockersHandler> m_list;
    // Made on first use, on the reconcile queue.
    std::shared_ptr<CloudLockersLocalConfigCreationHandler> m_localConfigsHandler;
};

}  // namespace cofferix
