/*
 * Builds system errors, with the text taken from the number, and the authentication error,
 * recognised by its kind.
 */
#include "internal/cryptocore/Error.h"

#include <system_error>

namespace cryptfs {

Error Error::Sys(int errnum) {
    return Error(Kind::Sys, errnum, std::generic_category().message(errnum));
}

Error Error::Auth() {
    return Error(Kind::Auth, 0, "stupidgcm: message authentication failed");
}

}  // namespace cryptfs
