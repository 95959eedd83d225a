#pragma once

#include <QString>
#include <optional>

#include "account/records/User.h"

namespace cofferix {

// What the main view model reads of the stored account to choose its screen, each read afresh.
// GUI thread.
class AccountStatePort {
public:
    virtual ~AccountStatePort() = default;

    virtual bool appIsReady() const = 0;      // the launch refresh of the user record is done
    virtual bool hasCurrentUser() const = 0;  // a current user is stored
    virtual bool userHasKeys() const = 0;     // its identity or legacy record holds a private key
    virtual bool isSignedIn() const = 0;      // a token and a current user are stored
    virtual bool isVerified() const = 0;
    virtual bool hasAdminRole() const = 0;    // organisation role owner or admin
    virtual bool isBusinessUser() const = 0;  // an organisation user or pending invitations
    // The remote flag "businessAccountsEnabled" is on for this user.
    virtual bool businessAccountsEnabled() const = 0;
    // Stores the default folder for new lockers under "default_locker_url"; failures are ignored.
    virtual void saveDefaultLockerURL(const QString& url) = 0;

    // For the unlock.
    virtual bool hasPendingInvitations() const = 0;  // no organisation user, invitations waiting
    virtual bool hasIdentity() const = 0;
    virtual bool userStartedMigrationFlow() const = 0;
    virtual bool hasFolderItems() const = 0;
    // The stored user, whose address the business alert shows.
    virtual std::optional<User> storedUser() const = 0;
};

}  // namespace cofferix
