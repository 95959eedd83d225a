/*
 * Keeps the sync state of one locker in an SQLite database and converts between its rows and the
 * record types. The methods that run SQL hold m_mutex for the whole call, take a statement from
 * the shared m_connection, bind by position and then execute it or decode its rows. The helpers in
 * the unnamed namespace take no lock, so they rely on the calling method holding it. Rows that
 * cannot be decoded are mostly treated as absent instead of raising an error, so a missing result
 * does not prove that no row exists. Bind and column numbers must match the SQL text and the
 * column order noted at each reader.
 */
#include "sync/journal/Journal.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "sync/journal/JournalHelpers.h"
#include "sync/journal/internal/AtomicWrite.h"
#include "sync/journal/internal/Codec.h"
#include "sync/journal/internal/Connection.h"
#include "sync/journal/internal/Statements.h"

namespace cxsync::journal {

using internal::Connection;
using internal::StatementUse;
namespace sql = internal::sql;

// No method here compares this with the stored version or writes it unasked; getVersion,
// updateVersion and addVersion work with what the caller passes.
const cxutil::Version Journal::kVersion{3, 0, 0};

namespace {

// `type` of `metadata`: 0 file, 2 directory. Odd values are no record; the low four bits
// equal to 2 mean a directory.
constexpr std::int32_t kStoredFile = 0;
constexpr std::int32_t kStoredDirectory = 2;

// Everything that is not a file is written as 2, so a further NodeType would come back from the
// journal as a directory.
std::int32_t storedType(NodeType type) {
    return type == NodeType::file ? kStoredFile : kStoredDirectory;
}

// SQLite integers are signed 64-bit, so large unsigned values are kept by bit pattern:
// 18446744073709551615 is stored as -1 and fromStored turns it back. Equality survives this, but
// ordering in SQL does not once a value exceeds the signed range.
std::int64_t asStored(std::uint64_t value) {
    return static_cast<std::int64_t>(value);
}
std::uint64_t fromStored(std::int64_t value) {
    return static_cast<std::uint64_t>(value);
}

// Treats NULL and zero-length values alike, so an optional text column has a single meaning for
// "not set".
bool nullOrEmpty(const SQLite::Column& column) {
    return column.isNull() || column.getBytes() == 0;
}

// The length N comes from the destination array. A value of another type or length is refused
// before anything is copied, so memcpy can neither overrun the array nor leave it partly filled.
template <std::size_t N>
bool readBlob(const SQLite::Column& column, std::array<std::uint8_t, N>& out) {
    if (!column.isBlob() || column.getBytes() != static_cast<int>(N)) {
        return false;
    }
    std::memcpy(out.data(), column.getBlob(), N);
    return true;
}

// Occupies three consecutive parameters, first to first + 2, in the order key, iv, tag.
// readFileKey expects the same order in the columns.
void bindFileKey(SQLite::Statement& statement, int first, const FileKey& key) {
    statement.bind(first, key.key.data(), static_cast<int>(key.key.size()));
    statement.bind(first + 1, key.iv.data(), static_cast<int>(key.iv.size()));
    statement.bind(first + 2, key.tag.data(), static_cast<int>(key.tag.size()));
}

// All three parts must be present with their exact sizes; a partial key counts as no key.
std::optional<FileKey> readFileKey(const SQLite::Statement& row, int first) {
    FileKey key;
    if (!readBlob(row.getColumn(first), key.key) || !readBlob(row.getColumn(first + 1), key.iv) ||
        !readBlob(row.getColumn(first + 2), key.tag)) {
        return std::nullopt;
    }
    return key;
}

// Columns: path, inode, modtime, type, md5, fileid, filesize, contentChecksum.
std::optional<FileRecord> readFileRecord(const SQLite::Statement& row) {
    const std::int32_t type = row.getColumn(3).getInt();
    // Compared with 0 and not with 1 because the remainder of a negative odd number is -1 in C++;
    // this way 1 and -1 are both rejected.
    if (type % 2 != 0) {
        return std::nullopt;
    }
    cxfs::RelativePath path(row.getColumn(0).getString());
    auto nodeId = internal::uuidFromText<cxuuid::NodeID>(row.getColumn(5).getString());
    LocalFileId inode(fromStored(row.getColumn(1).getInt64()));
    const std::int64_t modTime = row.getColumn(2).getInt64();
    // Only the low four bits decide. 18 is 0x12, its low bits are 2, so it is a directory; 16 and
    // 4 are even but do not match and go on as files.
    if ((type & 0xF) == kStoredDirectory) {
        // Size is set to 0, and URL and checksum are left unset, whatever the row holds in those
        // columns.
        return FileRecord(std::move(path), nodeId, FileSize(0), inode, modTime, NodeType::directory,
                          std::nullopt, std::nullopt);
    }
    const auto url = row.getColumn(4);
    const auto checksum = row.getColumn(7);
    // A file row needs both values to count as a record. store accepts a record without them, but
    // lookups then report nothing for that path, and set_file_record_metadata takes its "not
    // stored yet" branch.
    if (nullOrEmpty(url) || nullOrEmpty(checksum)) {
        return std::nullopt;
    }
    return FileRecord::createFile(
        std::move(path), nodeId, FileSize(fromStored(row.getColumn(6).getInt64())), inode, modTime,
        internal::sha1FromHex(checksum.getString()), internal::urlFromText(url.getString()));
}

// Columns in table order: path, lastTryEtag, lastTryModtime, retrycount, errorstring,
// lastTryTime, ignoreDuration, renameTarget, errorCategory.
error_deny_record readErrorDenyRecord(const SQLite::Statement& row) {
    error_deny_record record;
    record.path = cxfs::RelativePath(row.getColumn(0).getString());
    // NULL and an empty text both leave the etag unset, so an empty etag that was stored does not
    // come back as a present one. renameTarget below follows the same rule.
    if (!nullOrEmpty(row.getColumn(1))) {
        record.lastTryEtag = row.getColumn(1).getString();
    }
    record.lastTryModtime = row.getColumn(2).getInt64();
    record.retrycount = row.getColumn(3).getInt64();
    record.errorstring = row.getColumn(4).getString();
    record.lastTryTime = row.getColumn(5).getInt64();
    record.ignoreDuration = row.getColumn(6).getInt64();
    if (!nullOrEmpty(row.getColumn(7))) {
        record.renameTarget = cxfs::RelativePath(row.getColumn(7).getString());
    }
    record.errorCategory = row.getColumn(8).getInt();
    return record;
}

// Columns in table order: type, id, url, path, size, mtime, checksum, key, iv, tag.
std::optional<TreeMetadataNode> readTreeNode(const SQLite::Statement& row) {
    const std::string type = row.getColumn(0).getString();
    // Checked before toNodeType, so a row with an unknown type name is skipped and never
    // converted.
    if (!nodeTypeExist(type)) {
        return std::nullopt;
    }
    auto id = internal::uuidFromText<cxuuid::NodeID>(row.getColumn(1).getString());
    cxfs::RelativePath path(row.getColumn(3).getString());
    const std::int64_t mtime = row.getColumn(5).getInt64();
    // A directory needs no URL, checksum or key, so this branch has to come before the checks that
    // would drop the row for lacking them.
    if (toNodeType(type) == NodeType::directory) {
        return TreeMetadataNode::createDirectory(std::move(path), id, mtime, false);
    }
    const auto url = row.getColumn(2);
    const auto checksum = row.getColumn(6);
    // Only NULL drops the row here, unlike in readFileRecord, where an empty text does so too. An
    // empty text goes on to the parsers below.
    if (url.isNull() || checksum.isNull()) {
        return std::nullopt;
    }
    auto fileKey = readFileKey(row, 7);
    if (!fileKey) {
        return std::nullopt;
    }
    return TreeMetadataNode::createFile(std::move(path), id,
                                        FileSize(fromStored(row.getColumn(4).getInt64())), mtime,
                                        helpers::parse_sha1_prefix(checksum.getString()),
                                        internal::urlFromText(url.getString()), *fileKey, false);
}

// Columns: checksum, cloudId, key, iv, tag, filesize, createdAt.
std::optional<UploadedRecord> readUploadedRecord(const SQLite::Statement& row) {
    const auto checksum = row.getColumn(0);
    const auto cloudId = row.getColumn(1);
    // The column types are checked first because SQLite would otherwise convert on reading, for
    // example a number into text, and the parsers would get a value that was never stored as such.
    if (!checksum.isText() || !cloudId.isText()) {
        return std::nullopt;
    }
    auto fileKey = readFileKey(row, 2);
    const auto filesize = row.getColumn(5);
    if (!fileKey || !filesize.isInteger()) {
        return std::nullopt;
    }
    // A row without an integer creation time is still usable and gets 0, while a bad checksum,
    // cloud id, key or size drops the row.
    const auto createdAt = row.getColumn(6);
    return UploadedRecord{internal::sha1FromHex(checksum.getString()),
                          internal::uuidFromText<cxuuid::CloudFileID>(cloudId.getString()),
                          *fileKey, filesize.getInt64(),
                          createdAt.isInteger() ? createdAt.getInt64() : 0};
}

// SQLite returns a null pointer for NULL and for a zero-length blob. The byte count is then 0, so
// the range is empty and the result is an empty vector. The pointer is fetched before the size,
// the order SQLite recommends.
std::vector<std::uint8_t> blobBytes(const SQLite::Column& column) {
    const auto* bytes = static_cast<const std::uint8_t*>(column.getBlob());
    return {bytes, bytes + column.getBytes()};
}

// Columns: itemId, version, signature, superseded.
std::optional<ItemVersionRecord> readItemVersion(const SQLite::Statement& row) {
    const auto id = row.getColumn(0);
    const auto version = row.getColumn(1);
    const auto signature = row.getColumn(2);
    // The id text is tested before fromString sees it, so a malformed id costs one row and not the
    // whole listing. superseded is not tested: a NULL there becomes an empty vector.
    if (!id.isText() || !internal::isUuidText(id.getString()) || !version.isText() ||
        !signature.isBlob()) {
        return std::nullopt;
    }
    return ItemVersionRecord{cxuuid::fromString(id.getString()), version.getString(),
                             blobBytes(signature), blobBytes(row.getColumn(3))};
}

// Expects major, minor and patch in columns 0 to 2, the order in which bindVersion writes them.
// SQLite reads a NULL column as 0.
cxutil::Version readVersion(const SQLite::Statement& row) {
    return cxutil::Version{row.getColumn(0).getInt(), row.getColumn(1).getInt(),
                           row.getColumn(2).getInt()};
}

// decode must return an optional. Nothing comes back both when there is no row and when the first
// row cannot be decoded; later rows are not tried in that case.
template <typename Decode>
auto firstRow(StatementUse& statement, Decode decode) -> decltype(decode(*statement)) {
    if (!statement->executeStep()) {
        return std::nullopt;
    }
    return decode(*statement);
}

// Rows that decode to nothing are left out and reading goes on, so the result can be shorter than
// the number of rows the query yields.
template <typename Record, typename Decode>
std::vector<Record> allRows(StatementUse& statement, Decode decode) {
    std::vector<Record> records;
    while (statement->executeStep()) {
        if (auto record = decode(*statement)) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

// Fills three consecutive parameters, so a second version in the same statement starts at first +
// 3.
void bindVersion(SQLite::Statement& statement, int first, const cxutil::Version& version) {
    statement.bind(first, version.major);
    statement.bind(first + 1, version.minor);
    statement.bind(first + 2, version.patch);
}

// Binds the path text along with its hash because two paths can share one hash; the hash alone
// could return the record of the other path. Does not lock, which lets set_file_record_metadata
// look up and store under one lock.
std::optional<FileRecord> findByPath(Connection& connection, const cxfs::RelativePath& path) {
    auto statement = connection.statement(sql::kFileRecordByPath);
    const auto& text = path.unixString();
    statement->bind(1, helpers::legacy_hash(text));
    statement->bind(2, text);
    return firstRow(statement, readFileRecord);
}

// Writes the whole record, including the absence of a URL or checksum. Throws SQLite::Exception
// when the path's hash is already taken by another path. The caller holds the journal's mutex.
void store(Connection& connection, const FileRecord& record) {
    // The texts outlive the statement's run, so SQLite need not copy them.
    const auto& text = record.path.unixString();
    const auto url = record.url ? internal::urlText(*record.url) : std::string();
    const auto nodeId = internal::uuidText(record.node_id);
    const auto checksum = record.checksum ? internal::sha1Hex(*record.checksum) : std::string();
    // Must stay declared after the strings above. Locals are destroyed in reverse order, so the
    // statement use ends first and SQLite never holds a pointer to freed text from bindNoCopy.
    auto statement = connection.statement(sql::kSetFileRecord);
    statement->bind(1, helpers::legacy_hash(text));
    statement->bind(2, static_cast<std::int64_t>(text.size()));
    statement->bindNoCopy(3, text);
    statement->bind(4, asStored(record.inode.get()));
    statement->bind(5, record.mod_time);
    statement->bind(6, storedType(record.file_type));
    if (record.url) {
        statement->bindNoCopy(7, url);
    }
    statement->bindNoCopy(8, nodeId);
    statement->bind(9, asStored(record.file_size.get()));
    if (record.checksum) {
        statement->bindNoCopy(10, checksum);
    }
    if (statement->exec() == 0) {
        // The row of another path holds this path's hash; replacing it would lose that record.
        throw SQLite::Exception(
            fmt::format("Journal record for '{}' not stored: another path has the same key", text),
            SQLITE_CONSTRAINT);
    }
}

}  // namespace

Journal::Journal(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId)
    : m_lockerId(lockerId), m_connection(std::make_unique<Connection>(file.utf8())), m_path(file) {}

// Defined here because deleting through the unique_ptr needs the complete Connection type, which
// this file includes.
Journal::~Journal() = default;

cxfs::RelativePath Journal::generateDbName(const cxuuid::LockerID& lockerId) {
    return cxfs::RelativePath(internal::uuidText(lockerId) + ".db");
}

cxfs::AbsolutePath Journal::path() const {
    return m_path;
}

// Taken from the path the journal was opened with, not from m_lockerId, so it differs from
// generateDbName when the file was given another name.
cxfs::RelativePath Journal::dbName() const {
    return cxfs::RelativePath(m_path.filename());
}

std::optional<FileRecord> Journal::get_file_record(const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    return findByPath(*m_connection, path);
}

std::optional<FileRecord> Journal::get_file_record(const LocalFileId& localId) const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kFileRecordByLocalId);
    statement->bind(1, asStored(localId.get()));
    return firstRow(statement, readFileRecord);
}

std::optional<FileRecord> Journal::get_file_record(const cxuuid::NodeID& nodeId) const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kFileRecordByNodeId);
    statement->bind(1, internal::uuidText(nodeId));
    return firstRow(statement, readFileRecord);
}

