/*
 * Converts the answer to a share request between JSON and records, with ShareItemResponse pulling
 * in the elements of both lists.
 */
#include "sharing/records/ShareItemResponse.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

SharesReponse SharesReponse::read(const JsonObjectReader& r) {
    // Values go in by position and must keep the order of the members.
    return {r.optional<std::string>("email"), r.required<std::string>("sharer_email"),
            r.optional<std::vector<std::string>>("item_acls")};
}

void SharesReponse::write(JsonObjectWriter& w) const {
    w.optional("email", email);
    w.required("sharer_email", sharerEmail);
    w.optional("item_acls", itemAcls);
}

PendingResponse PendingResponse::read(const JsonObjectReader& r) {
    // "acls" must be present here, though it may be empty, while a key holder's "item_acls" may be
    // missing.
    return {r.required<std::string>("email"), r.required<std::vector<std::string>>("acls")};
}

void PendingResponse::write(JsonObjectWriter& w) const {
    w.required("email", email);
    w.required("acls", accessRoles);
}

ShareItemResponse ShareItemResponse::read(const JsonObjectReader& r) {
    return {r.required<std::vector<SharesReponse>>("shares"),
            r.required<std::vector<PendingResponse>>("pending")};
}

void ShareItemResponse::write(JsonObjectWriter& w) const {
    w.required("shares", shares);
    w.required("pending", pendings);
}

}  // namespace api
