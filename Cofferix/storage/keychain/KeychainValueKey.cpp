/*
 * Gives each keychain key the account text its item is stored under; with a changed text, items
 * saved under the old one are no longer found.
 */
#include "storage/keychain/KeychainValueKey.h"

namespace cofferix {

QString keychainValueKeyText(KeychainValueKey key) {
    switch (key) {
        case KeychainValueKey::token:
            return QStringLiteral("token");
        case KeychainValueKey::renewToken:
            return QStringLiteral("renew_token");
        case KeychainValueKey::defaultLockerURL:
            return QStringLiteral("default_locker_url");
        case KeychainValueKey::authKey:
            break;
    }
    return QStringLiteral("auth_key");
}

}  // namespace cofferix
