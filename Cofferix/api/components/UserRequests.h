#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/components/ComponentRequest.h"
#include "identity/records/CofferixIdentity.h"

// The requests of the user's key material and per-user data outside the items endpoint.
namespace cofferix {

// GET "/v1/users/keychains" with "filters": {"users_keychains.active": true}.
class ApiRequestGetUserKeychain final : public ComponentRequest {
public:
    ApiRequestGetUserKeychain();
};

// PATCH "/v1/users/keychains/<guid>" {"encrypted_private_key"}. The guid is a data segment:
// percent-encoded, and one holding "/", "?" or "#" is refused before anything is sent.
class ApiRequestPatchUserKeychain final : public ComponentRequest {
public:
    ApiRequestPatchUserKeychain(const std::string& guid, const std::string& encryptedPrivateKey);
};

// "/v2/users/identities": read (GET), create (POST) and the keys update (PUT).
class ApiRequestUserIdentity final : public ComponentRequest {
public:
    using ComponentRequest::ComponentRequest;
    using Pointer = std::shared_ptr<const ApiRequestUserIdentity>;

    static Pointer read();
    // Throws CommonError jsonParsingFailed when the identity does not encode.
    static Pointer create(const CofferixIdentity& identity);
    // PUT {"identity_id", "keys": [{the five key members, null when unknown}]}.
    static Pointer init(const CofferixIdentity& identity);
};

// The key-value storage: write one pair, read one key (a data segment), read all.
class APIRequestBuilderUserSettings final : public ComponentRequest {
public:
    using ComponentRequest::ComponentRequest;
    using Pointer = std::shared_ptr<const APIRequestBuilderUserSettings>;

    static Pointer save(const std::string& key, const std::string& value);
    static Pointer load(const std::string& key);
    static Pointer loadAll();
};

// GET "/v2/users/identities/trust/keys" with "emails".
class APIRequestFetchIdentityTrust final : public ComponentRequest {
public:
    explicit APIRequestFetchIdentityTrust(const std::vector<std::string>& emails);
};

// POST "/v1/notifications/tokens" {"app_user_uid", "platform_id": 100}.
class ApiRequestBuilderNotificationParameters final : public ComponentRequest {
public:
    static constexpr int kPlatformId = 100;
    explicit ApiRequestBuilderNotificationParameters(const std::string& appUserUid);
};

}  // namespace cofferix
