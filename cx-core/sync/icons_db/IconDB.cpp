/*
 * Keeps a locker's thumbnails, and the icons reference they belong to, in an SQLite file with one
 * table for each. Reads turn rows back into typed values and collect the ones that fail; these are
 * deleted by row id once the select is closed. That happens under the lock the public operation
 * already holds, so the helpers take none themselves. updateThumbnail compares the stored
 * reference with the tree's to decide whether the cached entries can be used, and replaces the
 * content with wipeOut followed by set.
 */
#include "icons_db/IconDB.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "SyncLog.h"
#include "cxcrypto/Hash.h"
#include "cxlog/Log.h"
#include "icons_db/internal/Connection.h"
#include "icons_db/internal/Statements.h"
#include "sync/CloudFileId.h"
#include "sync/common/HiddenDirectories.h"

namespace cxcore {

namespace internal = icons_db::internal;
namespace sql = icons_db::internal::sql;

namespace icons_db::internal {

Connection::Connection(const std::string& utf8Path)
    : m_db(std::make_unique<SQLite::Database>(utf8Path,
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)) {
    // Thumbnails of the locker's files: for the user only, whatever the umask.
    std::error_code ignored;  // a cache that cannot change its mode still works
    // Replaces the whole mode on every open, so a file that already existed with wider permissions
    // is narrowed too.
    std::filesystem::permissions(
        utf8Path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ignored);
    // If either statement throws, the transaction's destructor rolls back, so a new file never
    // keeps only one of the tables. On an existing cache both statements change nothing.
    SQLite::Transaction transaction(*m_db);
    m_db->exec(sql::kCreateIcons);
    m_db->exec(sql::kCreateReference);
    transaction.commit();
}

}  // namespace icons_db::internal

namespace {

// A row that does not read back; `why` says which column.
struct DamagedRow {
    std::int64_t rowId;
    std::string why;
};

// The blob as an array of exactly N bytes, or nothing: with N = 16, a blob of 15 or 17 bytes is
// refused rather than cut or padded.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> fixedBlob(const SQLite::Column& column) {
    if (!column.isBlob()) {
        return std::nullopt;
    }
    // The pointer first, then its length, as SQLite asks: the length is that of those bytes.
    const auto* data = static_cast<const std::uint8_t*>(column.getBlob());
    if (column.getBytes() != static_cast<int>(N) || data == nullptr) {
        return std::nullopt;
    }
    std::array<std::uint8_t, N> bytes{};
    std::copy(data, data + N, bytes.begin());
    return bytes;
}

// NULL and a zero-length blob both give an empty vector, so a row without picture bytes is still a
// readable entry and is not dropped as damaged.
std::vector<std::uint8_t> blobBytes(const SQLite::Column& column) {
    // The pointer first, then its length, as SQLite asks; a value that is no blob reads as the
    // bytes of its text form.
    const auto* data = static_cast<const std::uint8_t*>(column.getBlob());
    const auto size = static_cast<std::size_t>(std::max(column.getBytes(), 0));
    if (data == nullptr || size == 0) {
        return {};
    }
    return std::vector<std::uint8_t>(data, data + size);
}

// The entry of the current row (columns nodeid, checksum, icon, rowid), or why it is damaged.
std::optional<cxcs::v1::IconPreview> readEntry(SQLite::Statement& statement,
                                               std::vector<DamagedRow>& damaged) {
    // Read before the try block, because the catch below needs it to name the row. The index
    // relies on both entry selects listing rowid fourth.
    const auto rowId = statement.getColumn(3).getInt64();
    try {
        const auto nodeId = statement.getColumn(0);
        const auto checksum = statement.getColumn(1);
        if (!nodeId.isText() || !checksum.isText()) {
            damaged.push_back({rowId, "node id or checksum is not a text"});
            return std::nullopt;
        }
        cxcs::v1::IconPreview entry;
        // This and the checksum parse may throw on malformed text; the catch then records the row,
        // so one bad row does not end the caller's loop.
        entry.file_id = cxuuid::fromString(nodeId.getString());
        entry.file_checksum = cxcrypto::sha1::parseSha1Prefix(checksum.getString());
        entry.icon = blobBytes(statement.getColumn(2));
        return entry;
    } catch (const std::exception& error) {
        damaged.push_back({rowId, error.what()});
        return std::nullopt;
    }
}

std::optional<cxsync::IconsReference> readReference(SQLite::Statement& statement,
                                                    std::vector<DamagedRow>& damaged) {
    // The reference select has four value columns, so rowid is at index 4 here, not 3 as in
    // readEntry.
    const auto rowId = statement.getColumn(4).getInt64();
    const auto url = statement.getColumn(0);
    const auto key = fixedBlob<32>(statement.getColumn(1));
    const auto iv = fixedBlob<16>(statement.getColumn(2));
    const auto tag = fixedBlob<16>(statement.getColumn(3));
    if (!url.isText() || !key || !iv || !tag) {
        damaged.push_back({rowId, "url is not a text or key, iv or tag has the wrong size"});
        return std::nullopt;
    }
    const auto text = url.getString();
    // Starts as the plain text and is overwritten only if the parse returns, so a throw leaves the
    // text in place.
    cxsync::RemoteUrl remote = text;
    try {
        remote = cxuuid::CloudFileID::fromString(text);
    } catch (const std::exception&) {
        // Not a UUID: the legacy reference text, kept as it is.
    }
    return cxsync::IconsReference(std::move(remote), *key, *iv, *tag);
}

// Best effort: a row that cannot be removed now is skipped again on the next read.
void dropRows(SQLite::Database& db, const char* statementText, const std::vector<DamagedRow>& rows,
              std::string_view table) {
    for (const auto& row : rows) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Dropping damaged row {} of the icon cache table '{}': {}", row.rowId, table,
                   row.why);
        // The try is inside the loop: one failed delete neither stops the others nor costs the
        // caller the result it has already read.
        try {
            SQLite::Statement erase(db, statementText);
            erase.bind(1, row.rowId);
            erase.exec();
        } catch (const std::exception& error) {
            cxlog::log(cxlog::Level::warning, kSyncLog,
                       "Failed to drop damaged row {} of the icon cache table '{}': {}", row.rowId,
                       table, error.what());
        }
    }
}

