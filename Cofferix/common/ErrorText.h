#pragma once

#include <QString>
#include <exception>
#include <string>

namespace cofferix {

// The text of a failure for a log line or an alert: the exception's what(), where each of the
// application's error types keeps its description (CommonError's errorDescription(), the
// keychain's, the core's case and message); "unknown error" for no exception or one that is no
// std::exception. Any thread.
std::string errorText(const std::exception_ptr& error);
// errorText() read as UTF-8.
QString describeError(const std::exception_ptr& error);

}  // namespace cofferix
