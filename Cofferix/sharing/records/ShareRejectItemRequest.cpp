/*
 * Maps the body that declines shared items to and from JSON; the request holds one identity key id
 * for its whole list, and each item carries its own optional signature.
 */
#include "sharing/records/ShareRejectItemRequest.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

ShareRejectItemRequestItem ShareRejectItemRequestItem::read(const JsonObjectReader& r) {
    // An item without a signature still reads; one without "item_id" does not.
    return {r.required<std::string>("item_id"), r.optional<std::string>("action_signature")};
}

void ShareRejectItemRequestItem::write(JsonObjectWriter& w) const {
    w.required("item_id", itemID);
    w.optional("action_signature", actionSignature);
}

ShareRejectItemRequest ShareRejectItemRequest::read(const JsonObjectReader& r) {
    return {r.required<std::string>("identity_key_id"),
            r.required<std::vector<ShareRejectItemRequestItem>>("items")};
}

void ShareRejectItemRequest::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyID);
    w.required("items", items);
}

}  // namespace api
