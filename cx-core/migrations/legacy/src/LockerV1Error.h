#pragma once

#include <cstddef>
#include <string_view>

namespace cxcore::legacy {

// Declared sizes in a first-generation file above this are refused before anything is allocated;
// the metadata of a real file is a few hundred bytes.
inline constexpr std::size_t kMaxMetadataSize = 16 * 1024 * 1024;

// Raises CxCoreException FailedToDecryptLockerV1File "Failed to decrypt Locker V1 file. <reason>".
[[noreturn]] void fail(std::string_view reason);

}  // namespace cxcore::legacy
