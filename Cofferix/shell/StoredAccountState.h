#pragma once

#include <memory>

#include "shell/AccountStatePort.h"

namespace cofferix {

class KeychainStringStore;
class PersistentStorage;

// The account state read afresh from what is stored: the current user in the settings and the
// vault token in the Secret Service. The launch refresh of the user record is not run here, so
// the app is not ready yet: a user with keys gets the master-password screen. GUI thread.
class StoredAccountState final : public AccountStatePort {
public:
    StoredAccountState(std::shared_ptr<PersistentStorage> settings, KeychainStringStore& keychain);

    bool appIsReady() const override { return false; }
    bool hasCurrentUser() const override;
    bool userHasKeys() const override;
    bool isSignedIn() const override;
    bool isVerified() const override;
    bool hasAdminRole() const override;
    bool isBusinessUser() const override;
    QList<FeatureFlag> features() const override { return {}; }
    void saveDefaultLockerURL(const QString& url) override;
    bool hasPendingInvitations() const override;
    bool hasIdentity() const override;
    bool userStartedMigrationFlow() const override;
    bool hasFolderItems() const override { return false; }

private:
    std::shared_ptr<PersistentStorage> m_settings;
    KeychainStringStore& m_keychain;
};

}  // namespace cofferix
