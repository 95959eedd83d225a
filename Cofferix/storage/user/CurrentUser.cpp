#include "storage/user/CurrentUser.h"

#include "storage/settings/PersistentStorage.h"

namespace cofferix {

std::optional<User> currentUser(const PersistentStorage& storage, vexo::Logger& logger) {
    return User::rebuildCurrent({storage.get(defaultsKeys::currentUserData),
                                 storage.get(defaultsKeys::currentUserIdentityData),
                                 storage.get(defaultsKeys::currentUserKeychainData)},
                                logger);
}

}  // namespace cofferix
