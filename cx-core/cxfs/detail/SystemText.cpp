#include "cxfs/detail/SystemText.h"

#include <string>
#include <system_error>

namespace cxfs::detail {

std::string errnoText(int error) {
    return systemText(error) + " (" + std::to_string(error) + ")";
}

std::string systemText(int error) { return std::generic_category().message(error); }

}  // namespace cxfs::detail