std::vector<FileRecord> Journal::get_file_records_below_path(const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    // The empty path stands for the root and has its own statement without a parameter, so nothing
    // may be bound in this branch.
    if (path.empty()) {
        auto statement = m_connection->statement(sql::kAllFileRecords);
        return allRows<FileRecord>(statement, readFileRecord);
    }
    auto statement = m_connection->statement(sql::kFileRecordsBelowPath);
    statement->bind(1, path.unixString());
    return allRows<FileRecord>(statement, readFileRecord);
}

std::vector<FileRecord> Journal::get_child_file_records(const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    if (path.empty()) {
        auto statement = m_connection->statement(sql::kTopLevelFileRecords);
        return allRows<FileRecord>(statement, readFileRecord);
    }
    auto statement = m_connection->statement(sql::kChildFileRecords);
    statement->bind(1, path.unixString());
    return allRows<FileRecord>(statement, readFileRecord);
}

void Journal::set_file_record(const FileRecord& record) {
    std::lock_guard lock(m_mutex);
    store(*m_connection, record);
}

// Updates everything except the checksum, which stays as stored: with A in the journal and B in
// the argument, the row keeps A. Use update_file_record_checksum or set_file_record to change it.
// Only when no readable record exists is the argument stored whole, with its own checksum.
void Journal::set_file_record_metadata(const FileRecord& record) {
    std::lock_guard lock(m_mutex);
    auto stored = findByPath(*m_connection, record.path);
    if (!stored) {
        store(*m_connection, record);
        return;
    }
    stored->mod_time = record.mod_time;
    stored->file_size = record.file_size;
    stored->file_type = record.file_type;
    stored->inode = record.inode;
    stored->url = record.url;
    stored->node_id = record.node_id;
    store(*m_connection, *stored);
}

