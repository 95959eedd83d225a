/*
 * Maps one share between its JSON object and the struct, with read and write naming the same keys.
 * Absent fields are left out when writing, so a null that was read does not come back as a null.
 */
#include "api/records/GetSharesResponseBody.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

GetSharesResponseBody GetSharesResponseBody::read(const JsonObjectReader& r) {
    GetSharesResponseBody share;
    share.type = r.optional<ModelType>("type");
    share.sharerUserId = r.optional<std::int64_t>("sharer_user_id");
    share.sharerEmail = r.optional<std::string>("sharer_email");
    share.receiverUserId = r.optional<std::int64_t>("receiver_user_id");
    share.itemId = r.optional<std::string>("item_id");
    share.email = r.optional<std::string>("email");
    share.deletedAt = r.optional<std::string>("deleted_at");
    share.createdAt = r.optional<std::string>("created_at");
    // Optional excuses a missing key or a null, not bad content: for ["user", "admin"] the second
    // element throws DecodingError at acls[1], and no share is returned.
    share.acls = r.optional<std::vector<Acls>>("acls");
    share.keys = r.optional<std::vector<IdentitiesTrustKeysResponse>>("keys");
    return share;
}

void GetSharesResponseBody::write(JsonObjectWriter& w) const {
    w.optional("type", type);
    w.optional("sharer_user_id", sharerUserId);
    w.optional("sharer_email", sharerEmail);
    w.optional("receiver_user_id", receiverUserId);
    w.optional("item_id", itemId);
    w.optional("email", email);
    w.optional("deleted_at", deletedAt);
    w.optional("created_at", createdAt);
    w.optional("acls", acls);
    w.optional("keys", keys);
}

}  // namespace api
