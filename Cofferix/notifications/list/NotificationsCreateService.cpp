/*
 * Combines share invitations, pending new users and removed shares into one Notifications value.
 * The zip emits once each source has delivered, so while the secret key is absent the
 * removed-share source holds back the whole result until the unlock.
 */
#include "notifications/list/NotificationsCreateService.h"

#include "notifications/list/NotificationPendingNewUsersService.h"
#include "notifications/list/NotificationRemovedShareService.h"
#include "notifications/list/NotificationShareInvitesService.h"
#include "rx/Zip.h"

namespace cofferix {

NotificationsCreateService::NotificationsCreateService(
    std::shared_ptr<NotificationShareInvitesServiceProtocol> shareInvitesService,
    std::shared_ptr<NotificationPendingNewUsersServiceProtocol> pendingNewUserService,
    std::weak_ptr<NotificationRemovedShareServiceProtocol> removedShareService)
    : m_shareInvitesService(std::move(shareInvitesService)),
      m_pendingNewUserService(std::move(pendingNewUserService)),
      m_removedShareService(std::move(removedShareService)) {}

rx::Observable<Notifications> NotificationsCreateService::createNotifications(
    const std::optional<ShareMessage>& message) {
    using Messages = std::vector<NotificationCenterMessage>;
    const auto removedShares = m_removedShareService.lock();
    if (!removedShares) {
        // Without the removed-share service the stream completes with no value, so the subscriber
        // gets neither a list nor an error.
        return rx::Observable<Notifications>::empty();
    }
    return rx::zip(m_shareInvitesService->shareInvites(),
                   m_pendingNewUserService->newUserPendingSharesInvites(),
                   removedShares->removedShareMessages(message))
        .map([](const std::tuple<Messages, Messages, Messages>& lists) {
            // The tuple follows the argument order of the zip, which must match the field order of
            // Notifications; all three lists have the same type, so the compiler would not notice
            // a swap.
            return Notifications{std::get<0>(lists), std::get<1>(lists), std::get<2>(lists)};
        });
}

}  // namespace cofferix
