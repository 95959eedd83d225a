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

}  // namespace cofferix
