/*
 * Describes the user's requests for keychains, identities, stored values, trust keys and
 * notification tokens as sets of fields handed to ComponentRequest; sending them is the API
 * service's work. Requests sharing a path differ by method or path segment. Where a body goes
 * through checkedObject, building the request can throw, so callers must be ready for that before
 * anything is sent.
 */
#include "api/components/UserRequests.h"

namespace cofferix {

namespace {

// Shared by read, create and init, which differ in method: GET, POST and PUT.
constexpr const char* kIdentitiesPath = "/v2/users/identities";
constexpr const char* kStoragePath = "/v1/storage/kv";

// An absent text becomes JSON null, so its member still appears in the body; a present but empty
// text stays a string.
nlohmann::json textOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

// The dot in "users_keychains.active" belongs to one key and makes no further level: the JSON is
// {"filters": {"users_keychains.active": true}}.
ApiRequestGetUserKeychain::ApiRequestGetUserKeychain()
    : ComponentRequest(RequestFields{
          .method = RequestMethod::get,
          .path = "/v1/users/keychains",
          .params = nlohmann::json{{"filters", {{"users_keychains.active", true}}}}}) {}

// The guid selects the keychain as a path segment and is not repeated in the body.
ApiRequestPatchUserKeychain::ApiRequestPatchUserKeychain(const std::string& guid,
                                                         const std::string& encryptedPrivateKey)
    : ComponentRequest(
          RequestFields{.method = RequestMethod::patch,
                        .path = "/v1/users/keychains",
                        .params = nlohmann::json{{"encrypted_private_key", encryptedPrivateKey}},
                        .dataSegments = {guid}}) {}

ApiRequestUserIdentity::Pointer ApiRequestUserIdentity::read() {
    return std::make_shared<const ApiRequestUserIdentity>(
        RequestFields{.method = RequestMethod::get, .path = kIdentitiesPath});
}

// Sends the identity's whole JSON form, whereas init picks out the id and the key members.
ApiRequestUserIdentity::Pointer ApiRequestUserIdentity::create(const CofferixIdentity& identity) {
    return std::make_shared<const ApiRequestUserIdentity>(
        RequestFields{.method = RequestMethod::post,
                      .path = kIdentitiesPath,
                      .params = checkedObject(identity.toJson())});
}

// Sends the identity id with exactly one key entry. An identity without keys still sends that
// entry, with all five members null.
ApiRequestUserIdentity::Pointer ApiRequestUserIdentity::init(const CofferixIdentity& identity) {
    const auto& keys = identity.keys;
    // Takes a pointer to a member of the keys. Missing keys and a missing text in existing keys
    // both end as null: an encryptedPrivateKey "abc" with no recovery key gives "abc" and null.
    const auto member = [&](auto field) {
        return keys ? textOrNull((*keys).*field) : nlohmann::json(nullptr);
    };
    nlohmann::json entry{
        {"identity_key_id", keys ? nlohmann::json(keys->identityKeyId) : nlohmann::json(nullptr)},
        {"encrypted_private_key", member(&CofferixIdentityKeys::encryptedPrivateKey)},
        {"encrypted_recovery_key", member(&CofferixIdentityKeys::encryptedRecoveryKey)},
        {"private_signature", member(&CofferixIdentityKeys::privateSignature)},
        {"recovery_signature", member(&CofferixIdentityKeys::recoverySignature)}};
    // json::array makes the one-element list explicit; plain braces around a single JSON value may
    // be read as a copy of that value, depending on the compiler.
    return std::make_shared<const ApiRequestUserIdentity>(RequestFields{
        .method = RequestMethod::put,
        .path = kIdentitiesPath,
        .params = checkedObject(nlohmann::json{{"identity_id", identity.id},
                                               {"keys", nlohmann::json::array({entry})}})});
}

// Saving puts the key in the body beside the value, while load puts it in the path.
APIRequestBuilderUserSettings::Pointer APIRequestBuilderUserSettings::save(
    const std::string& key, const std::string& value) {
    return std::make_shared<const APIRequestBuilderUserSettings>(
        RequestFields{.method = RequestMethod::post,
                      .path = kStoragePath,
                      .params = checkedObject(nlohmann::json{{"key", key}, {"value", value}})});
}

// The key is the only path segment, so the key "theme" addresses the entry "theme" below the
// storage path.
APIRequestBuilderUserSettings::Pointer APIRequestBuilderUserSettings::load(const std::string& key) {
    return std::make_shared<const APIRequestBuilderUserSettings>(
        RequestFields{.method = RequestMethod::get,
                      .path = kStoragePath,
                      .params = nlohmann::json::object(),
                      .dataSegments = {key}});
}

// The missing segment is the only difference from load: without a key the request asks for the
// whole list.
APIRequestBuilderUserSettings::Pointer APIRequestBuilderUserSettings::loadAll() {
    return std::make_shared<const APIRequestBuilderUserSettings>(RequestFields{
        .method = RequestMethod::get, .path = kStoragePath, .params = nlohmann::json::object()});
}

// The addresses become a JSON array in the order given; an empty vector gives an empty array and
// not a missing member.
APIRequestFetchIdentityTrust::APIRequestFetchIdentityTrust(const std::vector<std::string>& emails)
    : ComponentRequest(RequestFields{.method = RequestMethod::get,
                                     .path = "/v2/users/identities/trust/keys",
                                     .params = nlohmann::json{{"emails", emails}}}) {}

// The platform id is a constant of the class, so only the user id varies between these requests.
ApiRequestBuilderNotificationParameters::ApiRequestBuilderNotificationParameters(
    const std::string& appUserUid)
    : ComponentRequest(
          RequestFields{.method = RequestMethod::post,
                        .path = "/v1/notifications/tokens",
                        .params = checkedObject(nlohmann::json{{"app_user_uid", appUserUid},
                                                               {"platform_id", kPlatformId}})}) {}

}  // namespace cofferix
