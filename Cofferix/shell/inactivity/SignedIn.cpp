/*
 * Builds a check that looks up the token and the current user afresh at each call.
 */
#include "shell/inactivity/SignedIn.h"

#include "storage/keychain/KeychainStringStore.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

SignedInCheck storedSignIn(KeychainStringStore& keychain,
                           std::shared_ptr<const PersistentStorage> settings) {
    // The keychain is held by reference and must outlive the check.
    return [&keychain, settings = std::move(settings)] {
        return keychain.loadString(KeychainValueKey::token).has_value() &&
               currentUser(*settings).has_value();
    };
}

}  // namespace cofferix
