#include "account/records/User.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace cofferix {
namespace {

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The stored pieces beside the user are read only once the user bytes decode.
template <typename Attach>
std::optional<User> decodeAttaching(const QByteArray& userData, vexo::Logger& logger,
                                    Attach attach) {
    auto user = decode<User>(userData, true, logger);
    if (user) {
        attach(*user);
    }
    return user;
}

}  // namespace

User::Keychain User::Keychain::read(const api::JsonObjectReader& r) {
    std::optional<CofferixIdentityKeys::EncryptionAlgorithm> dekInfo;
    if (const auto found = r.object().find("dek_info");
        found != r.object().end() && found->is_string()) {
        dekInfo = api::enumFromRaw<CofferixIdentityKeys::EncryptionAlgorithm>(
            found->get_ref<const std::string&>());
    }
    // Braced initialisation reads the keys in their declared order.
    return Keychain{
        .guid = r.required<std::string>("guid"),
        .publicKey = r.required<std::string>("public_key"),
        .encryptedPrivateKey = r.required<std::string>("encrypted_private_key"),
        .encryptedRecoveryKey = r.required<std::string>("encrypted_recovery_key"),
        .dekInfo = dekInfo,
        .active = r.required<bool>("active"),
        .updatedAt = r.required<std::chrono::sys_seconds>("updated_at"),
        .version =
            [&] {
                auto parsed = semver::SemanticVersion::parse(r.required<std::string>("version"));
                if (!parsed) {
                    api::detail::fail(api::detail::memberPath(r.path(), "version"),
                                      "expected semantic version");
                }
                return std::move(*parsed);
            }(),
    };
}

nlohmann::json User::Keychain::toJson() const {
    api::JsonObjectWriter w;
    w.required("guid", guid);
    w.required("public_key", publicKey);
    w.required("encrypted_private_key", encryptedPrivateKey);
    w.required("encrypted_recovery_key", encryptedRecoveryKey);
    w.optional("dek_info", dekInfo);
    w.required("active", active);
    w.required("updated_at", updatedAt);
    w.required("version", version.text());
    return w.take();
}

std::optional<User::Keychain> User::Keychain::decodeStored(const std::optional<QByteArray>& data,
                                                           vexo::Logger& logger) {
    if (!data) {
        return std::nullopt;
    }
    if (auto list = decode<std::vector<Keychain>>(*data, false, logger); list && !list->empty()) {
        return std::move(list->front());
    }
    return decode<Keychain>(*data, true, logger);
}

User User::read(const api::JsonObjectReader& r) {
    User user;
    user.id = r.required<std::int64_t>("id");
    user.email = r.required<std::string>("email");
    user.salt = r.required<std::string>("salt");
    user.createdAt = r.required<std::string>("created_at");
    user.updatedAt = r.required<std::string>("updated_at");
    user.verified = r.required<bool>("verified");
    user.cloudUri = r.optional<std::string>("cloud_uri");
    user.uuid = r.optional<std::string>("uuid");
    user.testGroup = r.optional<std::int64_t>("test_group");
    user.organizationSettings =
        r.optional<std::vector<OrganizationSettings>>("organization_settings");
    user.organizationUser = r.optional<OrganizationUser>("organization_user");
    user.organizationKey = r.optional<UserOrganizationKey>("organization_key");
    user.organizationInvites = r.optional<std::vector<OrganizationInvite>>("organization_invites");
    return user;
}

nlohmann::json User::toJson() const {
    api::JsonObjectWriter w;
    w.required("id", id);
    w.required("email", email);
    w.required("salt", salt);
    w.required("created_at", createdAt);
    w.required("updated_at", updatedAt);
    w.required("verified", verified);
    w.optional("cloud_uri", cloudUri);
    w.optional("uuid", uuid);
    w.optional("test_group", testGroup);
    w.optional("organization_settings", organizationSettings);
    w.optional("organization_user", organizationUser);
    w.optional("organization_key", organizationKey);
    w.optional("organization_invites", organizationInvites);
    return w.take();
}

std::optional<User> User::decodeStored(const QByteArray& userData, const IdentityData& identityData,
                                       vexo::Logger& logger) {
    return decodeAttaching(userData, logger, [&](User& user) {
        std::optional<std::string_view> identityBytes;
        if (identityData.bytes) {
            identityBytes = view(*identityData.bytes);
        }
        user.identity = CofferixIdentity::decodeStored(identityBytes, logger);
    });
}

std::optional<User> User::decodeStored(const QByteArray& userData, const KeychainData& keychainData,
                                       vexo::Logger& logger) {
    return decodeAttaching(userData, logger, [&](User& user) {
        user.keychain = Keychain::decodeStored(keychainData.bytes, logger);
    });
}

std::optional<User> User::rebuildCurrent(const StoredPieces& stored, vexo::Logger& logger) {
    if (!stored.userData) {
        return std::nullopt;
    }
    // By which pieces exist, not by whether they decode.
    if (stored.identityData) {
        return decodeStored(*stored.userData, IdentityData{stored.identityData}, logger);
    }
    if (stored.keychainData) {
        return decodeStored(*stored.userData, KeychainData{stored.keychainData}, logger);
    }
    return decodeStored(*stored.userData, IdentityData{}, logger);
}

bool User::hasKeys() const {
    if (identity && identity->keys) {
        return true;
    }
    return keychain.has_value();
}

std::optional<User::OrganizationUserRole> User::organizationUserRole() const {
    if (!organizationUser) {
        return std::nullopt;
    }
    return roleFromText(organizationUser->role);
}

std::optional<User::OrganizationUserRole> User::roleFromText(std::string_view text) {
    return api::enumFromRaw<OrganizationUserRole>(text);
}

}  // namespace cofferix
