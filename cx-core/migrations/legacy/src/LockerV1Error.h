#pragma once

#include <cstddef>
#include <string_view>

#include "legacy/LockerV1File.h"

namespace cxcore::legacy {

inline constexpr std::size_t kMaxMetadataSize = kMaxLockerV1MetadataSize;

// Raises CxCoreException FailedToDecryptLockerV1File "Failed to decrypt Locker V1 file. <reason>".
[[noreturn]] void fail(std::string_view reason);

}  // namespace cxcore::legacy
