#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cxfs/Path.h"
#include "sync/FileKey.h"
#include "sync/NodeType.h"
#include "sync/Types.h"

namespace cxsync::journal {

// What the last completed sync saw of one file or directory (a row of `metadata`).
struct FileRecord {
    cxfs::RelativePath path;
    cxuuid::NodeID node_id;
    FileSize file_size;
    LocalFileId inode;
    std::int64_t mod_time = 0;
    NodeType file_type = NodeType::file;
    std::optional<Sha1> checksum;  // absent for directories
    std::optional<RemoteUrl> url;  // absent for directories

    FileRecord(cxfs::RelativePath path, cxuuid::NodeID node_id, FileSize file_size,
               LocalFileId inode, std::int64_t mod_time, NodeType file_type,
               std::optional<Sha1> checksum, std::optional<RemoteUrl> url);

    static FileRecord createFile(cxfs::RelativePath path, cxuuid::NodeID node_id,
                                 FileSize file_size, LocalFileId inode, std::int64_t mod_time,
                                 Sha1 checksum, RemoteUrl url);

    // "FileRecord(path: '..', node_id: '..', file_size: '..', inode: '..', mod_time: '..',
    // file_type: '..', checksum: '<Base64>', url: '..')"; absent values are empty.
    std::string toString() const;
};

// A path that ended in a conflict.
struct ConflictRecord {
    cxfs::RelativePath path;
};

// A path that failed to sync and is left alone for a while (a row of `blacklist`). The journal
// stores the times unchanged; it does not interpret them.
struct error_deny_record {
    cxfs::RelativePath path;
    std::optional<std::string> lastTryEtag;
    std::int64_t lastTryModtime = 0;
    std::int64_t retrycount = 0;
    std::string errorstring;
    std::int64_t lastTryTime = 0;
    std::int64_t ignoreDuration = 0;
    std::optional<cxfs::RelativePath> renameTarget;
    std::int32_t errorCategory = 0;
};

// A recently uploaded encrypted object that identical content can reuse.
struct UploadedRecord {
    Sha1 checksum;
    cxuuid::CloudFileID cloudId;
    FileKey fileKey;
    std::int64_t filesize = 0;
    std::int64_t createdAt = 0;  // seconds since the Unix epoch
};

// The newest value of one item that the user's session accepted (a row of `itemversions`): kept
// across restarts, so that the service cannot hand out an older value again.
struct ItemVersionRecord {
    cxuuid::Uuid itemId{};
    std::string version;
    std::vector<std::uint8_t> signature;
    // The signatures of the values it replaced, oldest first, back to back.
    std::vector<std::uint8_t> superseded;
};

}  // namespace cxsync::journal
