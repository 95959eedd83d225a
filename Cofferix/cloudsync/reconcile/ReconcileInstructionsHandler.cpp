/*
 * Sorts one pass's instructions by type and applies them to the cloud locker folders and to the
 * live locker list. handleInstructions works on the given queue: creates go out as one batch,
 * deletes and renames one by one, and a dispatch group joins them before the completion. A delete
 * or rename finds its folder on that queue, hops to the main queue to consult the list, then has
 * the file work done in the background. Each path through those steps has to leave the group
 * exactly once, or the completion comes early or not at all. handleRemoveAccessInstructions is a
 * separate run that touches the settings and the list but no folder.
 */
#include "cloudsync/reconcile/ReconcileInstructionsHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "cloudsync/reconcile/CloudLockersLocalConfigCreationHandler.h"
#include "common/LowerCased.h"
#include "core/ports/ItemRemovalPort.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/Group.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Queue.h"
#include "lockers/changes/LockerRenameFlow.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/records/LockerPaths.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {

namespace {

// Keeps the input order. A record without an instruction compares unequal to every type, so it is
// never chosen.
std::vector<CloudLocker> selected(const std::vector<CloudLocker>& instructions,
                                  CloudLocker::InstructionType type) {
    std::vector<CloudLocker> chosen;
    std::ranges::copy_if(instructions, std::back_inserter(chosen),
                         [type](const CloudLocker& record) { return record.instruction == type; });
    return chosen;
}

// Brings two spellings of a folder to one form before they are compared: "/a/b/" and "/a/b" both
// give "/a/b".
QString cleanLocalPath(const QUrl& url) {
    return QDir::cleanPath(url.toLocalFile());
}

// The listed locker at the folder; main thread.
UserLockersHandler::LockerPtr listedAt(const UserLockersHandler* list, const QUrl& folder) {
    if (!list) {
        return nullptr;
    }
    const QString wanted = cleanLocalPath(folder);
    for (const auto& locker : list->userLockers()) {
        if (cleanLocalPath(locker->containerURL()) == wanted) {
            return locker;
        }
    }
    return nullptr;
}

// Names the calling function for the log and leaves the other fields of LogCall at their defaults.
vexo::LogCall handlerCall(const char* function) {
    return vexo::LogCall{.function = function};
}

}  // namespace

ReconcileInstructionsHandler::ReconcileInstructionsHandler(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

// Each call draws a second identifier of its own, so two runs given the same reconcile identifier
// can still be told apart in the log.
std::shared_ptr<ReconcileInstructionsHandlerLogger> ReconcileInstructionsHandler::makeLogger(
    const std::string& reconcileIdentifier) const {
    return std::make_shared<ReconcileInstructionsHandlerLogger>(
        reconcileIdentifier, makeReconcileIdentifier(m_collaborators.randomIndex),
        *m_collaborators.logger);
}

// Built once and then reused. There is no lock: the one call comes from the queue task of
// handleInstructions, so the check and the assignment rely on those tasks not overlapping.
CloudLockersLocalConfigCreationHandler& ReconcileInstructionsHandler::localConfigsHandler() {
    if (!m_localConfigsHandler) {
        m_localConfigsHandler = std::make_shared<CloudLockersLocalConfigCreationHandler>(
            *m_collaborators.directoryProvider,
            std::make_shared<CurrentLockersListInCloudDirProvider>(
                *m_collaborators.directoryProvider),
            m_collaborators.folderItems, *m_collaborators.logger);
    }
    return *m_localConfigsHandler;
}

void ReconcileInstructionsHandler::handleInstructions(const std::string& reconcileIdentifier,
                                                      const std::vector<CloudLocker>& instructions,
                                                      const QString& userId,
                                                      const CXSecretBytes& secretKey,
                                                      dispatch::Queue& queue,
                                                      std::function<void()> completion) {
    const LoggerPtr logger = makeLogger(reconcileIdentifier);
    logger->handleInstructionsStart();
    // A pointer, so that the later tasks post to the caller's own queue object. The arguments
    // beside it are copied, as the caller may be gone when the task runs.
    dispatch::Queue* on = &queue;
    queue.async([self = shared_from_this(), logger, instructions, userId, secretKey, on,
                 completion = std::move(completion)] {
        using Type = CloudLocker::InstructionType;
        // Counts the work still open: one entry for the whole batch of creates and one for each
        // delete and each rename. With 3 creates, 2 deletes and 1 rename it is entered 4 times.
        const auto group = std::make_shared<dispatch::Group>();
        const std::vector<CloudLocker> creates = selected(instructions, Type::create);
        const std::vector<CloudLocker> deletes = selected(instructions, Type::delete_);
        const std::vector<CloudLocker> renames = selected(instructions, Type::rename);
        if (!creates.empty()) {
            group->enter();
            logger->createInstructionsStart();
            // The batch takes the user id and the secret key, which deletes and renames do
            // without. Its bool result is ignored here, so a failed batch still leaves the group
            // and cannot hold up the completion.
            self->localConfigsHandler().configs(creates, userId, secretKey, *on,
                                                [logger, group, on](bool) {
                                                    logger->createInstructionsComplete();
                                                    on->async([group] { group->leave(); });
                                                });
        }
        logger->deleteInstructionStart(deletes);
        for (const CloudLocker& instruction : deletes) {
            // Entered before the call, because deleteLocker may leave the group before it returns,
            // as it does when there is no folder.
            group->enter();
            self->deleteLocker(instruction, userId, logger, group);
        }
        logger->renameInstructionStart(renames);
        for (const CloudLocker& instruction : renames) {
            group->enter();
            self->renameLocker(instruction, userId, logger, group);
        }
        // Registered after the last enter. A delete without a folder can bring the count back to
        // zero while the loops still run, and an earlier notify could then fire with work
        // outstanding.
        group->notify(*on, [logger, completion] {
            logger->handleInstructionsComplete();
            completion();
        });
    });
}

// Lists the user's folders afresh on each call, so it sees what the disk holds now. Both ids are
// lower-cased, so a folder "ABC" answers to the instruction "abc"; the first match wins.
std::optional<LockerInfo> ReconcileInstructionsHandler::lockerOnDisk(const QString& userId,
                                                                     const std::string& id) const {
    const std::string wanted = lowerCased(id);
    for (const LockerInfo& info : CurrentLockersListInCloudDirProvider(
                                      *m_collaborators.directoryProvider, *m_collaborators.logger)
                                      .lockers(userId)) {
        if (lowerCased(info.uuid.toStdString()) == wanted) {
            return info;
        }
    }
    return std::nullopt;
}

void ReconcileInstructionsHandler::deleteLocker(const CloudLocker& instruction,
                                                const QString& userId, const LoggerPtr& logger,
                                                const GroupPtr& group) {
    const std::optional<LockerInfo> locker = lockerOnDisk(userId, instruction.id);
    // No folder means that there is nothing left to delete, which counts as done and not as a
    // failure. This is also where a delete for a locker that this computer never had ends.
    if (!locker) {
        logger->deleteInstructionComplete();
        group->leave();
        return;
    }
    dispatch::main().async([self = shared_from_this(), folder = locker->containerURL,
                            id = instruction.id, logger, group] {
        // Kept as a closure because it runs either at once or after an unmount. It carries the
        // group and the logger with it, so the group is left only when the removal has reported
        // back.
        auto removeFolder = [self, folder, id, logger, group] {
            self->m_collaborators.removal->removeItemsInBackground(
                {folder.toLocalFile()},
                [self, id, logger, group](const std::optional<QString>& failure) {
                    // An empty optional means success. A failure is logged and the group is left
                    // all the same, so the other instructions go on.
                    self->logMessage(!failure, id, ActionType::delete_);
                    logger->deleteInstructionComplete();
                    group->leave();
                });
        };
        // The list is held weakly and may not be there. listedAt then finds nothing and the folder
        // is removed directly, as for a locker that is on disk but not listed.
        const auto list = self->m_list.lock();
        const auto listed = listedAt(list.get(), folder);
        if (!listed) {
            removeFolder();
            return;
        }
        // `listed` was looked up before this call takes the locker off the list, so there is still
        // a locker to hand to whenUnmounted.
        list->removeLocker(folder);
        // The cipher folder must not go from under a volume that is still being ended.
        list->whenUnmounted(listed, std::move(removeFolder));
    });
}

void ReconcileInstructionsHandler::renameLocker(const CloudLocker& instruction,
                                                const QString& userId, const LoggerPtr& logger,
                                                const GroupPtr& group) {
    const std::optional<LockerInfo> locker = lockerOnDisk(userId, instruction.id);
    // completeBaseName drops only the last extension, so a locker name with a dot such as "a b.c"
    // is compared whole. The comparison is case-sensitive: "photos" on disk and "Photos" in the
    // instruction go on to a move.
    if (!locker ||
        QFileInfo(cleanLocalPath(locker->containerURL)).completeBaseName().toStdString() ==
            instruction.name) {
        logger->renameInstructionComplete();
        group->leave();
        return;
    }
    // moveFolder puts the name into a path as it stands, so "a/b" or ".." would lead to another
    // folder. An empty name, which the instructions carry when the remote item has none, also ends
    // here and the locker keeps its present name.
    if (!isUsableCloudLockerName(instruction.name)) {
        m_collaborators.logger->info(
            "The cloud locker's new name cannot name a folder; it is not renamed, uuid: " +
                instruction.id,
            handlerCall("renameLocker(instruction:userId:)"));
        logger->renameInstructionComplete();
        group->leave();
        return;
    }
    dispatch::main().async(
        [self = shared_from_this(), locker = *locker, instruction, userId, logger, group] {
            const auto list = self->m_list.lock();
            // A locker that is not listed has no sync to ask about and goes straight on to the
            // move.
            const auto listed = listedAt(list.get(), locker.containerURL);
            // Its running sync would fail halfway through a moved folder; the next pass renames it.
            if (listed && listed->syncStateHandler().isSyncing()) {
                self->m_collaborators.logger->info(
                    "The cloud locker syncs; its rename waits for the next pass, uuid: " +
                        instruction.id,
                    handlerCall("renameLocker(instruction:userId:)"));
                logger->renameInstructionComplete();
                group->leave();
                return;
            }
            self->moveFolder(locker, instruction, userId, logger, group);
        });
}

// Called on the main queue, but does the file work on a global queue so that a slow disk does not
// block the main one. It takes over the duty to leave the group.
void ReconcileInstructionsHandler::moveFolder(const LockerInfo& locker,
                                              const CloudLocker& instruction, const QString& userId,
                                              const LoggerPtr& logger, const GroupPtr& group) {
    dispatch::globalQueue(dispatch::QoS::UserInitiated)
        .async([self = shared_from_this(), from = locker.containerURL, instruction, userId, logger,
                group] {
            const std::string id = lowerCased(instruction.id);
            // The target is "<locker directory>/<id>/<name>.<extension>". For the id "ABC" and the
            // name "Photos" the last folders are "abc" and "Photos" with the locker extension.
            const QString parent =
                self->m_collaborators.directoryProvider->makeLockerDirectory(userId).toLocalFile() +
                QLatin1Char('/') + QString::fromStdString(id);
            std::optional<QString> failure;
            // mkpath also succeeds when the folder is already there, which is the usual case for a
            // locker that only changes its name within its id folder.
            if (!QDir().mkpath(parent)) {
                failure = QStringLiteral("the folder cannot be made");
            } else {
                failure = LockerRenameFlow::moveFolder(
                    from, QUrl::fromLocalFile(
                              parent + QLatin1Char('/') + QString::fromStdString(instruction.name) +
                              QLatin1Char('.') + QLatin1String(LockerPaths::kLockerExtension)));
            }
            self->logMessage(!failure, instruction.id, ActionType::move);
            logger->renameInstructionComplete();
            group->leave();
        });
}

// Reads `succeeded` alone to choose between an info and an error line; callers turn their optional
// failure into it with a negation.
void ReconcileInstructionsHandler::logMessage(bool succeeded, const std::string& id,
                                              ActionType actionType) const {
    const std::string action = actionType == ActionType::delete_ ? "delete" : "move";
    const vexo::LogCall call = handlerCall("logMessage(result:id:actionType:)");
    if (succeeded) {
        m_collaborators.logger->info(
            "Cloud locker " + action + " action was successful, (cxsync instruction), uuid: " + id,
            call);
    } else {
        m_collaborators.logger->error(
            "Failed to " + action + " cloud locker locally (cxsync instruction), uuid: " + id,
            call);
    }
}

// Goes from the queue to the main queue and back. Unlike handleInstructions it needs no group,
// since its work is a single task.
void ReconcileInstructionsHandler::handleRemoveAccessInstructions(
    const std::string& reconcileIdentifier, const std::vector<CloudLocker>& instructions,
    dispatch::Queue& queue, std::function<void()> completion) {
    const LoggerPtr logger = makeLogger(reconcileIdentifier);
    logger->handleInstructionsStart();
    dispatch::Queue* on = &queue;
    queue.async(
        [self = shared_from_this(), logger, instructions, on, completion = std::move(completion)] {
            const std::vector<CloudLocker> removals =
                selected(instructions, CloudLocker::InstructionType::removeAccess);
            logger->removeAcessInstructionStart(removals);
            // One main-queue task: nothing reads the stored list between its emptying and its
            // refill.
            dispatch::main().async([self, removals, logger, on, completion] {
                // Emptied even when there are no removals, so ids of an earlier pass do not
                // linger. It has to come before the loop, which would otherwise lose what it had
                // just added.
                if (self->m_collaborators.settings) {
                    self->m_collaborators.settings->set(defaultsKeys::removedAccessLockersId, {});
                }
                const auto list = self->m_list.lock();
                for (const CloudLocker& removal : removals) {
                    const QString id = QString::fromStdString(removal.id);
                    // While the list is alive the id goes through it. Without one, for instance
                    // before attach, the id is appended to the setting directly.
                    if (list) {
                        list->markLockerAccessRemoved(id);
                    } else if (self->m_collaborators.settings) {
                        self->m_collaborators.settings->update(
                            defaultsKeys::removedAccessLockersId,
                            [&](QStringList& ids) { ids.append(id); });
                    }
                }
                // Posted from the end of the main-queue task, so the completion runs after the
                // loop has handled the last id.
                on->async([logger, completion] {
                    logger->removeAccessInstructionComplete();
                    logger->handleInstructionsComplete();
                    completion();
                });
            });
        });
}

}  // namespace cofferix
