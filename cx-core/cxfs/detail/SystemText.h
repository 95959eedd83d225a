#pragma once

#include <string>

namespace cxfs::detail {

// "<description> (<number>)": the error text of the messages about failed system calls.
std::string errnoText(int error);
// The system's description of an error number alone.
std::string systemText(int error);

}  // namespace cxfs::detail