// Binds parameters 1 to 3 of kSetEntry. SQLiteCpp's bind copies the values, which the two texts
// need: they are temporaries, gone before the statement runs.
void bindEntry(SQLite::Statement& statement, const cxcs::v1::IconPreview& entry) {
    statement.bind(1, cxuuid::toString(entry.file_id));
    statement.bind(2, cxcrypto::sha1::addSha1Prefix(entry.file_checksum));
    statement.bind(3, entry.icon.data(), static_cast<int>(entry.icon.size()));
}

}  // namespace

IconDB::IconDB(const cxfs::AbsolutePath& file)
    : m_connection(std::make_unique<internal::Connection>(file.utf8())), m_path(file) {}

std::shared_ptr<IconDB> IconDB::create(const cxfs::AbsolutePath& file) {
    return std::make_shared<IconDB>(file);
}

// Defined here because the header only declares Connection, and the unique_ptr needs the complete
// type to destroy it.
IconDB::~IconDB() = default;

cxfs::RelativePath IconDB::defaultDbName() {
    return cxfs::RelativePath("icons.db");
}

cxfs::RelativePath IconDB::defaultPath() {
    return cxsync::common::kCxSyncHiddenDirectory / cxsync::common::kCxSyncIconsDirectory /
           defaultDbName();
}

