#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/components/ComponentRequest.h"
#include "api/records/LockerItem.h"
#include "api/records/LockerUpdatingItem.h"

// The requests of the identity items endpoint: the fetch forms (query parameters), the create
// and update forms (a JSON array body), the share of one item and the acceptance of shares.
namespace cofferix {

inline constexpr const char* kIdentityItemsPath = "/v2/users/identities/items";

class APIRequestIdentityItems final : public ComponentRequest {
public:
    using ComponentRequest::ComponentRequest;
    using Pointer = std::shared_ptr<const APIRequestIdentityItems>;

    // GET {"identity_id", "type": [type]}.
    static Pointer initType(const std::string& identityId, const std::string& type);
    static Pointer initFolder(const std::string& identityId);
    static Pointer initOption(const std::string& identityId);
    // GET {"identity_id", "type": ["folder"], "with_deleted": false} and "with_secrets": true
    // only when secrets are asked for.
    static Pointer initItem(bool withSecrets, const std::string& identityId);
    // GET {"identity_id", "type": ["folder", "option"], "with_deleted", "with_secrets"}.
    static Pointer initFiltered(const std::string& identityId, bool withDeleted, bool withSecrets);
    // PUT and POST with the records as a JSON array. Throw CommonError jsonParsingFailed when
    // the records do not encode (nothing is built, so nothing is sent).
    static Pointer initUpdating(const std::vector<api::LockerUpdatingItem>& items);
    static Pointer initCreating(const std::vector<api::LockerItem>& items);
};

// The share recipient list's item form, the same parameters as initItem().
class NoShareAPIRequestIdentityItems final : public ComponentRequest {
public:
    NoShareAPIRequestIdentityItems(bool withSecrets, const std::string& identityId);
};

// POST "/v2/users/identities/items/share" with the one share record as a one-element array.
class ApiRequestBuilderShareItem final : public ComponentRequest {
public:
    // `shareItem` is the JSON object the share record writes; throws jsonParsingFailed when it
    // is not one.
    explicit ApiRequestBuilderShareItem(const nlohmann::json& shareItem);
};

// POST "/v2/users/identities/items/shares/accept", signed by its timestamp.
class ApiRequestShareAcceptItem final : public ComponentRequest {
public:
    ApiRequestShareAcceptItem(nlohmann::json params, std::optional<QString> authTimestamp);
};

}  // namespace cofferix
