#pragma once

#include <QString>

namespace cofferix {

// The keychain items of the application, each stored under the account of its text.
enum class KeychainValueKey { token, renewToken, defaultLockerURL, authKey };

// "token", "renew_token", "default_locker_url", "auth_key".
QString keychainValueKeyText(KeychainValueKey key);

}  // namespace cofferix
