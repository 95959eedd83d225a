#pragma once

#include <functional>
#include <memory>

#include "common/analytics/TrackableEvent.h"
#include "rx/DisposeBag.h"
#include "shell/integrations/LogoutServicePort.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class APIServiceProtocol;
class CXCoreClientProtocol;
class DialogPresenter;
class FolderItemsStorageProtocol;
class KeychainStringStore;
class NotificationCenterConnectionPort;
class OptionItemService;
class PersistentStorage;
class SettingsStorageServiceProtocol;
class UserState;

// Signs the user out: asks first while a cloud locker syncs (unless forced), forgets the user's
// session, records, key and caches, ends the vault token at the service and tells the
// delegates. Both tokens leave the keychain before the service is asked, so a sign-out that
// never hears back leaves no token behind. GUI thread.
class LogoutService final : public LogoutServicePort,
                            public std::enable_shared_from_this<LogoutService> {
public:
    // Collaborators left empty are neighbours not built yet: their step does nothing.
    struct Collaborators {
        std::shared_ptr<APIServiceProtocol> apiService;
        // removeCachedPrivateData() of the private-key validator, then the emptying of its
        // waiting requests, unanswered.
        std::function<void()> forgetPrivateData;
        std::shared_ptr<NotificationCenterConnectionPort> ncConnectionService;
        std::shared_ptr<PersistentStorage> persistentStorage;
        KeychainStringStore* keychain = nullptr;
        std::shared_ptr<FolderItemsStorageProtocol> folderItemsStorage;
        std::shared_ptr<OptionItemService> optionItemService;
        // Switches the cloud locker list reconciler's first-reconciliation report back on.
        std::function<void()> enableReconcilerAnalytics;
        std::shared_ptr<SettingsStorageServiceProtocol> settingsStorageService;
        std::shared_ptr<UserState> userState;
        std::shared_ptr<CXCoreClientProtocol> cxCoreDestroyService;
        // Whether one of the user's lockers syncs; none: no locker syncs.
        std::function<bool()> anyLockerSyncing;
        std::shared_ptr<DialogPresenter> dialogs;
        std::function<void(const TrackableEvent&)> trackEvent;
        vexo::Logger* logger = nullptr;
    };

    static std::shared_ptr<LogoutService> create(Collaborators collaborators);

    void logout(ActionSelectedFrom from) override;
    void resetUserData();

private:
    explicit LogoutService(Collaborators collaborators);
    void finishLogout();

    Collaborators m_collaborators;
    rx::DisposeBag m_disposeBag;
};

}  // namespace cofferix

// Registered under its protocol's name too; the shell reaches it through LogoutServicePort.
template <>
struct cofferix::ServiceName<cofferix::LogoutService> {
    static constexpr std::string_view value = "LogoutServiceProtocol";
};
