#pragma once

#include <memory>
#include <vector>

#include "foundation/ServiceName.h"
#include "notifications/list/NotificationCenterMessage.h"
#include "rx/Observable.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;
class ShareApiComponentProtocol;

class NotificationPendingNewUsersServiceProtocol {
public:
    virtual ~NotificationPendingNewUsersServiceProtocol() = default;
    // The shares made to the user's address before the user had an account, newest first; one
    // array on the global background queue, or the request's error.
    virtual rx::Observable<std::vector<NotificationCenterMessage>>
    newUserPendingSharesInvites() = 0;
};

// Holds no mutable state.
class NotificationPendingNewUsersService final : public NotificationPendingNewUsersServiceProtocol {
public:
    NotificationPendingNewUsersService(std::shared_ptr<ShareApiComponentProtocol> shareApi,
                                       std::shared_ptr<PersistentStorage> persistanceStorage,
                                       vexo::Logger& logger);

    rx::Observable<std::vector<NotificationCenterMessage>> newUserPendingSharesInvites() override;

private:
    const std::shared_ptr<ShareApiComponentProtocol> m_shareApi;
    const std::shared_ptr<PersistentStorage> m_persistanceStorage;
    vexo::Logger& m_logger;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, NotificationPendingNewUsersServiceProtocol);
