#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "account/AccountCompletion.h"
#include "api/ApiRequestable.h"
#include "foundation/ServiceName.h"

class QByteArray;

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class FolderItemsStorageProtocol;
class KeychainStringStore;
class PersistentStorage;
class SubscriptionStatusServiceProtocol;

// Keeps the stored user fresh: the current user, then its identity (or, without one, its legacy
// key record), then the identity items and the subscription status side by side. GUI thread.
class UserServiceProtocol {
public:
    virtual ~UserServiceProtocol() = default;

    // Keeps `initialCompletion` (dropping an earlier one, which then never runs), replaces the
    // refresh timer with a new one of 3600 s and fires it at once. The completion runs once,
    // after the first tick: at once with success when no user is stored.
    virtual void startUpdatingUserData(AccountCompletion initialCompletion) = 0;
    // Runs the refresh once; the completion runs exactly once, on the main queue.
    virtual void fetchCurrentUser(AccountCompletion completion) = 0;
};

class UserService final : public QObject,
                          public UserServiceProtocol,
                          public std::enable_shared_from_this<UserService> {
public:
    static constexpr int updateUserTimerIntervalSeconds = 3600;

    struct Collaborators {
        std::shared_ptr<APIServiceProtocol> apiService;
        std::shared_ptr<SubscriptionStatusServiceProtocol> subscriptionService;
        std::shared_ptr<FolderItemsStorageProtocol> folderItems;
        std::shared_ptr<PersistentStorage> settings;
        KeychainStringStore* keychain = nullptr;  // outlives the service
        // The user state's ready check, run after each stored answer.
        std::function<void()> notifyUserBecameReady;
    };
    // `logger` must outlive the service.
    static std::shared_ptr<UserService> create(Collaborators collaborators, vexo::Logger& logger);

    void startUpdatingUserData(AccountCompletion initialCompletion) override;
    void fetchCurrentUser(AccountCompletion completion) override;

    // The timer's tick.
    void updateUserData();
    const QTimer* updateUserDataTimer() const { return m_updateUserDataTimer.get(); }

private:
    UserService(Collaborators collaborators, vexo::Logger& logger);

    // Runs the request; a failure ends the chain with it, as does a service gone meanwhile.
    void execute(ApiRequest request, AccountCompletion completion,
                 std::function<void(UserService&, const QByteArray&)> onBody);
    void requestIdentity(AccountCompletion completion);
    void requestLegacyKeyRecord(AccountCompletion completion);
    // Step 6: the items refresh and the subscription update side by side.
    void refreshItemsAndSubscription(AccountCompletion completion);
    void store(bool identity, const QByteArray& bytes);
    // Removes "token" and "renew_token"; failures are ignored.
    void removeTokens();

    const Collaborators m_collaborators;
    vexo::Logger& m_logger;
    std::unique_ptr<QTimer> m_updateUserDataTimer;
    AccountCompletion m_initialCompletion;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, UserServiceProtocol);
