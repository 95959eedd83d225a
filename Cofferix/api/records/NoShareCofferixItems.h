#pragma once

#include <vector>

#include "api/records/FailableDecodable.h"
#include "api/records/LockerItem.h"

namespace api {

// The items response as the share recipient list reads it: every element on its own, a bad one
// (of any JSON type) dropped with a log line. Read only.
struct NoShareCofferixItems {
    std::vector<FailableDecodable<NoShareLockerItem>> failableItems;

    // The elements that decoded, in response order.
    std::vector<NoShareLockerItem> items() const;

    // Throws DecodingError when "items" is missing, null or not an array.
    static NoShareCofferixItems read(const JsonObjectReader& reader);
};

}  // namespace api
