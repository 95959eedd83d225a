/*
 * Builds file and directory nodes field by field from default-constructed ones, and wipes key
 * material when its holders are destroyed.
 */
#include "sync/TreeMetadataNode.h"

#include <string.h>

#include <utility>

namespace cxsync {

// explicit_bzero is used because a plain memset on an object about to die may be optimised away.
FileKey::~FileKey() {
    ::explicit_bzero(key.data(), key.size());
    ::explicit_bzero(iv.data(), iv.size());
    ::explicit_bzero(tag.data(), tag.size());
}

IconsReference::~IconsReference() {
    ::explicit_bzero(key.data(), key.size());
    ::explicit_bzero(iv.data(), iv.size());
    ::explicit_bzero(tag.data(), tag.size());
}

TreeMetadataNode TreeMetadataNode::createFile(cxfs::RelativePath path, cxuuid::NodeID id,
                                              FileSize size, std::int64_t modtime, Sha1 checksum,
                                              RemoteUrl url, FileKey fileKey, bool isDeleted) {
    TreeMetadataNode node;
    node.type = NodeType::file;
    node.id = id;
    node.path = std::move(path);
    node.size = size;
    node.modtime = modtime;
    node.checksum = std::move(checksum);
    node.url = std::move(url);
    // FileKey declares a copy constructor and no move, so this copies; the parameter wipes its own
    // bytes when it is destroyed.
    node.fileKey = std::move(fileKey);
    node.isDeleted = isDeleted;
    return node;
}

TreeMetadataNode TreeMetadataNode::createDirectory(cxfs::RelativePath path, cxuuid::NodeID id,
                                                   std::int64_t modtime, bool isDeleted) {
    // checksum, url and fileKey are not touched here and stay empty optionals.
    TreeMetadataNode node;
    node.type = NodeType::directory;
    node.id = id;
    node.path = std::move(path);
    node.modtime = modtime;
    node.isDeleted = isDeleted;
    return node;
}

}  // namespace cxsync
