#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "api/records/LockerEnums.h"

namespace api {

// The item records come in two forms with one JSON layout. The strict form of the items
// response reads key status and rights into closed sets; the lenient form of the share
// recipient list keeps them as text and never reads the item's three dates.
struct StrictForm {
    static constexpr bool kLenient = false;
    using Status = LockerStatus;
    using Acl = LockerItemAcls;
    using Date = std::string;
    static constexpr std::string_view kItemTypeName = "LockerItem";
};

struct LenientForm {
    static constexpr bool kLenient = true;
    using Status = std::string;
    using Acl = std::string;
    using Date = std::chrono::sys_seconds;
    static constexpr std::string_view kItemTypeName = "NoShareLockerItem";
};

}  // namespace api
