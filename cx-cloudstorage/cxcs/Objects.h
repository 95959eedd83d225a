#pragma once

#include <memory>
#include <set>
#include <vector>

#include "cxcs/CloudStorageApi.h"

namespace cxcs {

// Objects per requested listing page, and object ids per delete request.
inline constexpr std::int32_t kObjectsPageSize = 1000;
inline constexpr std::size_t kDeleteBatchSize = 200;
// A listing longer than this many pages is taken as a service fault (10 million objects).
inline constexpr std::size_t kMaxObjectPages = 10000;

// Every object of the locker, each id once, read page by page. Throws the client's errors, and
// CxCloudstorageException InvalidCloudStorageResponse when the service names a page it has
// already sent or exceeds kMaxObjectPages; the objects read so far are dropped.
std::set<CloudStorageApi::Object> getObjects(const cxuuid::LockerID& lockerId,
                                             std::shared_ptr<CloudStorageApi> api);

// Deletes in batches of kDeleteBatchSize ids, in list order, one after the other. A failed batch
// ends the call with its error: earlier batches stay deleted, later ones are not sent.
void deleteObjects(const std::vector<cxuuid::CloudFileID>& ids,
                   std::shared_ptr<CloudStorageApi> api);

void deleteAllObjects(const cxuuid::LockerID& lockerId, std::shared_ptr<CloudStorageApi> api);

}  // namespace cxcs
