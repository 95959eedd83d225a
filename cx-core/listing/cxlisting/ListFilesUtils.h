#pragma once

#include <memory>

#include "cxfs/Path.h"
#include "cxrecords/SyncRecords.h"
#include "cxuuid/Uuid.h"

namespace cxcs {
class CloudStorageApi;
}

namespace cxcore {
class IconDB;
namespace sync {
class TreeMetadataApi;
}
}  // namespace cxcore

namespace cxcore::utils {

// The nodes below `folder` in the tree's path order, each with its thumbnail from the locker's
// remote icons object: with `recursive` every node at any depth, else the direct children only;
// never `folder` itself. Deleted nodes are listed with their flag. A folder without nodes gives
// an empty list. Remote icons that cannot be fetched or opened leave every icon empty (logged by
// the fetch). Catches nothing: a failure of the tree accessor or of the tree reaches the caller.
// Downloads the icons object on the calling thread.
TreeMetadataNodeInfoList createListOfFiles(std::shared_ptr<sync::TreeMetadataApi> tree,
                                           std::shared_ptr<cxcs::CloudStorageApi> api,
                                           const cxfs::RelativePath& folder, bool recursive);

// The node's thumbnail from the icon cache; empty without a cache (null) or without an entry for
// the node. The cache's errors (SQLite::Exception) are let through.
ThumbnailInfo createThumbnailInfo(const std::shared_ptr<IconDB>& iconDB,
                                  const cxuuid::NodeID& nodeId);

}  // namespace cxcore::utils
