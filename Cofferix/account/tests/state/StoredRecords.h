#pragma once

#include <QByteArray>
#include <QUuid>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// The records a test stores or seeds: a user, identity keys and a legacy key record.
namespace accounttest {

inline nlohmann::json userJson(std::int64_t id, bool verified) {
    return {{"id", id},
            {"email", "user-" + std::to_string(id) + "@example.com"},
            {"salt", "AAAAAAAAAAAAAAAAAAAAAA=="},
            {"created_at", "2026-01-01T00:00:00+0000"},
            {"updated_at", "2026-01-01T00:00:00+0000"},
            {"verified", verified}};
}

// Identity keys under a fresh key id (the service keeps them unique); without the encrypted
// private key when `withPrivateKey` is false.
inline nlohmann::json identityKeysJson(bool withPrivateKey) {
    nlohmann::json keys{
        {"identity_key_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
        {"public_key", "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="},
        {"dek_info", "XChaCha20-Poly1305-IETF"},
        {"version", "1.2.0"}};
    if (withPrivateKey) {
        keys["encrypted_private_key"] = "bm9uY2UtYW5kLWNpcGhlcnRleHQ=";
    }
    return keys;
}

inline nlohmann::json identityJson(const nlohmann::json& keys) {
    return {{"identity_id", "0f6a2b8e-7c7d-4a43-8f1b-2d7f4a9e3c21"}, {"keys", keys}};
}

inline nlohmann::json keychainJson(const std::string& guid, bool withDekInfo, bool active = true) {
    nlohmann::json keychain{{"guid", guid},
                            {"public_key", "cHVibGljLWtleQ=="},
                            {"encrypted_private_key", "ZW5jcnlwdGVkLXByaXZhdGU="},
                            {"encrypted_recovery_key", "ZW5jcnlwdGVkLXJlY292ZXJ5"},
                            {"active", active},
                            {"updated_at", "2026-01-01T00:00:00+0000"},
                            {"version", "1.0.0"}};
    if (withDekInfo) {
        keychain["dek_info"] = "XChaCha20-Poly1305-IETF";
    }
    return keychain;
}

inline QByteArray bytes(const nlohmann::json& json) {
    return QByteArray::fromStdString(json.dump());
}

}  // namespace accounttest
