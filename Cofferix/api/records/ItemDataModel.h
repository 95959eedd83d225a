#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>

#include "api/records/LockerItem.h"
#include "api/records/LockerItemRemovedShare.h"

namespace api {

// One element of an items response: a full item record or a removed share.
using BaseLockerItem = std::variant<LockerItem, LockerItemRemovedShare>;

// One element of "items" as read. A text under "identity_key_item_deleted_at" (the empty text
// included) makes the element a removed share; a missing key or null makes it an item record.
struct ItemDataModel {
    std::optional<BaseLockerItem> value;

    // Throws DecodingError when the element is not a JSON object; any other failure leaves
    // `value` absent and logs "Failed to decode Locker item: <description>".
    static ItemDataModel readElement(const nlohmann::json& element, const std::string& path);
};

}  // namespace api