// The number of changed rows is not looked at, so a path without a record is not reported to the
// caller.
void Journal::update_file_record_checksum(const cxfs::RelativePath& path, const Sha1& checksum) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kUpdateFileRecordChecksum);
    const auto& text = path.unixString();
    statement->bind(1, internal::sha1Hex(checksum));
    statement->bind(2, helpers::legacy_hash(text));
    statement->bind(3, text);
    statement->exec();
}

void Journal::update_file_record_local_id(const cxfs::RelativePath& path,
                                          const LocalFileId& localId) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kUpdateFileRecordLocalId);
    const auto& text = path.unixString();
    // The hash is parameter 1 and the new value parameter 2 here, the reverse of
    // update_file_record_checksum. Each order belongs to its own SQL text.
    statement->bind(1, helpers::legacy_hash(text));
    statement->bind(2, asStored(localId.get()));
    statement->bind(3, text);
    statement->exec();
}

void Journal::delete_file_record(const cxfs::RelativePath& path, bool recursive) {
    deleteFileRecords(path, nullptr, recursive);
}

// Hands over the record as a condition, so a row that has changed since the caller read it does
// not match and stays.
void Journal::delete_file_record(const FileRecord& record, bool recursive) {
    deleteFileRecords(record.path, &record, recursive);
}

