/*
 * Rethrows a captured exception to read its text, as std::string or QString.
 */
#include "common/ErrorText.h"

namespace cofferix {

std::string errorText(const std::exception_ptr& error) {
    if (!error) {
        return "unknown error";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        // Copied into the returned string before the exception object can be destroyed.
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

QString describeError(const std::exception_ptr& error) {
    return QString::fromStdString(errorText(error));
}

}  // namespace cofferix
