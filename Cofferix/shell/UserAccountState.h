#pragma once

#include <memory>

#include "shell/AccountStatePort.h"
#include "shell/inactivity/SignedIn.h"

namespace cofferix {

class FeatureRepositoryProtocol;
class FolderItemsStorageProtocol;
class KeychainStringStore;
class PersistentStorage;
class UserState;

// The account state as the user's services answer it: the user state (whether the launch
// refresh is done, whether the user has keys), the stored user, the sign-in check, the remote
// flags and the cache of folder items. Every answer is read afresh. GUI thread.
class UserAccountState final : public AccountStatePort {
public:
    struct Collaborators {
        std::shared_ptr<UserState> userState;
        std::shared_ptr<FeatureRepositoryProtocol> features;
        std::shared_ptr<FolderItemsStorageProtocol> folderItems;
        std::shared_ptr<PersistentStorage> settings;
        KeychainStringStore* keychain = nullptr;
        SignedInCheck signedIn;
    };
    explicit UserAccountState(Collaborators collaborators);

    bool appIsReady() const override;
    bool hasCurrentUser() const override;
    bool userHasKeys() const override;
    bool isSignedIn() const override;
    bool isVerified() const override;
    bool hasAdminRole() const override;
    bool isBusinessUser() const override;
    bool businessAccountsEnabled() const override;
    void saveDefaultLockerURL(const QString& url) override;
    bool hasPendingInvitations() const override;
    bool hasIdentity() const override;
    bool userStartedMigrationFlow() const override;
    bool hasFolderItems() const override;
    std::optional<User> storedUser() const override;

private:
    Collaborators m_collaborators;
};

}  // namespace cofferix