// The mutex stays held while writes runs, so other threads wait until the whole group is done.
// release() is reached only when writes returns normally; an exception passes through to the
// caller and skips it.
void Journal::write_atomically(const std::function<void()>& writes) {
    std::lock_guard lock(m_mutex);
    internal::AtomicWrite write(m_connection->db());
    writes();
    write.release();
}

// Serves both public overloads: matching is null for a delete by path alone, otherwise the row
// must also agree with that record. The pointer is used only during the call.
void Journal::deleteFileRecords(const cxfs::RelativePath& path, const FileRecord* matching,
                                bool recursive) {
    std::lock_guard lock(m_mutex);
    // Opened before the first delete so that the item and its subtree belong to one unit;
    // release() at the end is skipped if either delete throws.
    internal::AtomicWrite write(m_connection->db());
    const auto& text = path.unixString();
    const auto hash = helpers::legacy_hash(text);
    if (matching) {
        auto statement = m_connection->statement(sql::kDeleteFileRecordByRecord);
        statement->bind(1, hash);
        statement->bind(2, static_cast<std::int64_t>(text.size()));
        statement->bind(3, text);
        // Inode, time, type, node id and size are compared, converted exactly as store writes
        // them. URL and checksum are not part of the comparison, so a difference there does not
        // prevent the delete.
        statement->bind(4, asStored(matching->inode.get()));
        statement->bind(5, matching->mod_time);
        statement->bind(6, storedType(matching->file_type));
        statement->bind(7, internal::uuidText(matching->node_id));
        statement->bind(8, asStored(matching->file_size.get()));
        statement->exec();
    } else {
        auto statement = m_connection->statement(sql::kDeleteFileRecord);
        statement->bind(1, hash);
        statement->bind(2, text);
        statement->exec();
    }
    // Runs whether or not the delete above removed a row. With a record that no longer matches,
    // the item's own row stays while the records below it are still deleted.
    if (recursive) {
        auto statement = m_connection->statement(sql::kDeleteFileRecordsBelowPath);
        statement->bind(1, text);
        statement->exec();
    }
    write.release();
}

