#pragma once

// The statements of the icon cache. Parameters are numbered; the comment before each names what
// is bound to them.

namespace cxcore::icons_db::internal::sql {

inline constexpr const char* kCreateIcons =
    "CREATE TABLE IF NOT EXISTS icons(nodeid VARCHAR(128), checksum TEXT, icon BLOB, PRIMARY "
    "KEY(nodeid))";
inline constexpr const char* kCreateReference =
    "CREATE TABLE IF NOT EXISTS reference(url TEXT, key BLOB, iv BLOB, tag BLOB, PRIMARY "
    "KEY(url))";

// The reads also name each row's id, so that a damaged row can be dropped even when its key
// column does not read back.
// 1 node id text
inline constexpr const char* kEntryByNode =
    "SELECT nodeid, checksum, icon, rowid FROM icons WHERE nodeid=?";
inline constexpr const char* kAllEntries = "SELECT nodeid, checksum, icon, rowid FROM icons";
inline constexpr const char* kReference = "SELECT url, key, iv, tag, rowid FROM reference";
// 1 node id text, 2 "SHA1:" checksum text, 3 icon blob
inline constexpr const char* kSetEntry =
    "INSERT OR REPLACE INTO icons (nodeid, checksum, icon) VALUES (?1, ?2, ?3);";
// 1 url text, 2 key blob (32 bytes), 3 IV blob (16), 4 tag blob (16)
inline constexpr const char* kSetReference =
    "INSERT OR REPLACE INTO reference (url, key, iv, tag) VALUES (?1, ?2, ?3, ?4);";
// 1 node id text
inline constexpr const char* kEraseEntry = "DELETE FROM icons WHERE nodeid=?";
inline constexpr const char* kEraseAllEntries = "DELETE FROM icons";
inline constexpr const char* kEraseAllReferences = "DELETE FROM reference";
// Damaged rows, found by their row id (their key may not read back).
inline constexpr const char* kEraseEntryRow = "DELETE FROM icons WHERE rowid=?1";
inline constexpr const char* kEraseReferenceRow = "DELETE FROM reference WHERE rowid=?1";

}  // namespace cxcore::icons_db::internal::sql
