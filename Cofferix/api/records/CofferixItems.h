#pragma once

#include <string>
#include <vector>

#include "api/records/LockerItem.h"
#include "api/records/LockerItemRemovedShare.h"

namespace api {

class JsonObjectReader;

// The items response of the account service, read only. An element that does not decode is
// dropped (and logged); its "item_id", when that is a text, goes to `undecodedItemIds`, so that
// callers treat that item as unknown rather than gone.
struct CofferixItems {
    std::vector<LockerItem> items;
    std::vector<LockerItemRemovedShare> itemsRemovedShare;
    std::vector<std::string> undecodedItemIds;

    // Throws DecodingError when "items" is missing, null or not an array, or holds an element
    // that is not an object.
    static CofferixItems read(const JsonObjectReader& reader);
};

}  // namespace api
