#include "api/records/ShareAcceptItemRequest.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

ShareAcceptItemRequestItem ShareAcceptItemRequestItem::read(const JsonObjectReader& r) {
    return {r.required<std::string>("item_id"), r.required<bool>("always"),
            r.optional<std::string>("action_signature")};
}

void ShareAcceptItemRequestItem::write(JsonObjectWriter& w) const {
    w.required("item_id", itemID);
    w.required("always", always);
    w.optional("action_signature", actionSignature);
}

ShareAcceptItemRequest ShareAcceptItemRequest::read(const JsonObjectReader& r) {
    return {r.required<std::string>("identity_key_id"),
            r.required<std::vector<ShareAcceptItemRequestItem>>("items")};
}

void ShareAcceptItemRequest::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyID);
    w.required("items", items);
}

}  // namespace api
