/*
 * Turns errno values into message text, through cxutil or the standard library's generic category.
 */
#include "cxfs/detail/SystemText.h"

#include <system_error>

#include "cxutil/Time.h"

namespace cxfs::detail {

std::string errnoText(int error) { return cxutil::toErrorString(error); }

std::string systemText(int error) { return std::generic_category().message(error); }

}  // namespace cxfs::detail
