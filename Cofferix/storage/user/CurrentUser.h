#pragma once

#include <optional>

#include "account/records/User.h"
#include "api/ResponseDecoding.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class PersistentStorage;

// The signed-in user, rebuilt from its three stored records on every call (nothing is cached, so
// a write is seen by the next call); none when nobody is signed in. Decode failures are logged
// through the logger. Safe from any thread.
std::optional<User> currentUser(const PersistentStorage& storage,
                                vexo::Logger& logger = decodeLogger());

// Stores a user answer of the account service as the current user's record, byte for byte, only
// when it decodes as a User: an answer that is no user would leave nobody signed in. False (and
// the stored record kept, the failure logged) otherwise. Safe from any thread.
[[nodiscard]] bool storeCurrentUserData(PersistentStorage& storage, const QByteArray& body,
                                        vexo::Logger& logger = decodeLogger());

}  // namespace cofferix
