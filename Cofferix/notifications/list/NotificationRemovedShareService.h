#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "notifications/mqtt/NotificationEvent.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class KeychainServiceProtocol;
class UserLockersHandler;
class UserState;
struct TrackableEvent;

class NotificationRemovedShareServiceDelegate {
public:
    virtual ~NotificationRemovedShareServiceDelegate() = default;
    virtual void removedSharesDidChange() = 0;
};

class NotificationRemovedShareServiceProtocol {
public:
    virtual ~NotificationRemovedShareServiceProtocol() = default;
    virtual void setDelegate(std::weak_ptr<NotificationRemovedShareServiceDelegate> delegate) = 0;
    // Applies the message, then delivers the list once: at once while the secret key is stored,
    // else at the next unlock. Never completes; disposing leaves a deferred listener in place.
    virtual rx::Observable<std::vector<NotificationCenterMessage>> removedShareMessages(
        const std::optional<ShareMessage>& message) = 0;
    // The user's OK on a removed-share row.
    virtual void acknowledgeRemovedShare(const NotificationCenterMessage& message) = 0;
    virtual std::vector<NotificationCenterMessage> removedSharedLockerMessages() const = 0;
};

// The removed-share messages, in memory only. Main queue only.
class NotificationRemovedShareService final
    : public QObject,
      public NotificationRemovedShareServiceProtocol,
      public std::enable_shared_from_this<NotificationRemovedShareService> {
    Q_OBJECT
public:
    struct Collaborators {
        std::shared_ptr<UserState> userStateService;
        std::shared_ptr<UserLockersHandler> userLockerHandler;
        // Its "is the secret key stored" answers whether a rebuild waits for the unlock.
        std::shared_ptr<KeychainServiceProtocol> keychainService;
        std::function<void(const TrackableEvent&)> track;
        std::function<QDateTime()> now;
        vexo::Logger* logger = nullptr;
    };

    // Listens to the locker list and to the sign-out.
    static std::shared_ptr<NotificationRemovedShareService> create(Collaborators collaborators);

    void setDelegate(std::weak_ptr<NotificationRemovedShareServiceDelegate> delegate) override;
    rx::Observable<std::vector<NotificationCenterMessage>> removedShareMessages(
        const std::optional<ShareMessage>& message) override;
    void acknowledgeRemovedShare(const NotificationCenterMessage& message) override;
    std::vector<NotificationCenterMessage> removedSharedLockerMessages() const override {
        return m_removedSharedLockerMessages;
    }

    void handleShareMessage(const std::optional<ShareMessage>& message);
    void dropMessagesOfMissingLockers();

private:
    explicit NotificationRemovedShareService(Collaborators collaborators);
    void observeLockerListChanges();
    void removeMessages(const std::string& itemUUID);
    void tellDelegate();

    const Collaborators m_collaborators;
    std::vector<NotificationCenterMessage> m_removedSharedLockerMessages;
    std::weak_ptr<NotificationRemovedShareServiceDelegate> m_delegate;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationRemovedShareServiceProtocol);
