#include "cxcs/Objects.h"

#include <unordered_set>

#include "cxcs/CloudStorageLog.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxlog/Log.h"

namespace cxcs {

std::set<CloudStorageApi::Object> getObjects(const cxuuid::LockerID& lockerId,
                                             std::shared_ptr<CloudStorageApi> api) {
    std::set<CloudStorageApi::Object> objects;
    auto next = api->getObjectsFirstPage(lockerId, objects, kObjectsPageSize);
    // A service that names a page again would keep this loop going for ever.
    std::unordered_set<std::string> seen;
    while (next) {
        if (!seen.insert(*next).second || seen.size() > kMaxObjectPages) {
            throw CxCloudstorageException(
                CxCloudstorageException::InvalidCloudStorageResponse,
                seen.size() > kMaxObjectPages
                    ? fmt::format("Invalid cloud storage response. More than {} pages of objects",
                                  kMaxObjectPages)
                    : "Invalid cloud storage response. A page of objects is named twice");
        }
        next = api->getObjectsPage(*next, objects);
    }
    cxlog::log(cxlog::Level::debug, kCloudStorageLog, "Found {} objects for locker {}",
               objects.size(), lockerId.toString());
    return objects;
}

void deleteObjects(const std::vector<cxuuid::CloudFileID>& ids,
                   std::shared_ptr<CloudStorageApi> api) {
    for (std::size_t start = 0; start < ids.size(); start += kDeleteBatchSize) {
        const auto end = std::min(ids.size(), start + kDeleteBatchSize);
        api->deleteObjects(
            std::vector<cxuuid::CloudFileID>(ids.begin() + start, ids.begin() + end));
    }
}

void deleteAllObjects(const cxuuid::LockerID& lockerId, std::shared_ptr<CloudStorageApi> api) {
    api->deleteAllObjects(lockerId);
}

}  // namespace cxcs
