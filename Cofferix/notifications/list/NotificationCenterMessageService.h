#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterListStatus.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "notifications/list/NotificationFilterService.h"
#include "notifications/list/NotificationRemovedShareService.h"
#include "notifications/mqtt/NotificationEvent.h"
#include "rx/BehaviorRelay.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class MqttManagerProtocol;
class NotificationCenterStatusServiceProtocol;
class NotificationsCreateServiceProtocol;
class UserState;

class NotificationCenterMessageServiceDelegate {
public:
    virtual ~NotificationCenterMessageServiceDelegate() = default;
    // After every value of the list, on the thread that published it.
    virtual void messagesDidChange() = 0;
};

class NotificationCenterMessageServiceProtocol {
public:
    virtual ~NotificationCenterMessageServiceProtocol() = default;
    virtual void setDelegate(std::weak_ptr<NotificationCenterMessageServiceDelegate> delegate) = 0;
    // None until the first rebuild has delivered.
    virtual rx::BehaviorRelay<std::optional<Notifications>>& currentMessagesSubject() = 0;
    // The centre scene signals each click on the notifications item here.
    virtual rx::PublishSubject<rx::Unit>& updateNotificationStatus() = 0;
    virtual std::shared_ptr<NotificationRemovedShareServiceProtocol> removedShareService()
        const = 0;
    // Builds, filters and publishes a list when subscribed; the source's error passes on.
    virtual rx::Observable<Notifications> createMessages(
        const std::optional<ShareMessage>& message) = 0;
    // Hides the message from now on; a filter that cannot be stored is logged.
    virtual void discardMessage(const NotificationCenterMessage& message) = 0;
    // The list status at each later list and each signal; ends with the status service's error.
    virtual rx::Observable<NotificationCenterListStatus> notificationStatus() = 0;
};

// The waiting shares without those the filters discard; the other kinds are never filtered.
std::vector<NotificationCenterMessage> applyFilters(
    const std::vector<NotificationCenterMessage>& messages,
    const std::vector<NotificationFilterInfo>& filters);

// The hub of the notification list: rebuilt on an accepted connection, an unlock and a share
// created or removed for the user, emptied at sign-out. Safe from any thread: a rebuild
// publishes on the thread where its last source delivered.
class NotificationCenterMessageService final
    : public NotificationCenterMessageServiceProtocol,
      public NotificationFilterServiceDelegate,
      public NotificationRemovedShareServiceDelegate,
      public std::enable_shared_from_this<NotificationCenterMessageService> {
public:
    struct Collaborators {
        std::shared_ptr<MqttManagerProtocol> mqttClient;
        std::shared_ptr<UserState> userStateService;
        std::shared_ptr<NotificationCenterStatusServiceProtocol> statusService;
        std::shared_ptr<NotificationRemovedShareServiceProtocol> removedShareService;
        std::shared_ptr<NotificationFilterServiceProtocol> filterService;
        std::shared_ptr<NotificationsCreateServiceProtocol> notificationCreateService;
        vexo::Logger* logger = nullptr;
    };

    // Becomes the filter and removed-share services' delegate and starts listening.
    static std::shared_ptr<NotificationCenterMessageService> create(Collaborators collaborators);

    void setDelegate(std::weak_ptr<NotificationCenterMessageServiceDelegate> delegate) override;
    rx::BehaviorRelay<std::optional<Notifications>>& currentMessagesSubject() override {
        return m_currentMessagesSubject;
    }
    rx::PublishSubject<rx::Unit>& updateNotificationStatus() override {
        return m_updateNotificationStatus;
    }
    std::shared_ptr<NotificationRemovedShareServiceProtocol> removedShareService() const override {
        return m_collaborators.removedShareService;
    }
    rx::Observable<Notifications> createMessages(
        const std::optional<ShareMessage>& message) override;
    void discardMessage(const NotificationCenterMessage& message) override;
    rx::Observable<NotificationCenterListStatus> notificationStatus() override;

    void filtersDidChange() override;
    void removedSharesDidChange() override;

private:
    explicit NotificationCenterMessageService(Collaborators collaborators);
    void startListening();

    const Collaborators m_collaborators;
    rx::DisposeBag m_disposeBag;
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<NotificationCenterMessageServiceDelegate> m_delegate;  // under m_delegateMutex
    rx::BehaviorRelay<std::optional<Notifications>> m_currentMessagesSubject{std::nullopt};
    rx::PublishSubject<rx::Unit> m_updateNotificationStatus;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationCenterMessageServiceProtocol);
