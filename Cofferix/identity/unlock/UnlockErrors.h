#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "common/CommonError.h"

namespace cofferix {

// The localized description of a failure of the unlock chain: a CommonError, a key store error
// or anything else the chain lets through.
QString describeError(const std::exception_ptr& error);
// The CommonError the failure is, if it is one.
std::optional<CommonError> commonErrorOf(const std::exception_ptr& error);

}  // namespace cofferix
