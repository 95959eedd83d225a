#pragma once

#include <memory>

#include "cxcs/CloudStorageApi.h"
#include "cxrecords/LockerRecords.h"
#include "cxuuid/Uuid.h"

namespace cxcore {

// Whether the locker is in cloud storage: the service accepts a listing of its objects (empty
// or not). A refusal with 403 is a plain "no"; every other failure is "no" with its error
// record. One request; never throws but for memory.
LockersRemoteRes isLockerRemote(const cxuuid::LockerID& lockerId,
                                const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorage);

}  // namespace cxcore
