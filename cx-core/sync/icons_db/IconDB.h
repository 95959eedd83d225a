#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cxcs/v1/Icons.h"
#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"
#include "sync/IconsReference.h"

namespace cxcore {

namespace icons_db::internal {
class Connection;
}

// The icon cache of one locker: the thumbnails of its files (one per node, with the checksum of
// the content each was made from) and the reference to the locker's remote icons object, in
// the SQLite file ".cxsync/icons/icons.db" of the locker folder.
//
// Errors: opening the file and every statement throw SQLite::Exception (a std::runtime_error);
// a file another connection has locked fails at once (no busy timeout). A stored row that does
// not read back (a node id that is no UUID, a checksum that is no SHA-1, key, IV or tag blobs of
// the wrong size) is no error: it is dropped from the file, logged, and left out of the result,
// so that one damaged row costs one thumbnail and never every later icon step.
//
// Thread safety: every operation holds the instance's mutex for its whole run.
class IconDB {
public:
    // Opens or creates the file (its folder must exist) and creates the missing tables.
    explicit IconDB(const cxfs::AbsolutePath& file);
    static std::shared_ptr<IconDB> create(const cxfs::AbsolutePath& file);
    virtual ~IconDB();
    IconDB(const IconDB&) = delete;
    IconDB& operator=(const IconDB&) = delete;

    // "icons.db"
    static cxfs::RelativePath defaultDbName();
    // ".cxsync/icons/icons.db", below the locker folder.
    static cxfs::RelativePath defaultPath();

    virtual std::optional<cxcs::v1::IconPreview> get(const cxuuid::NodeID& nodeId);
    // In the order the database returns the rows.
    virtual std::vector<cxcs::v1::IconPreview> getAll();
    virtual std::optional<cxsync::IconsReference> getReference();
    // Inserts the entry or replaces the entry of the same node.
    virtual void set(const cxcs::v1::IconPreview& entry);
    // Every entry in list order, then the reference, in one transaction: all or nothing.
    virtual void set(const cxsync::IconsReference& reference,
                     const std::vector<cxcs::v1::IconPreview>& entries);
    virtual void erase(const cxuuid::NodeID& nodeId);
    // Every entry and every reference, in one transaction.
    virtual void wipeOut();

    const cxfs::AbsolutePath& path() const noexcept { return m_path; }

private:
    std::mutex m_mutex;
    std::unique_ptr<icons_db::internal::Connection> m_connection;
    cxfs::AbsolutePath m_path;
};

}  // namespace cxcore
