#pragma once

#include <QString>
#include <optional>

#include "api/components/ComponentRequest.h"

// The share listing and the two signed share removals. Their bodies are the JSON that the
// sharing records write.
namespace cofferix {

// GET "/v2/users/identities/items/shares" with the listing's parameters.
class GetSharesRequest final : public ComponentRequest {
public:
    explicit GetSharesRequest(nlohmann::json params);
};

// DELETE "/v2/users/identities/items/share" with the array of removal elements.
class DeleteUserFromSharedLockerRequest final : public ComponentRequest {
public:
    DeleteUserFromSharedLockerRequest(nlohmann::json items, std::optional<QString> authTimestamp);
};

// DELETE "/v2/users/identities/items/share/all" with the array of leave elements.
class LeaveFromSharedLockerRequest final : public ComponentRequest {
public:
    LeaveFromSharedLockerRequest(nlohmann::json items, std::optional<QString> authTimestamp);
};

}  // namespace cofferix
