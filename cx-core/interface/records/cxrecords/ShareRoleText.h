#pragma once

#include <string>
#include <string_view>

#include "cxrecords/LockerItem.h"

namespace cxcore {

// The account service's texts of the share roles: "owner", "user", "readonly".
// Both directions refuse anything else with core error 2034 "Share role {} is not supported"
// (the text, or the number of a value outside the three): an unknown value is never written as
// a role that grants more.
std::string toString(ShareRole role);
ShareRole shareRoleFromString(std::string_view text);

}  // namespace cxcore
