#pragma once

#include <string>
#include <string_view>

#include "cxuuid/Uuid.h"
#include "sync/Types.h"

namespace cxsync {

// The cloud-storage identifier of a node's object: a cloud file id as it is, a legacy object path
// as the name-based UUID (version 3) of that text in the locker's name space, so objects of older
// lockers are found again without storing their identifiers. Never fails.
cxuuid::CloudFileID getCloudFileId(const cxuuid::LockerID& lockerId, const RemoteUrl& url);
// The legacy text, or the UUID text of a cloud file id.
std::string toString(const RemoteUrl& url);

cxuuid::CloudFileID generateCloudId(const cxuuid::LockerID& lockerId, std::string_view legacyUrl);

}  // namespace cxsync
