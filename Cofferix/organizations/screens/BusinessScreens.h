#pragma once

#include <QObject>

#include "account/records/User.h"
#include "organizations/screens/BusinessScreenDelegates.h"
#include "uikit/screens/CallToActionViewItem.h"
#include "uikit/support/WeakRef.h"

namespace cofferix {

// The screen of a member or invitee while business accounts are off for them: the web admin
// console, or log out.
class B2BAlertScreenViewModel final : public QObject, public uikit::CallToActionViewModel {
public:
    explicit B2BAlertScreenViewModel(User user) : m_user(std::move(user)) {}

    Items items() const override;
    void primaryButtonAction() const;
    void logOutButtonAction() const;

    // Held weakly; a QObject.
    uikit::WeakRef<B2BAlertScreenViewModelDelegate> delegate;

private:
    const User m_user;
};

// The screen of an organisation owner or admin without identity keys: the console's admin page
// instead of an identity here; the other button logs out and never quits.
class OrganizationOwnerSignupViewModel final : public QObject, public uikit::CallToActionViewModel {
public:
    Items items() const override;
    void primaryButtonAction() const;
    void secondaryButtonAction() const;

    // Held weakly; a QObject.
    uikit::WeakRef<OrganizationOwnerSignupViewModelDelegate> delegate;
};

}  // namespace cofferix
