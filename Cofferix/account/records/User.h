#pragma once

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/records/OrganizationInvite.h"
#include "account/records/OrganizationSettings.h"
#include "account/records/OrganizationUser.h"
#include "account/records/UserOrganizationKey.h"
#include "api/ResponseDecoding.h"
#include "api/records/EnumText.h"
#include "identity/records/CofferixIdentity.h"
#include "identity/records/CofferixIdentityKeys.h"
#include "semver/SemanticVersion.h"

namespace api {
class JsonObjectReader;
}

namespace vexo {
class Logger;
}

namespace cofferix {

// The signed-in account as the account service describes it, with its key material attached
// from what is stored beside it. A plain value; decoding and encoding are safe from any thread.
// Decode failures are logged through the given logger (the application's by default); the
// identity's own line goes where the identity records log.
struct User {
    enum class OrganizationUserRole { admin, owner, user, readonly };

    // The account's legacy key record, for accounts that still have one.
    struct Keychain {
        std::string guid;
        std::string publicKey;
        std::string encryptedPrivateKey;
        std::string encryptedRecoveryKey;
        // Absent for any value other than the one supported algorithm, never a failure.
        std::optional<CofferixIdentityKeys::EncryptionAlgorithm> dekInfo;
        bool active = false;
        std::chrono::sys_seconds updatedAt;
        semver::SemanticVersion version;

        static constexpr std::string_view kRecordName = "Keychain";

        // A "version" that is not a semantic version fails the record like any mistyped key.
        static Keychain read(const api::JsonObjectReader& reader);
        nlohmann::json toJson() const;

        // No bytes: none. Else the first element of a JSON array of keychains (read silently),
        // else one keychain object, logging "Error: trying to decode Keychain" when that fails.
        static std::optional<Keychain> decodeStored(const std::optional<QByteArray>& data,
                                                    vexo::Logger& logger = decodeLogger());

        friend bool operator==(const Keychain&, const Keychain&) = default;
    };

    // Stored bytes to attach, told apart by type so the two forms of decodeStored cannot be
    // confused.
    struct IdentityData {
        std::optional<QByteArray> bytes;
    };
    struct KeychainData {
        std::optional<QByteArray> bytes;
    };

    // The three pieces the settings store keeps of the signed-in user.
    struct StoredPieces {
        std::optional<QByteArray> userData;
        std::optional<QByteArray> identityData;
        std::optional<QByteArray> keychainData;
    };

    std::int64_t id = 0;
    std::string email;
    std::string salt;       // Base64 of the key-derivation salt
    std::string createdAt;  // as received, never parsed
    std::string updatedAt;  // as received, never parsed
    bool verified = false;
    std::optional<std::string> cloudUri;
    std::optional<std::string> uuid;
    std::optional<std::int64_t> testGroup;
    std::optional<std::vector<OrganizationInvite>> organizationInvites;
    std::optional<std::vector<OrganizationSettings>> organizationSettings;
    std::optional<OrganizationUser> organizationUser;
    std::optional<UserOrganizationKey> organizationKey;
    // Attached from stored data, never read from or written to the user's JSON.
    std::optional<CofferixIdentity> identity;
    std::optional<Keychain> keychain;

    static constexpr std::string_view kRecordName = "User";

    // Required keys fail the record when missing, null or mistyped; optional keys are absent
    // when missing or null and fail the record when mistyped. Unlisted keys are ignored.
    static User read(const api::JsonObjectReader& reader);
    // The six required keys always, the optional ones only when present.
    nlohmann::json toJson() const;

    // The user of the bytes (logging "Error: trying to decode User" when they do not decode)
    // with the identity of the stored identity bytes attached, or with the keychain record of
    // the stored keychain bytes. Bytes that do not decode attach nothing.
    static std::optional<User> decodeStored(const QByteArray& userData,
                                            const IdentityData& identityData,
                                            vexo::Logger& logger = decodeLogger());
    static std::optional<User> decodeStored(const QByteArray& userData,
                                            const KeychainData& keychainData,
                                            vexo::Logger& logger = decodeLogger());

    // The current user from the stored pieces: none without user bytes; with identity bytes the
    // user with that identity (the keychain bytes are then not consulted, even when the identity
    // does not decode); else with keychain bytes the user with that record; else the user alone.
    static std::optional<User> rebuildCurrent(const StoredPieces& stored,
                                              vexo::Logger& logger = decodeLogger());

    // An identity with keys, or else any legacy keychain record.
    bool hasKeys() const;

    // The role of the membership's "role" text; none without a membership or for another text.
    std::optional<OrganizationUserRole> organizationUserRole() const;
    // Exact, case-sensitive: "admin", "owner", "user", "readonly"; any other text gives none.
    static std::optional<OrganizationUserRole> roleFromText(std::string_view text);

    friend bool operator==(const User&, const User&) = default;
};

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::User::OrganizationUserRole> {
    using Role = cofferix::User::OrganizationUserRole;
    static constexpr std::pair<Role, std::string_view> cases[] = {{Role::admin, "admin"},
                                                                  {Role::owner, "owner"},
                                                                  {Role::user, "user"},
                                                                  {Role::readonly, "readonly"}};
};
