#pragma once

#include <memory>
#include <vector>

#include "cxcs/v1/Icons.h"
#include "sync/Types.h"

namespace cxcs {
class CloudStorageApi;
}
namespace cxutil {
class Progress;
}

namespace cxcore::sync {

class LockerData;
class TreeMetadataApi;

// The entries of the remote icons object that the tree's icons reference names; empty without a
// reference. A download, decryption or parsing failure is logged as a warning and gives the
// empty list: never throws for those.
std::vector<cxcs::v1::IconPreview> getRemoteIcons(std::shared_ptr<TreeMetadataApi> tree,
                                                  std::shared_ptr<cxcs::CloudStorageApi> api);

// Brings the locker's thumbnails in line with the file nodes of its tree: entries whose checksum
// still matches are kept (from the cache when its reference is the tree's, else from the remote
// object), the other files are rendered again from the locker folder. A file is rendered only
// when it is there with its content: a regular file, not offloaded, of the node's size. When the
// list changed, a new remote icons object is uploaded and its reference put into the tree
// metadata. Returns true when the icon cache was rewritten (new list and current reference).
// When the tree names an icons object that cannot be fetched, nothing is rendered, uploaded or
// rewritten and the result is false; one that is fetched but does not decrypt or parse is
// rebuilt from the files.
// Throws CxCoreException NoCxsyncDirExist when the locker has no ".cxsync" folder, the
// file-system error when ".cxsync/tmp" cannot be made, and the icon cache's errors. Runs on the
// sync's thread after its transfers; renders one file after another.
bool updateThumbnail(std::shared_ptr<LockerData> locker, std::shared_ptr<cxcs::CloudStorageApi> api,
                     std::shared_ptr<cxutil::Progress> progress);

// The content with this checksum begins no picture format (thumbnailer::mayStartPicture of its
// first bytes, read by a caller that checked them to be of that content, as the push of a file
// does): thumbnails made later in this process pass it by, as one whose file was read there.
void noteNoPictureContent(const cxsync::Sha1& checksum);

}  // namespace cxcore::sync
