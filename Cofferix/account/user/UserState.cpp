#include "account/user/UserState.h"

#include "VexoLogger/Logger.h"
#include "account/user/UserService.h"
#include "foundation/AppDependencies.h"
#include "shell/DialogPresenter.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

const vexo::LogCall& startCall() {
    static const vexo::LogCall call{.function = "start()"};
    return call;
}

}  // namespace

UserState::UserState(std::shared_ptr<UserServiceProtocol> userService,
                     std::shared_ptr<DialogPresenter> dialogs,
                     std::shared_ptr<PersistentStorage> settings, KeychainStringStore& keychain,
                     vexo::Logger& logger)
    : m_userService(std::move(userService)),
      m_dialogs(std::move(dialogs)),
      m_settings(std::move(settings)),
      m_keychain(keychain),
      m_logger(logger) {}

std::shared_ptr<UserState> UserState::shared() {
    return dependencyResolver().resolve<UserState>();
}

bool UserState::userHasKeys() const {
    const auto user = currentUser(*m_settings, m_logger);
    if (!user) {
        return false;
    }
    if (user->identity && user->identity->keys && user->identity->keys->encryptedPrivateKey) {
        return true;
    }
    return user->keychain.has_value();
}

bool UserState::isUserReady() const {
    if (!m_keychain.loadString(KeychainValueKey::token)) {
        return false;
    }
    const auto user = currentUser(*m_settings, m_logger);
    return user && user->verified && userHasKeys();
}

void UserState::notifyUserBecameReady() {
    if (!isUserReady()) {
        return;
    }
    // A listener may add listeners for the next time.
    const auto listeners = std::exchange(userBecameReadyListeners, {});
    for (const auto& listener : listeners) {
        listener();
    }
}

void UserState::notifyUnlockLockerAction() {
    unlockLockerActionListenersPublisher.onNext(rx::Unit{});
    const auto listeners = std::exchange(unlockLockerActionListeners, {});
    for (const auto& listener : listeners) {
        listener();
    }
}

void UserState::notifyLockLockerAction() {
    const auto listeners = lockLockerActionListeners;
    for (const auto& listener : listeners) {
        listener();
    }
    lockLockerActionListenersPublisher.onNext(rx::Unit{});
}

void UserState::start(Listener ready) {
    const std::weak_ptr<UserState*> alive = m_alive;
    auto becameReady = [alive, ready = std::move(ready)] {
        if (const auto self = alive.lock()) {
            (*self)->m_appIsReady = true;
            if (ready) {
                ready();
            }
        }
    };
    m_userService->startUpdatingUserData([alive, becameReady = std::move(becameReady)](
                                             const std::optional<CommonError>& failure) {
        const auto self = alive.lock();
        if (!self) {
            return;
        }
        UserState& state = **self;
        if (!failure) {
            state.m_logger.info("Refreshed user data on app launch", startCall());
            becameReady();
            return;
        }
        const QString description = failure->errorDescription();
        state.m_logger.error("Couldnt update user on app launch: " + description.toStdString(),
                             startCall());
        state.m_dialogs->showAlert({description, std::nullopt,
                                    uikit::localizedString(QStringLiteral("close")), std::nullopt},
                                   [becameReady](DialogPresenter::AlertButton) { becameReady(); });
    });
}

}  // namespace cofferix