std::optional<cxcs::v1::IconPreview> IconDB::get(const cxuuid::NodeID& nodeId) {
    std::lock_guard lock(m_mutex);
    auto& db = m_connection->db();
    std::vector<DamagedRow> damaged;
    std::optional<cxcs::v1::IconPreview> found;
    {
        SQLite::Statement select(db, sql::kEntryByNode);
        select.bind(1, nodeId.toString());
        // The node id is the primary key, so at most one row matches. If that row is damaged the
        // next step ends the loop, and the result is empty as for an unknown node.
        while (!found && select.executeStep()) {
            found = readEntry(select, damaged);
        }
    }
    dropRows(db, sql::kEraseEntryRow, damaged, "icons");
    return found;
}

std::vector<cxcs::v1::IconPreview> IconDB::getAll() {
    std::lock_guard lock(m_mutex);
    auto& db = m_connection->db();
    std::vector<DamagedRow> damaged;
    std::vector<cxcs::v1::IconPreview> entries;
    {
        SQLite::Statement select(db, sql::kAllEntries);
        while (select.executeStep()) {
            if (auto entry = readEntry(select, damaged)) {
                entries.push_back(std::move(*entry));
            }
        }
    }
    dropRows(db, sql::kEraseEntryRow, damaged, "icons");
    return entries;
}

std::optional<cxsync::IconsReference> IconDB::getReference() {
    std::lock_guard lock(m_mutex);
    auto& db = m_connection->db();
    std::vector<DamagedRow> damaged;
    std::optional<cxsync::IconsReference> found;
    {
        SQLite::Statement select(db, sql::kReference);
        // Takes the first row that reads back. The table is keyed by url, so it could hold several
        // references; wiping before setting a new one keeps it to one.
        while (!found && select.executeStep()) {
            found = readReference(select, damaged);
        }
    }
    dropRows(db, sql::kEraseReferenceRow, damaged, "reference");
    return found;
}

void IconDB::set(const cxcs::v1::IconPreview& entry) {
    std::lock_guard lock(m_mutex);
    SQLite::Statement insert(m_connection->db(), sql::kSetEntry);
    bindEntry(insert, entry);
    insert.exec();
}

void IconDB::set(const cxsync::IconsReference& reference,
                 const std::vector<cxcs::v1::IconPreview>& entries) {
    // The mutex is not recursive, so the loop below binds and executes by itself instead of
    // calling the single-entry set, which would lock again.
    std::lock_guard lock(m_mutex);
    auto& db = m_connection->db();
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, sql::kSetEntry);
    for (const auto& entry : entries) {
        // A statement that has run must be reset before it can be bound and run again; clearing
        // the bindings keeps values of the previous entry out of this one. If two entries name the
        // same node, the later one replaces the earlier.
        insert.reset();
        insert.clearBindings();
        bindEntry(insert, entry);
        insert.exec();
    }
    SQLite::Statement setReference(db, sql::kSetReference);
    // Stored as text in either form of the url; readReference makes it a CloudFileID again when it
    // parses as one.
    setReference.bind(1, cxsync::toString(reference.url));
    setReference.bind(2, reference.key.data(), static_cast<int>(reference.key.size()));
    setReference.bind(3, reference.iv.data(), static_cast<int>(reference.iv.size()));
    setReference.bind(4, reference.tag.data(), static_cast<int>(reference.tag.size()));
    setReference.exec();
    transaction.commit();
}

// Leaves the reference in place. A node without an entry matches no row, which is no error.
void IconDB::erase(const cxuuid::NodeID& nodeId) {
    std::lock_guard lock(m_mutex);
    SQLite::Statement erase(m_connection->db(), sql::kEraseEntry);
    erase.bind(1, nodeId.toString());
    erase.exec();
}

// Commits separately from a following set. If that set fails, the cache stays empty without a
// reference, so it does not match a tree that names one and the next icon step fetches again.
void IconDB::wipeOut() {
    std::lock_guard lock(m_mutex);
    auto& db = m_connection->db();
    SQLite::Transaction transaction(db);
    db.exec(sql::kEraseAllEntries);
    db.exec(sql::kEraseAllReferences);
    transaction.commit();
}

}  // namespace cxcore
