#pragma once

#include "shell/AccountStatePort.h"

namespace cofferix {

// The account state while no store exists yet: nothing is stored, so the user is signed out.
class NothingStoredAccountState final : public AccountStatePort {
public:
    bool appIsReady() const override { return false; }
    bool hasCurrentUser() const override { return false; }
    bool userHasKeys() const override { return false; }
    bool isSignedIn() const override { return false; }
    bool isVerified() const override { return false; }
    bool hasAdminRole() const override { return false; }
    bool isBusinessUser() const override { return false; }
    bool businessAccountsEnabled() const override { return false; }
    void saveDefaultLockerURL(const QString&) override {}
    bool hasPendingInvitations() const override { return false; }
    bool hasIdentity() const override { return false; }
    bool userStartedMigrationFlow() const override { return false; }
    bool hasFolderItems() const override { return false; }
    std::optional<User> storedUser() const override { return std::nullopt; }
};

}  // namespace cofferix
