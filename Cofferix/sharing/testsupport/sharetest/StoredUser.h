#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "storage/settings/PersistentStorage.h"

namespace sharetest {

// The program's shared settings file in a folder of this test program's own; call before the
// shared settings are first used.
inline void useOwnSettingsFolder() {
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
}

// The signed-in user's records as the sign-in stores them; `keyId` and `publicKey` none stores
// an identity without keys.
inline void storeUser(cofferix::PersistentStorage& storage, std::int64_t id,
                      const std::string& email, const std::string& uuid,
                      const std::optional<std::string>& keyId, const std::string& publicKey = {}) {
    const nlohmann::json user{{"id", id},
                              {"email", email},
                              {"salt", "c2FsdHNhbHRzYWx0c2FsdA=="},
                              {"created_at", "2024-01-02T03:04:05+0000"},
                              {"updated_at", "2024-01-02T03:04:05+0000"},
                              {"verified", true},
                              {"uuid", uuid}};
    nlohmann::json keys = nlohmann::json::array();
    if (keyId) {
        keys.push_back({{"identity_key_id", *keyId},
                        {"public_key", publicKey},
                        {"dek_info", "XChaCha20-Poly1305-IETF"},
                        {"version", "1.0.0"}});
    }
    const nlohmann::json identity{{"identity_id", uuid}, {"keys", keys}};
    storage.set(cofferix::defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
    storage.set(cofferix::defaultsKeys::currentUserIdentityData,
                QByteArray::fromStdString(identity.dump()));
}

}  // namespace sharetest
