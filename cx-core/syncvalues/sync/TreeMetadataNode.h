#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "cxfs/Path.h"
#include "sync/FileKey.h"
#include "sync/IconsReference.h"
#include "sync/NodeType.h"
#include "sync/Types.h"

namespace cxsync {

// One file or directory of a locker's remote tree. File nodes carry checksum, url and file key;
// directory nodes carry none of them and size 0. Only the two factories establish that.
struct TreeMetadataNode {
    NodeType type = NodeType::file;
    cxuuid::NodeID id;
    cxfs::RelativePath path;
    FileSize size;
    std::int64_t modtime = 0;
    std::optional<Sha1> checksum;
    std::optional<RemoteUrl> url;
    std::optional<FileKey> fileKey;
    bool isDeleted = false;

    static TreeMetadataNode createFile(cxfs::RelativePath path, cxuuid::NodeID id, FileSize size,
                                       std::int64_t modtime, Sha1 checksum, RemoteUrl url,
                                       FileKey fileKey, bool isDeleted);
    static TreeMetadataNode createDirectory(cxfs::RelativePath path, cxuuid::NodeID id,
                                            std::int64_t modtime, bool isDeleted);

    friend bool operator==(const TreeMetadataNode&, const TreeMetadataNode&) = default;
};

}  // namespace cxsync
