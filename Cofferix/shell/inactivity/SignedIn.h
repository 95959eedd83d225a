#pragma once

#include <functional>
#include <memory>

namespace cofferix {

class KeychainStringStore;
class PersistentStorage;

// Whether a user is signed in: a "token" in the keychain store and a stored current user. The
// token is read from the store's memory after its first read, so this suits the GUI thread.
using SignedInCheck = std::function<bool()>;
SignedInCheck storedSignIn(KeychainStringStore& keychain,
                           std::shared_ptr<const PersistentStorage> settings);

}  // namespace cofferix
