#pragma once

#include <functional>
#include <optional>

#include "common/CommonError.h"

namespace cofferix {

// The end of an account operation: no failure means success.
using AccountCompletion = std::function<void(const std::optional<CommonError>& failure)>;

}  // namespace cofferix
