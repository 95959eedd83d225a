/*
 * Rebuilds the signed-in user from three settings records and replaces the user data record after
 * a check.
 */
#include "storage/user/CurrentUser.h"

#include "storage/settings/PersistentStorage.h"

namespace cofferix {

std::optional<User> currentUser(const PersistentStorage& storage, vexo::Logger& logger) {
    return User::rebuildCurrent({storage.get(defaultsKeys::currentUserData),
                                 storage.get(defaultsKeys::currentUserIdentityData),
                                 storage.get(defaultsKeys::currentUserKeychainData)},
                                logger);
}

bool storeCurrentUserData(PersistentStorage& storage, const QByteArray& body,
                          vexo::Logger& logger) {
    // The decoded user serves only as a test. The identity and keychain records stay untouched, so
    // the next currentUser() combines them with the new body.
    if (!decode<User>(body, true, logger)) {
        return false;
    }
    storage.set(defaultsKeys::currentUserData, body);
    return true;
}

}  // namespace cofferix
