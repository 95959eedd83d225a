#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "cxcrypto/BaseKey.h"
#include "cxutil/StrongType.h"
#include "cxuuid/Uuid.h"

namespace cxsync {

using FileSize = cxutil::StrongType<std::uint64_t, cxfs::TypeFileSize>;
using LocalFileId = cxutil::StrongType<std::uint64_t, cxfs::TypeLocalFileID>;
using Sha1 = cxcrypto::Sha1;

// Reference to an encrypted object in cloud storage: its cloud file id or, for objects stored by
// older releases, the legacy object path.
using RemoteUrl = std::variant<cxuuid::CloudFileID, std::string>;

}  // namespace cxsync