std::optional<error_deny_record> Journal::get_error_deny_record(
    const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kErrorDenyRecordByPath);
    statement->bind(1, path.unixString());
    // Steps by hand because readErrorDenyRecord returns a plain record, while firstRow needs a
    // decoder that returns an optional.
    if (!statement->executeStep()) {
        return std::nullopt;
    }
    return readErrorDenyRecord(*statement);
}

void Journal::set_error_deny_record(const error_deny_record& record) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kSetErrorDenyRecord);
    statement->bind(1, record.path.unixString());
    if (record.lastTryEtag) {
        statement->bind(2, *record.lastTryEtag);
    }
    statement->bind(3, record.lastTryModtime);
    statement->bind(4, record.retrycount);
    statement->bind(5, record.errorstring);
    statement->bind(6, record.lastTryTime);
    statement->bind(7, record.ignoreDuration);
    if (record.renameTarget) {
        statement->bind(8, record.renameTarget->unixString());
    }
    statement->bind(9, record.errorCategory);
    statement->exec();
}

void Journal::delete_error_deny_record(const cxfs::RelativePath& path) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kDeleteErrorDenyRecord);
    statement->bind(1, path.unixString());
    statement->exec();
}

// Deletes the record of each path not in keep; an empty set therefore clears them all. The deletes
// are not grouped here, so if one throws, the earlier ones are not undone by this method.
void Journal::delete_stale_error_deny_records(const std::set<cxfs::RelativePath>& keep) {
    std::lock_guard lock(m_mutex);
    // Paths are collected first and the reading statement ends with its block, because SQLite does
    // not define whether a running SELECT still sees rows changed in the same table.
    std::vector<cxfs::RelativePath> stale;
    {
        auto statement = m_connection->statement(sql::kErrorDenyRecordPaths);
        while (statement->executeStep()) {
            cxfs::RelativePath path(statement->getColumn(0).getString());
            if (!keep.contains(path)) {
                stale.push_back(std::move(path));
            }
        }
    }
    for (const auto& path : stale) {
        auto statement = m_connection->statement(sql::kDeleteErrorDenyRecord);
        statement->bind(1, path.unixString());
        statement->exec();
    }
}

