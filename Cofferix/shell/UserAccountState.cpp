/*
 * Answers questions about the account by passing each one to the collaborator that knows it.
 * Readiness and keys come from the user state, sign-in from the injected check, and verification,
 * role, identity and invitations from the stored user, read again on each call. The feature flags
 * and the folder items cache may be missing, and their answers are then false.
 */
#include "shell/UserAccountState.h"

#include "account/user/UserState.h"
#include "flags/FeatureRepositoryProtocol.h"
#include "organizations/services/OrganizationInviteService.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageProtocol.h"

namespace cofferix {

UserAccountState::UserAccountState(Collaborators collaborators)
    : m_collaborators(std::move(collaborators)) {
    // These four are used without a null check, while features and folderItems are tested where
    // they are read. The assertion is active in debug builds only. The keychain is a plain pointer
    // that is not owned, so it must outlive this object.
    Q_ASSERT(m_collaborators.userState && m_collaborators.settings && m_collaborators.keychain &&
             m_collaborators.signedIn);
}

bool UserAccountState::appIsReady() const {
    return m_collaborators.userState->appIsReady();
}

bool UserAccountState::hasCurrentUser() const {
    return currentUser(*m_collaborators.settings).has_value();
}

bool UserAccountState::userHasKeys() const {
    return m_collaborators.userState->userHasKeys();
}

bool UserAccountState::isSignedIn() const {
    return m_collaborators.signedIn();
}

bool UserAccountState::isVerified() const {
    const auto user = currentUser(*m_collaborators.settings);
    return user && user->verified;
}

bool UserAccountState::hasAdminRole() const {
    const auto user = currentUser(*m_collaborators.settings);
    // Without a user the role is empty and equals neither value below, so the answer is false.
    const auto role = user ? user->organizationUserRole() : std::nullopt;
    return role == User::OrganizationUserRole::owner || role == User::OrganizationUserRole::admin;
}

bool UserAccountState::isBusinessUser() const {
    const auto user = currentUser(*m_collaborators.settings);
    // One open invitation is enough without a membership; an invitation list that is present but
    // empty is not.
    return user && (user->organizationUser ||
                    (user->organizationInvites && !user->organizationInvites->empty()));
}

bool UserAccountState::businessAccountsEnabled() const {
    return m_collaborators.features && m_collaborators.features->isBusinessAccountsEnabled();
}

void UserAccountState::saveDefaultLockerURL(const QString& url) {
    try {
        m_collaborators.keychain->saveString(KeychainValueKey::defaultLockerURL, url);
    } catch (const KeychainError&) {
        // Only a default for the next new locker: nothing to tell the user.
    }
}

bool UserAccountState::hasPendingInvitations() const {
    return userHasPendingOrganizationInvites(currentUser(*m_collaborators.settings));
}

bool UserAccountState::hasIdentity() const {
    const auto user = currentUser(*m_collaborators.settings);
    return user && user->identity.has_value();
}

bool UserAccountState::userStartedMigrationFlow() const {
    return m_collaborators.settings->get(defaultsKeys::userStartedMigrationFlow).value_or(false);
}

bool UserAccountState::hasFolderItems() const {
    // A missing cache, a missing list and an empty list all read as no folder items.
    const auto items = m_collaborators.folderItems ? m_collaborators.folderItems->items() : nullptr;
    return items && !items->empty();
}

std::optional<User> UserAccountState::storedUser() const {
    return currentUser(*m_collaborators.settings);
}

}  // namespace cofferix
