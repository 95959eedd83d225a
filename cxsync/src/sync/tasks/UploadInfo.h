#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "cxfs/VexoAttr.h"
#include "cxuuid/Uuid.h"
#include "sync/FileKey.h"

namespace cxsync {

// The result of pushing one file's content to cloud storage. Complete once it holds the key;
// change detection hands out incomplete ones (the object to reuse, no key yet).
struct UploadInfo {
    UploadInfo(FileKey fileKey, cxuuid::CloudFileID fileId,
               std::optional<cxfs::VexoID> reusedFrom = std::nullopt);
    explicit UploadInfo(cxuuid::CloudFileID fileId,
                        std::optional<cxfs::VexoID> reusedFrom = std::nullopt);

    bool complete() const noexcept { return file_key.has_value(); }
    // Says whether a key is present; never shows key material.
    std::string toString() const;

    std::optional<FileKey> file_key;
    cxuuid::CloudFileID file_id;
    std::optional<cxfs::VexoID> reused_from;
};

// The upload result of one local file task: written by the push, read by the persistence, each
// under the slot's lock.
class UploadInfoSlot {
public:
    explicit UploadInfoSlot(std::optional<UploadInfo> info) : m_info(std::move(info)) {}

    // A later result replaces an earlier one.
    void set(UploadInfo info) {
        std::lock_guard lock(m_mutex);
        m_info = std::move(info);
    }
    std::optional<UploadInfo> get() const {
        std::lock_guard lock(m_mutex);
        return m_info;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<UploadInfo> m_info;
};

}  // namespace cxsync
