#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "cxfs/Path.h"
#include "cxutil/Version.h"
#include "sync/TreeMetadataNode.h"
#include "sync/Types.h"
#include "sync/journal/Records.h"

namespace cxsync::journal {

namespace internal {
class Connection;
}

// The sync journal of one locker: one SQLite file recording what the last completed sync saw.
//
// Errors: every database failure leaves as SQLite::Exception (a std::runtime_error; include
// <SQLiteCpp/Exception.h> to read its code). Stored values that do not decode (a node or cloud
// id that is not a UUID, a checksum of the wrong length) leave as the parser's exception.
//
// Thread safety: every operation but path() and dbName() holds the instance's mutex for its
// whole run, so one instance runs one operation (or one write_atomically group) at a time. Two
// instances on one file (the plain and the delayed journal of a locker) have separate connections;
// a write that meets the other's transaction waits for it up to a few seconds, then fails with
// "database is locked".
class Journal {
public:
    static const cxutil::Version kVersion;  // 3.0.0

    // Opens or creates the database file (its folder must exist) and creates missing tables. A
    // damaged write-ahead log, then a damaged database, is renamed aside (".damaged") and the
    // journal opens without it. Throws SQLite::Exception: folder missing, not a database,
    // read-only, no permission, in use by another process.
    Journal(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId);
    virtual ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // "<locker id>.db"
    static cxfs::RelativePath generateDbName(const cxuuid::LockerID& lockerId);

    const cxuuid::LockerID& lockerId() const noexcept { return m_lockerId; }

    virtual cxfs::AbsolutePath path() const;
    virtual cxfs::RelativePath dbName() const;

    virtual std::optional<FileRecord> get_file_record(const cxfs::RelativePath& path) const;
    // Several rows with one local id or node id: the first row SQLite returns.
    virtual std::optional<FileRecord> get_file_record(const LocalFileId& localId) const;
    virtual std::optional<FileRecord> get_file_record(const cxuuid::NodeID& nodeId) const;
    // Everything strictly below `path`, in no particular order. For the empty path (the locker
    // root) every record, each directory directly followed by everything below it.
    virtual std::vector<FileRecord> get_file_records_below_path(
        const cxfs::RelativePath& path) const;
    // The records directly below `path` (for the empty path, the top-level ones), in no
    // particular order.
    virtual std::vector<FileRecord> get_child_file_records(const cxfs::RelativePath& path) const;
    // Inserts or replaces the record of the same path. Throws SQLite::Exception with
    // SQLITE_CONSTRAINT, storing nothing, when another path's record holds the same path hash.
    virtual void set_file_record(const FileRecord& record);
    // As set_file_record, but a stored record keeps its checksum.
    virtual void set_file_record_metadata(const FileRecord& record);
    virtual void update_file_record_checksum(const cxfs::RelativePath& path, const Sha1& checksum);
    virtual void update_file_record_local_id(const cxfs::RelativePath& path,
                                             const LocalFileId& localId);
    // Removes the record of `path` and, when recursive, every record below it (also when `path`
    // has none). Both or neither: inside the delayed journal's held transaction the deletion joins
    // it.
    virtual void delete_file_record(const cxfs::RelativePath& path, bool recursive);
    // As above, but the record of the path goes only while it still equals `record` in path,
    // local id, modification time, type, node id and size.
    virtual void delete_file_record(const FileRecord& record, bool recursive);
    // Runs `writes`, whose operations on this instance then take effect together or not at all,
    // also when the process dies on the way. An exception from `writes` undoes them and passes
    // on. Other threads' operations on this instance wait until the group ends; `writes` must
    // not wait for them. Groups nest, and inside the delayed journal's held transaction a group
    // joins it. Throws SQLite::Exception when the group cannot begin or end.
    virtual void write_atomically(const std::function<void()>& writes);

    virtual std::optional<error_deny_record> get_error_deny_record(
        const cxfs::RelativePath& path) const;
    virtual void set_error_deny_record(const error_deny_record& record);
    virtual void delete_error_deny_record(const cxfs::RelativePath& path);
    // Removes every error-deny record whose path is not in `keep`.
    virtual void delete_stale_error_deny_records(const std::set<cxfs::RelativePath>& keep);

    virtual std::optional<ConflictRecord> get_conflict_record(const cxfs::RelativePath& path) const;
    virtual std::vector<cxfs::RelativePath> get_conflict_record_paths() const;
    virtual void set_conflict_record(const ConflictRecord& record);
    virtual void delete_conflict_record(const cxfs::RelativePath& path);

    // Every readable stored node; the deleted flag is not stored and reads back false.
    virtual std::vector<TreeMetadataNode> get_treemetadatanodes() const;
    virtual void set_treemetadatanode(const TreeMetadataNode& node);
    // Directory nodes have no url and cannot be removed this way.
    virtual void delete_treemetadatanode(const RemoteUrl& url);

    virtual void setUploadedRecord(const UploadedRecord& record);
    virtual std::optional<UploadedRecord> getUploadedRecord(const Sha1& checksum) const;
    // With a time: only the records created strictly after it.
    virtual std::vector<UploadedRecord> getAllUploadedRecords(
        std::optional<std::int64_t> createdAfter) const;
    virtual void deleteUploadedRecord(const UploadedRecord& record);
    virtual void clearUploadedRecordsCache();

    // Every readable row: an id that is no UUID or a row without its version or signature is
    // left out.
    virtual std::vector<ItemVersionRecord> getItemVersions() const;
    // Inserts or replaces the row of the record's item.
    virtual void setItemVersion(const ItemVersionRecord& record);

    // The first version row; none for a fresh journal.
    virtual std::optional<cxutil::Version> getVersion();
    // Every row equal to `oldVersion` becomes `newVersion`.
    virtual void updateVersion(const cxutil::Version& newVersion,
                               const cxutil::Version& oldVersion);
    virtual void addVersion(const cxutil::Version& version);

protected:
    // For the delayed journal: the connection and the lock that serialises its use.
    internal::Connection& connection() const noexcept { return *m_connection; }
    std::recursive_mutex& mutex() const noexcept { return m_mutex; }

private:
    void deleteFileRecords(const cxfs::RelativePath& path, const FileRecord* matching,
                           bool recursive);

    cxuuid::LockerID m_lockerId;
    std::unique_ptr<internal::Connection> m_connection;
    // Recursive: the operations of a write_atomically group run under the group's hold.
    mutable std::recursive_mutex m_mutex;
    cxfs::AbsolutePath m_path;
};

}  // namespace cxsync::journal
