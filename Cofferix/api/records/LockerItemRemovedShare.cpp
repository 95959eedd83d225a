#include "api/records/LockerItemRemovedShare.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

LockerItemRemovedShare LockerItemRemovedShare::read(const JsonObjectReader& r) {
    LockerItemRemovedShare share;
    share.id = r.required<std::string>("item_id");
    share.type = r.required<std::string>("type");
    share.updatedAt = r.optional<std::string>("updated_at");
    share.itemDeletedAt = r.optional<std::string>("item_deleted_at");
    share.identityKeyItemDeletedAt = r.required<std::string>("identity_key_item_deleted_at");
    return share;
}

void LockerItemRemovedShare::write(JsonObjectWriter& w) const {
    w.required("item_id", id);
    w.required("type", type);
    w.optional("updated_at", updatedAt);
    w.optional("item_deleted_at", itemDeletedAt);
    w.required("identity_key_item_deleted_at", identityKeyItemDeletedAt);
}

}  // namespace api
