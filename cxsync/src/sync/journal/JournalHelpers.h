#pragma once

#include <string>
#include <string_view>

#include "sync/Types.h"
#include "sync/journal/LegacyHash.h"

namespace cxsync::journal::helpers {

// "SHA1:" and the 40 lower-case hex digits.
std::string add_sha1_prefix(const Sha1& checksum);
// Drops a leading "SHA1:" and reads exactly 40 hex digits of either case. Throws
// cxcrypto::CryptoException (1004 wrong length, 1005 not a hex digit).
Sha1 parse_sha1_prefix(std::string_view text);

}  // namespace cxsync::journal::helpers
