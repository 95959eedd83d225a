#pragma once

#include <exception>

#include "cxexception/CxException.h"
#include "cxrecords/ErrorInfo.h"

namespace cxcore::utils {

// The error record of a core exception: its code (category * 100000 + type) and its full
// what() text. Logs nothing: the exception logged itself when it was made.
ErrorInfo handleException(const cxexception::CxException& error);
// Any other exception: code 0 and its text, logged at error level in "utils".
// Callers catch CxException first and std::exception second.
ErrorInfo handleException(const std::exception& error);

}  // namespace cxcore::utils