std::optional<ConflictRecord> Journal::get_conflict_record(const cxfs::RelativePath& path) const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kConflictRecordByPath);
    statement->bind(1, path.unixString());
    if (!statement->executeStep()) {
        return std::nullopt;
    }
    return ConflictRecord{cxfs::RelativePath(statement->getColumn(0).getString())};
}

std::vector<cxfs::RelativePath> Journal::get_conflict_record_paths() const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kConflictRecordPaths);
    std::vector<cxfs::RelativePath> paths;
    while (statement->executeStep()) {
        paths.emplace_back(statement->getColumn(0).getString());
    }
    return paths;
}

void Journal::set_conflict_record(const ConflictRecord& record) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kSetConflictRecord);
    statement->bind(1, record.path.unixString());
    statement->exec();
}

void Journal::delete_conflict_record(const cxfs::RelativePath& path) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kDeleteConflictRecord);
    statement->bind(1, path.unixString());
    statement->exec();
}

std::vector<TreeMetadataNode> Journal::get_treemetadatanodes() const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kAllTreeNodes);
    return allRows<TreeMetadataNode>(statement, readTreeNode);
}

// A file node without URL, checksum or key is accepted here, but readTreeNode skips it when the
// nodes are loaded.
void Journal::set_treemetadatanode(const TreeMetadataNode& node) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kSetTreeNode);
    statement->bind(1, std::string(toString(node.type)));
    statement->bind(2, internal::uuidText(node.id));
    if (node.url) {
        statement->bind(3, internal::urlText(*node.url));
    }
    statement->bind(4, node.path.unixString());
    statement->bind(5, asStored(node.size.get()));
    statement->bind(6, node.modtime);
    if (node.checksum) {
        // Tree nodes keep the checksum with a prefix, which readTreeNode parses off again; file
        // and uploaded records store the bare hex text. The two forms cannot be compared directly
        // in SQL.
        statement->bind(7, helpers::add_sha1_prefix(*node.checksum));
    }
    if (node.fileKey) {
        bindFileKey(*statement, 8, *node.fileKey);
    }
    statement->exec();
}

