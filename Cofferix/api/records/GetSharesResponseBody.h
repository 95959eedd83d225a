/*
 * Declares one share record and the raw texts of its two enumerations, which let the generic JSON
 * reader and writer convert it both ways.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records/EnumText.h"
#include "api/records/IdentitiesTrustKeys.h"

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One share of the shares list; every field optional.
struct GetSharesResponseBody {
    // Any other text under "type" makes the read of the share throw.
    enum class ModelType { pending };
    enum class Acls { owner, user, readonly };

    std::optional<ModelType> type;
    std::optional<std::int64_t> sharerUserId;
    std::optional<std::string> sharerEmail;
    std::optional<std::int64_t> receiverUserId;
    std::optional<std::string> itemId;
    std::optional<std::string> email;
    // Kept as the received text; no date format is checked.
    std::optional<std::string> deletedAt;
    std::optional<std::string> createdAt;
    // Absent and empty stay distinct: absent is omitted when written, empty becomes [].
    std::optional<std::vector<Acls>> acls;
    std::optional<std::vector<IdentitiesTrustKeysResponse>> keys;

    static GetSharesResponseBody read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// Must precede the first instantiation of a read or write of this enum; without it the enum is no
// TextEnum and readValue stops at its static_assert.
template <>
struct EnumText<GetSharesResponseBody::ModelType> {
    static constexpr std::pair<GetSharesResponseBody::ModelType, std::string_view> cases[] = {
        {GetSharesResponseBody::ModelType::pending, "pending"}};
};

template <>
struct EnumText<GetSharesResponseBody::Acls> {
    static constexpr std::pair<GetSharesResponseBody::Acls, std::string_view> cases[] = {
        {GetSharesResponseBody::Acls::owner, "owner"},
        {GetSharesResponseBody::Acls::user, "user"},
        {GetSharesResponseBody::Acls::readonly, "readonly"}};
};

}  // namespace api
