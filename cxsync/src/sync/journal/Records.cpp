/*
 * Builds file records and renders them as text. The constructor takes its arguments by value and
 * moves the larger ones into place, and createFile goes through it. A record made directly can
 * lack its checksum or url, so toString checks both before reading them.
 */
#include "sync/journal/Records.h"

#include <fmt/format.h>

#include <utility>

#include "cxcrypto/Helper.h"
#include "sync/CloudFileId.h"

namespace cxsync::journal {

FileRecord::FileRecord(cxfs::RelativePath path_, cxuuid::NodeID node_id_, FileSize file_size_,
                       LocalFileId inode_, std::int64_t mod_time_, NodeType file_type_,
                       std::optional<Sha1> checksum_, std::optional<RemoteUrl> url_)
    : path(std::move(path_)),
      node_id(node_id_),
      file_size(file_size_),
      inode(inode_),
      mod_time(mod_time_),
      file_type(file_type_),
      checksum(std::move(checksum_)),
      url(std::move(url_)) {}

// Takes the checksum and url as plain values, not optionals, so a record of type file made here
// has both.
FileRecord FileRecord::createFile(cxfs::RelativePath path, cxuuid::NodeID node_id,
                                  FileSize file_size, LocalFileId inode, std::int64_t mod_time,
                                  Sha1 checksum, RemoteUrl url) {
    return FileRecord(std::move(path), node_id, file_size, inode, mod_time, NodeType::file,
                      std::move(checksum), std::move(url));
}

std::string FileRecord::toString() const {
    // The checksum appears in Base64, unlike the hex text of add_sha1_prefix, so the two forms
    // cannot be compared as strings.
    return fmt::format(
        "FileRecord(path: '{}', node_id: '{}', file_size: '{}', inode: '{}', mod_time: '{}', "
        "file_type: '{}', checksum: '{}', url: '{}')",
        cxfs::toUtf8(path.native()), node_id.toString(), file_size.get(), inode.get(), mod_time,
        cxsync::toString(file_type),
        checksum ? cxcrypto::helper::toBase64(std::span<const std::byte>(checksum->span()))
                 : std::string(),
        url ? cxsync::toString(*url) : std::string());
}

}  // namespace cxsync::journal
