/*
 * Gives the format faults of the legacy reader one exception code and one message prefix, followed
 * by the reason.
 */
#include "LockerV1Error.h"

#include <fmt/format.h>

#include "cxexception/CxCoreException.h"

namespace cxcore::legacy {

void fail(std::string_view reason) {
    throw CxCoreException(CxCoreException::FailedToDecryptLockerV1File,
                          fmt::format("Failed to decrypt Locker V1 file. {}", reason));
}

}  // namespace cxcore::legacy
