/*
 * Signs out in two stages: logout() tracks the request and may put a question to the user, then
 * finishLogout() clears the user's data, closes the notification centre's connection and tells the
 * delegates. resetUserData() does the clearing, skips the steps whose collaborator is empty, and
 * sends the service's sign-out request last. Neither the end of the core session nor that request
 * is waited for, so both may still be under way when the delegates hear of the sign-out.
 */
#include "signin/LogoutService.h"

#include "VexoLogger/Logger.h"
#include "account/user/UserState.h"
#include "api/APIService.h"
#include "api/ApiRequests.h"
#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreError.h"
#include "shell/DialogPresenter.h"
#include "signin/NotificationCenterConnectionPort.h"
#include "storage/accountsettings/SettingsStorageServiceProtocol.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/optionitem/OptionItemService.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/FolderItemsStorageProtocol.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

const vexo::LogCall& resetCall() {
    static const vexo::LogCall call{.function = "resetUserData()"};
    return call;
}

}  // namespace

// The constructor is private, so std::make_shared cannot reach it. The shared_ptr made here is
// also what lets weak_from_this() work in logout().
std::shared_ptr<LogoutService> LogoutService::create(Collaborators collaborators) {
    return std::shared_ptr<LogoutService>(new LogoutService(std::move(collaborators)));
}

LogoutService::LogoutService(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    // These three are used below without a null test, so they must be supplied. Q_ASSERT checks
    // this in debug builds only.
    Q_ASSERT(m_collaborators.persistentStorage && m_collaborators.keychain &&
             m_collaborators.logger);
}

void LogoutService::logout(ActionSelectedFrom from) {
    // Tracked before the question is asked, so a sign-out that the user then cancels is counted
    // too.
    if (m_collaborators.trackEvent) {
        TrackableEvent event{EventCategory::fileManagement, EventAction::logoutAction, QString(),
                             0};
        event.cd2 = rawValue(from);
        m_collaborators.trackEvent(event);
    }
    const bool syncing = m_collaborators.anyLockerSyncing && m_collaborators.anyLockerSyncing();
    // The question needs all three: a syncing locker, a reason other than token expiration, and a
    // presenter to show it. With a syncing locker and an expired token the test is false || true,
    // and the sign-out runs at once.
    if (!syncing || from == ActionSelectedFrom::forcedDueToTokenExpiration ||
        !m_collaborators.dialogs) {
        finishLogout();
        return;
    }
    // The answer can come long after this call returns. The weak pointer keeps the open alert from
    // holding the service, and an answer after its end does nothing.
    const std::weak_ptr<LogoutService> weak = weak_from_this();
    m_collaborators.dialogs->showAlert(
        {uikit::localizedString(QStringLiteral("logout_on_sync_alert_title")),
         uikit::localizedString(QStringLiteral("logout_on_sync_alert_body")),
         uikit::localizedString(QStringLiteral("logout_alert_logout_button")),
         uikit::localizedString(QStringLiteral("logout_alert_cancel_button"))},
        [weak](DialogPresenter::AlertButton button) {
            // The log-out text is passed ahead of the cancel text, so the first button means log
            // out; swapping the two texts would make cancel sign the user out. Another answer
            // leaves the user's data as it is.
            if (const auto self = weak.lock();
                self && button == DialogPresenter::AlertButton::first) {
                self->finishLogout();
            }
        });
}

void LogoutService::finishLogout() {
    resetUserData();
    if (m_collaborators.ncConnectionService) {
        m_collaborators.ncConnectionService->disconnect();
    }
    // Told last, so a delegate that reads the settings or the keychain finds them already cleared.
    delegates.invoke([](LogoutServiceDelegate& delegate) { delegate.didLogout(); });
}

void LogoutService::resetUserData() {
    vexo::Logger& logger = *m_collaborators.logger;
    // A failure to end the core session is only logged, and the local clearing below goes on
    // without it. The handler keeps a reference to the logger, which must therefore outlive the
    // subscription.
    if (m_collaborators.cxCoreDestroyService) {
        m_collaborators.cxCoreDestroyService->destroy()
            .subscribe({},
                       [&logger](rx::Error error) {
                           logger.error("Error on cxCoreDestroyService.destroySession: " +
                                            describeCoreError(error).toStdString(),
                                        resetCall());
                       })
            .disposed(m_disposeBag);
    }
    // The notification centre's settings, the user's records, the migration marker and the share
    // question; then allowChoosingOldLocker.
    m_collaborators.persistentStorage->removeSignedOutUserSettings();
    KeychainStringStore& keychain = *m_collaborators.keychain;
    // A keychain failure here is dropped, so that it cannot stop the steps that follow.
    try {
        keychain.remove(KeychainValueKey::defaultLockerURL);
    } catch (const KeychainError&) {
    }
    if (m_collaborators.userState) {
        // The loop runs over a copy, so a listener may add or remove listeners while it is called
        // without invalidating the iteration.
        const auto listeners = m_collaborators.userState->userLogoutListeners;
        for (const auto& listener : listeners) {
            listener();
        }
    }
    if (m_collaborators.forgetPrivateData) {
        m_collaborators.forgetPrivateData();
    }
    if (m_collaborators.folderItemsStorage) {
        m_collaborators.folderItemsStorage->emptyItems();
    }
    if (m_collaborators.optionItemService) {
        m_collaborators.optionItemService->setStorageObserverStarted(false);
    }
    if (m_collaborators.settingsStorageService) {
        m_collaborators.settingsStorageService->clear();
    }
    if (m_collaborators.enableReconcilerAnalytics) {
        m_collaborators.enableReconcilerAnalytics();
    }
    // Both tokens go before the service is asked: a sign-out that never hears back (the program
    // ends first) must not leave a token behind. The request carries the token that was read.
    const std::optional<QString> token = keychain.loadString(KeychainValueKey::token);
    // A keychain failure is logged and does not end the sign-out: the service is still asked below
    // to end the token read above.
    try {
        keychain.remove(KeychainValueKey::token);
        keychain.remove(KeychainValueKey::renewToken);
    } catch (const KeychainError& error) {
        logger.error("Failed to delete auth session: " + error.localizedDescription().toStdString(),
                     resetCall());
    }
    // Without a token there is no session to name to the service. The local clearing is complete
    // at this point, so returning skips only the request.
    if (!token || token->isEmpty() || !m_collaborators.apiService) {
        return;
    }
    // Its own 401 must start no renewal: the token is already gone from the keychain.
    m_collaborators.apiService->executeRequest(
        ApiRequestBuilderToken::logout(), nullptr, [](RequestResult) {},
        RequestOptions{.renewal = false, .authorizationToken = *token});
}

}  // namespace cofferix