// The node is identified by its URL text alone, so the caller needs neither its id nor its path.
void Journal::delete_treemetadatanode(const RemoteUrl& url) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kDeleteTreeNode);
    statement->bind(1, internal::urlText(url));
    statement->exec();
}

void Journal::setUploadedRecord(const UploadedRecord& record) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kSetUploadedRecord);
    statement->bind(1, internal::sha1Hex(record.checksum));
    statement->bind(2, internal::uuidText(record.cloudId));
    // Takes parameters 3 to 5, which is why the file size follows at 6.
    bindFileKey(*statement, 3, record.fileKey);
    statement->bind(6, record.filesize);
    statement->bind(7, record.createdAt);
    statement->exec();
}

std::optional<UploadedRecord> Journal::getUploadedRecord(const Sha1& checksum) const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kUploadedRecordByChecksum);
    statement->bind(1, internal::sha1Hex(checksum));
    return firstRow(statement, readUploadedRecord);
}

std::vector<UploadedRecord> Journal::getAllUploadedRecords(
    std::optional<std::int64_t> createdAfter) const {
    std::lock_guard lock(m_mutex);
    // Tests whether a limit was given, not its value: a limit of 0 still goes through the filtered
    // statement.
    if (createdAfter) {
        auto statement = m_connection->statement(sql::kUploadedRecordsAfter);
        statement->bind(1, *createdAfter);
        return allRows<UploadedRecord>(statement, readUploadedRecord);
    }
    auto statement = m_connection->statement(sql::kAllUploadedRecords);
    return allRows<UploadedRecord>(statement, readUploadedRecord);
}

// Only the checksum selects what is deleted; the cloud id, key, size and time of the argument are
// ignored.
void Journal::deleteUploadedRecord(const UploadedRecord& record) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kDeleteUploadedRecord);
    statement->bind(1, internal::sha1Hex(record.checksum));
    statement->exec();
}

void Journal::clearUploadedRecordsCache() {
    std::lock_guard lock(m_mutex);
    m_connection->statement(sql::kDeleteAllUploadedRecords)->exec();
}

std::vector<ItemVersionRecord> Journal::getItemVersions() const {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kAllItemVersions);
    return allRows<ItemVersionRecord>(statement, readItemVersion);
}

void Journal::setItemVersion(const ItemVersionRecord& record) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kSetItemVersion);
    statement->bind(1, cxuuid::toString(record.itemId));
    statement->bind(2, record.version);
    statement->bind(3, record.signature.data(), static_cast<int>(record.signature.size()));
    statement->bind(4, record.superseded.data(), static_cast<int>(record.superseded.size()));
    statement->exec();
}

std::optional<cxutil::Version> Journal::getVersion() {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kGetVersion);
    if (!statement->executeStep()) {
        return std::nullopt;
    }
    return readVersion(*statement);
}

// The new version takes parameters 1 to 3 and the old one 4 to 6. Both arguments have the same
// type, so swapping them compiles without complaint. The number of changed rows is not reported;
// call getVersion to learn the outcome.
void Journal::updateVersion(const cxutil::Version& newVersion, const cxutil::Version& oldVersion) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kUpdateVersion);
    bindVersion(*statement, 1, newVersion);
    bindVersion(*statement, 4, oldVersion);
    statement->exec();
}

void Journal::addVersion(const cxutil::Version& version) {
    std::lock_guard lock(m_mutex);
    auto statement = m_connection->statement(sql::kAddVersion);
    bindVersion(*statement, 1, version);
    statement->exec();
}

}  // namespace cxsync::journal
