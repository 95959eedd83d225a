/*
 * Runs the unlock for a typed password and turns its outcome into delegate calls. The password
 * sits in a shared holder that the value, error and completion handlers all reach, and whichever
 * ends the unlock empties it. The remaining methods pass screen events straight on to the
 * observers.
 */
#include "identity/unlock/MasterPasswordViewModel.h"

#include <QPointer>

#include "common/CommonError.h"
#include "cxinterface/CXSecretBytes.h"
#include "identity/unlock/Unlockable.h"
#include "rx/Scheduler.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

UnlockMasterViewModel UnlockMasterViewModel::standard() {
    return {uikit::localizedString(QStringLiteral("enter_master_password_title")),
            uikit::localizedString(QStringLiteral("enter_master_password_subtitle")), true, true};
}

MasterPasswordViewModel::MasterPasswordViewModel(std::shared_ptr<Unlockable> unlockService,
                                                 QObject* parent)
    : QObject(parent), m_unlockService(std::move(unlockService)) {}

MasterPasswordViewModel::~MasterPasswordViewModel() = default;

void MasterPasswordViewModel::unlock(const CXSecretBytes& password) {
    // The handlers test this pointer before they touch a member; it turns null once the view model
    // is destroyed.
    QPointer<MasterPasswordViewModel> self(this);
    // The password and the subscription go as soon as the unlock has ended.
    auto held = std::make_shared<std::optional<CXSecretBytes>>(password);
    // The holder is emptied before the null test, so the password goes even when no view model is
    // left to tell.
    const auto failed = [self, held](rx::Error error) {
        held->reset();
        if (!self) {
            return;
        }
        const uikit::WrongPasswordAlertContent content = uikit::makeWrongPasswordAlert(error, true);
        self->m_delegates.invoke(
            [&](MasterPasswordViewModelDelegate& delegate) { delegate.showUnlockError(content); });
    };
    // Without a service nothing is subscribed, and the observers hear of the failure before unlock
    // returns.
    if (!m_unlockService) {
        failed(std::make_exception_ptr(CommonError::userNotFound()));
        return;
    }
    m_unlocks.subscribe(
        m_unlockService->unlock(password, ActionSelectedFrom::mainApp)
            .observeOn(rx::MainScheduler()),
        [self, held](const CXSecretBytes& key) {
            // An empty holder means this unlock has already been reported, so a second value is
            // dropped.
            if (!self || !held->has_value()) {
                return;
            }
            const CXSecretBytes typed = std::move(**held);
            held->reset();
            self->m_delegates.invoke(
                [&](MasterPasswordViewModelDelegate& delegate) { delegate.didUnlock(key, typed); });
        },
        failed, [held] { held->reset(); });
}

void MasterPasswordViewModel::forgotPasswordSelected() {
    m_delegates.invoke(
        [](MasterPasswordViewModelDelegate& delegate) { delegate.forgotPassword(); });
}

void MasterPasswordViewModel::unlockAnimationFinished() {
    m_delegates.invoke(
        [](MasterPasswordViewModelDelegate& delegate) { delegate.unlockAnimationDidFinish(); });
}

}  // namespace cofferix
