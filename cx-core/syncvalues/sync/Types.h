#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "cxcrypto/BaseKey.h"
#include "cxfs/VexoAttr.h"
#include "cxuuid/Uuid.h"

namespace cxsync {

using FileSize = cxfs::TypeFileSize;
using LocalFileId = cxfs::TypeLocalFileID;
using Sha1 = cxcrypto::Sha1Digest;

// Reference to an encrypted object in cloud storage: its cloud file id or, for objects stored by
// older releases, the legacy object path.
using RemoteUrl = std::variant<cxuuid::CloudFileID, std::string>;

}  // namespace cxsync
