/*
 * Keeps an in-memory list of rows for lockers whose share was taken from the signed-in user. Share
 * messages add or withdraw rows, changes of the locker list drop rows whose locker has gone, an
 * acknowledgement removes its row and may delete the local locker, and sign-out empties the list.
 * Readers get the list through an observable that first applies the message it was given, while
 * the delegate is told after acknowledgements and locker list changes.
 */
#include "notifications/list/NotificationRemovedShareService.h"

#include <QFileInfo>
#include <algorithm>

#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "common/analytics/TrackableEvent.h"
#include "identity/keychain/KeychainService.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/runtime/Locker.h"

namespace cofferix {

namespace {

// The locker folder's name without its extension.
std::string lockerFolderName(const Locker& locker) {
    // completeBaseName() cuts at the last dot only, so a folder "Team.v2.ext" gives "Team.v2".
    return QFileInfo(locker.containerURL().toLocalFile()).completeBaseName().toStdString();
}

}  // namespace

std::shared_ptr<NotificationRemovedShareService> NotificationRemovedShareService::create(
    Collaborators collaborators) {
    // The constructor is private, which rules out std::make_shared. The listeners are added after
    // construction because they need the finished shared pointer.
    std::shared_ptr<NotificationRemovedShareService> service(
        new NotificationRemovedShareService(std::move(collaborators)));
    service->observeLockerListChanges();
    // The list is the signed-in user's: the next user must not see the former one's sharers.
    std::weak_ptr<NotificationRemovedShareService> weak = service;
    // The service owns userStateService, which stores this listener: a shared pointer in the
    // capture would form a cycle and keep both alive.
    service->m_collaborators.userStateService->userLogoutListeners.push_back([weak] {
        if (const auto self = weak.lock()) {
            self->m_removedSharedLockerMessages.clear();
        }
    });
    return service;
}

NotificationRemovedShareService::NotificationRemovedShareService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

void NotificationRemovedShareService::setDelegate(
    std::weak_ptr<NotificationRemovedShareServiceDelegate> delegate) {
    m_delegate = std::move(delegate);
}

// A create message withdraws the locker's row, a remove message with a sharer adds one, and other
// types change nothing. The delegate is not told here; removedShareMessages() hands the changed
// list to its observer.
void NotificationRemovedShareService::handleShareMessage(
    const std::optional<ShareMessage>& message) {
    if (!message || !message->lockerID) {
        return;
    }
    const std::string& lockerId = *message->lockerID;
    if (message->type == EventType::itemShareCreate) {
        removeMessages(lockerId);
        return;
    }
    if (message->type != EventType::itemShareRemove || !message->sharerEmail) {
        return;
    }
    // One row per locker: if the same remove message arrives twice, the first row stays with its
    // original time and sharer.
    const bool held =
        std::any_of(m_removedSharedLockerMessages.begin(), m_removedSharedLockerMessages.end(),
                    [&](const NotificationCenterMessage& m) { return m.itemUUID == lockerId; });
    if (held) {
        return;
    }
    // The name is taken now, while the locker may still be listed. It stays empty for an unlisted
    // locker, and dropMessagesOfMissingLockers() relies on that difference.
    std::optional<std::string> lockerName;
    for (const auto& locker : m_collaborators.userLockerHandler->userLockers()) {
        if (locker->uuid().toStdString() == lockerId) {
            lockerName = lockerFolderName(*locker);
            break;
        }
    }
    // A single clock reading, so that the displayed text and the date describe the same moment.
    const QDateTime now = m_collaborators.now();
    m_removedSharedLockerMessages.push_back(
        {.lockerName = lockerName,
         .itemUUID = lockerId,
         .sharerEmail = *message->sharerEmail,
         .updatedAt = notificationDisplayText(now),
         .updatedAtDate = now,
         .shareStatus = NotificationCenterMessageType::sharedLockerRemoved});
}

rx::Observable<std::vector<NotificationCenterMessage>>
NotificationRemovedShareService::removedShareMessages(const std::optional<ShareMessage>& message) {
    std::weak_ptr<NotificationRemovedShareService> weak = weak_from_this();
    return rx::Observable<std::vector<NotificationCenterMessage>>::create(
        [weak, message](rx::Observer<std::vector<NotificationCenterMessage>> observer) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // The message is applied when this runs, not when the observer subscribes. It may wait
            // for an unlock, so it looks the service up again and delivers nothing if that has
            // gone.
            const auto deliver = [weak, message, observer] {
                if (const auto service = weak.lock()) {
                    service->handleShareMessage(message);
                    observer.onNext(service->m_removedSharedLockerMessages);
                }
            };
            if (self->m_collaborators.keychainService->secretKey().has_value()) {
                deliver();
                return;
            }
            self->m_collaborators.userStateService->unlockLockerActionListeners.push_back(deliver);
        });
}

