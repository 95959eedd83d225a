#pragma once

#include <optional>
#include <vector>

namespace cofferix {

// The backend codes with which the service refuses a renew token it no longer knows:
// 1000, 2018, 1004. Only membership matters.
const std::vector<std::optional<int>>& renewTokenNotFoundCodes();

}  // namespace cofferix
