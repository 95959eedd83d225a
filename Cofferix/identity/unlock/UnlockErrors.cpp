/*
 * Rethrows the stored exception to learn its type, so the pointer must not be null.
 */
#include "identity/unlock/UnlockErrors.h"

namespace cofferix {

std::optional<CommonError> commonErrorOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace cofferix
