/*
 * Turns the pending items of the user's identity into invitation messages. The request's result
 * moves to a background queue, where each pending item is built into a message with the keychain's
 * secret key; request errors are logged and passed on.
 */
#include "notifications/list/NotificationShareInvitesService.h"

#include "VexoLogger/Logger.h"
#include "api/components/ItemsApiComponent.h"
#include "common/ErrorText.h"
#include "identity/keychain/KeychainService.h"
#include "rx/Scheduler.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

NotificationShareInvitesService::NotificationShareInvitesService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {}

rx::Observable<std::vector<NotificationCenterMessage>>
NotificationShareInvitesService::shareInvites() {
    using Messages = std::vector<NotificationCenterMessage>;
    std::optional<std::string> identityId;
    if (const std::optional<User> user = currentUser(*m_collaborators.persistanceStorage);
        user && user->identity) {
        identityId = user->identity->id;
    }
    // The steps below capture these locals instead of this, so the observable can outlive the
    // service object.
    vexo::Logger* logger = m_collaborators.logger;
    const std::weak_ptr<KeychainServiceProtocol> keychain = m_collaborators.keychainService;
    const InvitationItemDecryption decryptItem = m_collaborators.decryptItem;
    return m_collaborators.itemsAPI->getItems(identityId, nullptr)
        .observeOn(rx::GlobalScheduler(dispatch::QoS::Background))
        .catchError([logger](
                        const rx::Error& error) -> rx::Observable<std::vector<api::LockerItem>> {
            // Logging must not swallow the failure: the same error is returned, so the subscriber
            // sees it instead of an empty list.
            logger->error("Unable to fetch notification message from itemKey " + errorText(error),
                          vexo::LogCall{.function = "shareInvites()"});
            return rx::Observable<std::vector<api::LockerItem>>::error(error);
        })
        .map([logger, keychain, decryptItem](const std::vector<api::LockerItem>& items) {
            Messages messages;
            for (const api::LockerItem& item : items) {
                if (item.itemKey.status != api::LockerStatus::pending) {
                    continue;
                }
                // The try block surrounds one item, so a bad invitation costs only itself: of
                // three pending items whose second throws, two messages remain.
                try {
                    // Looked up for each item, as the keychain service may go while the request
                    // runs; the message is then built without a secret key.
                    const auto service = keychain.lock();
                    messages.push_back(invitationMessage(
                        item, service ? service->secretKey() : std::nullopt, decryptItem));
                } catch (...) {
                    logger->error("Unable to decode notification message from itemKey " +
                                      errorText(std::current_exception()),
                                  vexo::LogCall{.function = "shareInvites()"});
                }
            }
            return messages;
        });
}

}  // namespace cofferix
