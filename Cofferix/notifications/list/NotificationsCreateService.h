/*
 * Declares the service that merges three notification sources into one observable, as an interface
 * and its implementation. The sources come in through the constructor, and each call of
 * createNotifications() asks them anew.
 */
#pragma once

#include <memory>
#include <optional>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "notifications/mqtt/NotificationEvent.h"
#include "rx/Observable.h"

namespace cofferix {

// Forward declarations are enough here because the class only holds pointers to these types; the
// source file includes the full definitions.
class NotificationPendingNewUsersServiceProtocol;
class NotificationRemovedShareServiceProtocol;
class NotificationShareInvitesServiceProtocol;

class NotificationsCreateServiceProtocol {
public:
    virtual ~NotificationsCreateServiceProtocol() = default;
    // One list from the three sources, or the first source's error. Stays open after its value
    // (the removed-share source never completes) until the subscriber ends it.
    virtual rx::Observable<Notifications> createNotifications(
        const std::optional<ShareMessage>& message) = 0;
};

class NotificationsCreateService final : public NotificationsCreateServiceProtocol {
public:
    NotificationsCreateService(
        std::shared_ptr<NotificationShareInvitesServiceProtocol> shareInvitesService,
        std::shared_ptr<NotificationPendingNewUsersServiceProtocol> pendingNewUserService,
        std::weak_ptr<NotificationRemovedShareServiceProtocol> removedShareService);

    // The message goes to the removed-share source alone, which applies it before delivering its
    // list.
    rx::Observable<Notifications> createNotifications(
        const std::optional<ShareMessage>& message) override;

private:
    const std::shared_ptr<NotificationShareInvitesServiceProtocol> m_shareInvitesService;
    const std::shared_ptr<NotificationPendingNewUsersServiceProtocol> m_pendingNewUserService;
    // Not owned: the service is locked for each call, and once it has gone createNotifications()
    // completes without a value.
    const std::weak_ptr<NotificationRemovedShareServiceProtocol> m_removedShareService;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationsCreateServiceProtocol);