// A listed locker with its access removed is deleted and tracked as success. A listed one without
// that mark is kept, logged and tracked as a failure; an unlisted one is tracked as a failure
// without the warning. The row goes in all three cases.
void NotificationRemovedShareService::acknowledgeRemovedShare(
    const NotificationCenterMessage& message) {
    // Holds the locker beyond the loop, so the deletion happens after the iteration over the list
    // has ended.
    UserLockersHandler::LockerPtr found;
    for (const auto& locker : m_collaborators.userLockerHandler->userLockers()) {
        if (locker->uuid().toStdString() == message.itemUUID) {
            found = locker;
            break;
        }
    }
    // An MQTT message alone is no reason to delete the local copy and its unsynced changes: only
    // the account service's removed share, which the reconcile records on the locker, is.
    const bool confirmed = found && found->isAccessRemoved();
    if (found && !confirmed && m_collaborators.logger) {
        m_collaborators.logger->warning("Removed share not confirmed by the account service: " +
                                        found->uuid().toStdString());
    }
    if (confirmed) {
        m_collaborators.userLockerHandler->deleteRemovedAccessLocker(found);
    }
    if (m_collaborators.track) {
        m_collaborators.track(TrackableEvent{
            EventCategory::lockerShare,
            confirmed ? EventAction::removeFromSideBarSuccess : EventAction::removeFromSideBarFail,
            QString(), 0});
    }
    removeMessages(message.itemUUID);
    tellDelegate();
}

void NotificationRemovedShareService::observeLockerListChanges() {
    // Passing this as the context object makes Qt drop the connection when the service is
    // destroyed, which the raw capture depends on.
    QObject::connect(m_collaborators.userLockerHandler.get(),
                     &UserLockersHandler::userLockersListChanged, this,
                     [this] { dropMessagesOfMissingLockers(); });
}

// Only a row that got a name was listed when its message came, so only such a row can have lost
// its locker. A row without a name stays until it is acknowledged, the locker is shared again or
// the user signs out.
void NotificationRemovedShareService::dropMessagesOfMissingLockers() {
    const auto& lockers = m_collaborators.userLockerHandler->userLockers();
    // Ids are copied first and erased afterwards, since erasing inside the loop would invalidate
    // its iterators and the string being compared.
    std::vector<std::string> missing;
    for (const NotificationCenterMessage& message : m_removedSharedLockerMessages) {
        const bool listed = std::any_of(lockers.begin(), lockers.end(), [&](const auto& locker) {
            return locker->uuid().toStdString() == message.itemUUID;
        });
        if (message.lockerName && !listed) {
            missing.push_back(message.itemUUID);
        }
    }
    for (const std::string& itemUUID : missing) {
        removeMessages(itemUUID);
    }
    // Sent on every locker list change, even when no row was dropped.
    tellDelegate();
}

void NotificationRemovedShareService::removeMessages(const std::string& itemUUID) {
    std::erase_if(m_removedSharedLockerMessages,
                  [&](const NotificationCenterMessage& m) { return m.itemUUID == itemUUID; });
}

void NotificationRemovedShareService::tellDelegate() {
    if (const auto delegate = m_delegate.lock()) {
        delegate->removedSharesDidChange();
    }
}

}  // namespace cofferix
