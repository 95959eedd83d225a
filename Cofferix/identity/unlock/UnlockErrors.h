#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "common/CommonError.h"
#include "common/ErrorText.h"  // describeError(), for the callers of the unlock chain

namespace cofferix {

// The CommonError the failure is, if it is one.
std::optional<CommonError> commonErrorOf(const std::exception_ptr& error);

}  // namespace cofferix
