#pragma once

#include <memory>
#include <vector>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "notifications/list/NotificationInvitationMessage.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class ItemsApiComponentProtocol;
class KeychainServiceProtocol;
class PersistentStorage;

class NotificationShareInvitesServiceProtocol {
public:
    virtual ~NotificationShareInvitesServiceProtocol() = default;
    // The invitations the user has neither accepted nor declined, in the order received; one
    // array on the global background queue, or the request's error (CommonError userNotFound at
    // once without an identity).
    virtual rx::Observable<std::vector<NotificationCenterMessage>> shareInvites() = 0;
};

// The folder items of the user's identity whose key is pending. Holds no mutable state.
class NotificationShareInvitesService final : public NotificationShareInvitesServiceProtocol {
public:
    struct Collaborators {
        std::shared_ptr<ItemsApiComponentProtocol> itemsAPI;
        std::shared_ptr<PersistentStorage> persistanceStorage;
        // Held without ownership by the message building.
        std::weak_ptr<KeychainServiceProtocol> keychainService;
        InvitationItemDecryption decryptItem;
        vexo::Logger* logger = nullptr;
    };

    explicit NotificationShareInvitesService(Collaborators collaborators);

    rx::Observable<std::vector<NotificationCenterMessage>> shareInvites() override;

private:
    const Collaborators m_collaborators;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationShareInvitesServiceProtocol);
