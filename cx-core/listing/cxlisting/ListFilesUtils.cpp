/*
 * Turns the nodes of a locker's tree into listing records and attaches thumbnails. A folder
 * listing scans the whole tree and joins it with the remote icons by the identifier's text, while
 * a single thumbnail is looked up in the icon cache without touching the tree.
 */
#include "cxlisting/ListFilesUtils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "context/TreeMetadataApi.h"
#include "icons/ThumbnailUpdate.h"
#include "icons_db/IconDB.h"
#include "sync/tree_metadata/TreeMetadata.h"

namespace cxcore::utils {

namespace {

FileType fileTypeOf(cxsync::NodeType type) {
    return type == cxsync::NodeType::directory ? FileType::directory : FileType::file;
}

// The folder counts as its own descendant, hence the extra inequality. For folder "a", "a/b" is
// listed in both modes, "a/b/deep.txt" only with recursive because its parent is "a/b", and
// "ab.txt" in neither.
bool isListed(const cxfs::RelativePath& folder, const cxfs::RelativePath& path, bool recursive) {
    return folder.isDescendantOrSelf(path) && path != folder &&
           (recursive || path.parent() == folder);
}

}  // namespace

TreeMetadataNodeInfoList createListOfFiles(std::shared_ptr<sync::TreeMetadataApi> tree,
                                           std::shared_ptr<cxcs::CloudStorageApi> api,
                                           const cxfs::RelativePath& folder, bool recursive) {
    const std::shared_ptr<cxsync::TreeMetadata> syncTree = tree->getSyncTree();

    // By the identifier's text; the first entry of an identifier wins.
    std::unordered_map<std::string, std::vector<std::uint8_t>> icons;
    // The tree accessor is shared with the fetch, while the storage client is handed over as it is
    // not needed afterwards.
    for (auto& entry : sync::getRemoteIcons(tree, std::move(api))) {
        icons.try_emplace(cxuuid::toString(entry.file_id), std::move(entry.icon));
    }

    TreeMetadataNodeInfoList result({}, std::nullopt);
    for (const cxsync::TreeMetadataNode& node : syncTree->allNodes()) {
        if (!isListed(folder, node.path, recursive)) {
            continue;
        }
        std::string id = node.id.toString();
        std::optional<std::vector<std::uint8_t>> icon;
        // A node without an entry keeps an empty optional, which differs from an icon of zero
        // bytes.
        if (const auto found = icons.find(id); found != icons.end()) {
            icon = found->second;
        }
        // The identifier is moved only now, after the icon lookup has used it.
        result.files.emplace_back(node.path.utf8(), std::move(id), fileTypeOf(node.type),
                                  static_cast<std::int64_t>(node.size.get()), std::move(icon),
                                  node.isDeleted);
    }
    return result;
}

ThumbnailInfo createThumbnailInfo(const std::shared_ptr<IconDB>& iconDB,
                                  const cxuuid::NodeID& nodeId) {
    std::optional<std::vector<std::uint8_t>> icon;
    if (iconDB) {
        // The entry is a local copy, so its bytes can be moved out without changing the cache.
        if (std::optional<cxcs::v1::IconPreview> entry = iconDB->get(nodeId)) {
            icon = std::move(entry->icon);
        }
    }
    return ThumbnailInfo(nodeId.toString(), std::move(icon), std::nullopt);
}

}  // namespace cxcore::utils
