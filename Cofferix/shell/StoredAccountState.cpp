/*
 * Answers questions about the account by reading the stored user again on each call and keeping no
 * copy, so a change in the settings shows in the next answer. With no stored user, the answers
 * about that user are false. Being signed in also takes a token in the keychain, and the migration
 * flag comes straight from the settings.
 */
#include "shell/StoredAccountState.h"

#include "VexoLogger/Logger.h"
#include "storage/keychain/KeychainError.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

StoredAccountState::StoredAccountState(std::shared_ptr<PersistentStorage> settings,
                                       KeychainStringStore& keychain)
    : m_settings(std::move(settings)), m_keychain(keychain) {}

bool StoredAccountState::hasCurrentUser() const {
    return currentUser(*m_settings).has_value();
}

bool StoredAccountState::userHasKeys() const {
    const auto user = currentUser(*m_settings);
    if (!user) {
        return false;
    }
    // An identity without an encrypted private key does not settle it: the user's own keychain
    // entry still counts as keys.
    if (user->identity && user->identity->keys && user->identity->keys->encryptedPrivateKey) {
        return true;
    }
    return user->keychain.has_value();
}

bool StoredAccountState::isSignedIn() const {
    // A token without a stored user, or a user without a token, reads as signed out.
    return m_keychain.loadString(KeychainValueKey::token).has_value() && hasCurrentUser();
}

bool StoredAccountState::isVerified() const {
    const auto user = currentUser(*m_settings);
    return user && user->verified;
}

bool StoredAccountState::hasAdminRole() const {
    const auto user = currentUser(*m_settings);
    // Without a user the role is empty, which equals neither value below.
    const auto role = user ? user->organizationUserRole() : std::nullopt;
    return role == User::OrganizationUserRole::owner || role == User::OrganizationUserRole::admin;
}

bool StoredAccountState::isBusinessUser() const {
    const auto user = currentUser(*m_settings);
    return user && (user->organizationUser ||
                    (user->organizationInvites && !user->organizationInvites->empty()));
}

void StoredAccountState::saveDefaultLockerURL(const QString& url) {
    try {
        m_keychain.saveString(KeychainValueKey::defaultLockerURL, url);
    } catch (const KeychainError&) {
        // Only a default for the next new locker: nothing to tell the user.
    }
}

bool StoredAccountState::hasPendingInvitations() const {
    const auto user = currentUser(*m_settings);
    // A member of an organization with an open invite gets false here but true from
    // isBusinessUser.
    return user && !user->organizationUser && user->organizationInvites &&
           !user->organizationInvites->empty();
}

bool StoredAccountState::hasIdentity() const {
    const auto user = currentUser(*m_settings);
    return user && user->identity.has_value();
}

bool StoredAccountState::userStartedMigrationFlow() const {
    return m_settings->get(defaultsKeys::userStartedMigrationFlow).value_or(false);
}

}  // namespace cofferix
