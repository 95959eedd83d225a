#pragma once

// The statements of the journal. Parameters are numbered; the comment after each names what is
// bound to them. Path texts are "/"-separated and relative to the locker root.
//
// `metadata` is keyed by a 64-bit hash of the path that is not collision resistant, so every
// statement that finds a row by the hash also compares the path: a colliding name must never
// read, replace or delete another path's record.

#define CX_FILE_RECORD_SELECT \
    "SELECT path, inode, modtime, type, md5, fileid, filesize, contentChecksum FROM metadata"

// Rows strictly below ?1: texts that begin with ?1 and "/". '0' is the byte after '/', so
// siblings such as "a.txt", "a b" or "ab" of "a" fall outside.
#define CX_BELOW_PATH "(path > (?1 || '/') AND path < (?1 ||'0'))"

namespace cxsync::journal::internal::sql {

inline constexpr const char* kBelowPathCondition = CX_BELOW_PATH;

// 1 hash, 2 path
inline constexpr const char* kFileRecordByPath = CX_FILE_RECORD_SELECT " WHERE phash=?1 AND path=?2";
// 1 local file id
inline constexpr const char* kFileRecordByLocalId = CX_FILE_RECORD_SELECT " WHERE inode=?1";
// 1 node id
inline constexpr const char* kFileRecordByNodeId = CX_FILE_RECORD_SELECT " WHERE fileid=?1";
// 1 path (not empty)
inline constexpr const char* kFileRecordsBelowPath = CX_FILE_RECORD_SELECT " WHERE " CX_BELOW_PATH;
// 1 path (not empty): the rows directly below it.
inline constexpr const char* kChildFileRecords = CX_FILE_RECORD_SELECT
    " WHERE " CX_BELOW_PATH " AND instr(substr(path, length(?1) + 2), '/') = 0";
// The rows directly below the locker root.
inline constexpr const char* kTopLevelFileRecords =
    CX_FILE_RECORD_SELECT " WHERE path != '' AND instr(path, '/') = 0";
// Every directory's row comes directly before the rows below it: with a plain order by path,
// "a.txt" would fall between "a" and "a/x".
inline constexpr const char* kAllFileRecords = CX_FILE_RECORD_SELECT " ORDER BY path||'/' ASC";

// 1 hash, 2 byte length of the path, 3 path, 4 local id, 5 mod time, 6 type (0 file,
// 2 directory), 7 url, 8 node id, 9 size, 10 checksum hex. Replaces the row of the same path;
// a row of another path with the same hash is left alone and the insert changes nothing.
inline constexpr const char* kSetFileRecord =
    "INSERT INTO metadata (phash, pathlen, path, inode, modtime, type, md5, fileid, filesize, "
    "contentChecksum) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
    "ON CONFLICT(phash) DO UPDATE SET pathlen=excluded.pathlen, path=excluded.path, "
    "inode=excluded.inode, modtime=excluded.modtime, type=excluded.type, md5=excluded.md5, "
    "fileid=excluded.fileid, filesize=excluded.filesize, "
    "contentChecksum=excluded.contentChecksum WHERE metadata.path = excluded.path";
// 1 checksum hex, 2 hash, 3 path
inline constexpr const char* kUpdateFileRecordChecksum =
    "UPDATE metadata SET contentChecksum = ?1 WHERE phash == ?2 AND path == ?3;";
// 1 hash, 2 local id, 3 path
inline constexpr const char* kUpdateFileRecordLocalId =
    "UPDATE metadata SET inode=?2 WHERE phash == ?1 AND path == ?3;";
// 1 hash, 2 path
inline constexpr const char* kDeleteFileRecord = "DELETE FROM metadata WHERE phash=?1 AND path=?2";
// 1 path
inline constexpr const char* kDeleteFileRecordsBelowPath =
    "DELETE FROM metadata WHERE " CX_BELOW_PATH;
// 1 hash, 2 byte length, 3 path, 4 local id, 5 mod time, 6 type, 7 node id, 8 size
inline constexpr const char* kDeleteFileRecordByRecord =
    "DELETE FROM metadata WHERE phash = ?1 AND pathlen = ?2 AND path = ?3 AND inode = ?4 AND "
    "modtime = ?5 AND type = ?6 AND fileid = ?7 AND filesize = ?8";

// 1 path
inline constexpr const char* kErrorDenyRecordByPath =
    "SELECT path, lastTryEtag, lastTryModtime, retrycount, errorstring, lastTryTime, "
    "ignoreDuration, renameTarget, errorCategory FROM blacklist WHERE path=?1";
inline constexpr const char* kErrorDenyRecordPaths = "SELECT path FROM blacklist";
// 1 path, 2 etag, 3 last mod time, 4 retry count, 5 error text, 6 last try time,
// 7 ignore duration, 8 rename target, 9 error category
inline constexpr const char* kSetErrorDenyRecord =
    "INSERT OR REPLACE INTO blacklist (path, lastTryEtag, lastTryModtime, retrycount, "
    "errorstring, lastTryTime, ignoreDuration, renameTarget, errorCategory) VALUES (?1, ?2, ?3, "
    "?4, ?5, ?6, ?7, ?8, ?9);";
// 1 path
inline constexpr const char* kDeleteErrorDenyRecord = "DELETE FROM blacklist WHERE path=?1";

// 1 path
inline constexpr const char* kConflictRecordByPath = "SELECT path FROM conflicts WHERE path=?1";
inline constexpr const char* kConflictRecordPaths = "SELECT path FROM conflicts";
// 1 path
inline constexpr const char* kSetConflictRecord =
    "INSERT OR REPLACE INTO conflicts (path) VALUES (?1);";
// 1 path
inline constexpr const char* kDeleteConflictRecord = "DELETE FROM conflicts WHERE path=?1;";

inline constexpr const char* kAllTreeNodes =
    "SELECT type, id, url, path, size, mtime, checksum, key, iv, tag FROM treemetadatanodes";
// 1 type text, 2 id, 3 url, 4 path, 5 size, 6 mtime, 7 "SHA1:" checksum, 8 key, 9 iv, 10 tag
inline constexpr const char* kSetTreeNode =
    "INSERT OR REPLACE INTO treemetadatanodes (type, id, url, path, size, mtime, checksum, key, "
    "iv, tag) VALUES  (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10);";
// 1 url
inline constexpr const char* kDeleteTreeNode = "DELETE FROM treemetadatanodes WHERE url=?1";

// 1 checksum hex, 2 cloud id, 3 key, 4 iv, 5 tag, 6 size, 7 created at
inline constexpr const char* kSetUploadedRecord =
    "INSERT OR REPLACE INTO uploadedcache (checksum, cloudId, key, iv, tag, filesize, createdAt) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);";
// 1 checksum hex
inline constexpr const char* kUploadedRecordByChecksum =
    "SELECT checksum, cloudId, key, iv, tag, filesize, createdAt FROM uploadedcache WHERE "
    "checksum=?1";
// 1 time
inline constexpr const char* kUploadedRecordsAfter =
    "SELECT checksum, cloudid, key, iv, tag, filesize, createdAt FROM uploadedcache WHERE "
    "createdAt > ?1;";
inline constexpr const char* kAllUploadedRecords =
    "SELECT checksum, cloudid, key, iv, tag, filesize, createdAt FROM uploadedcache;";
// 1 checksum hex
inline constexpr const char* kDeleteUploadedRecord = "DELETE FROM uploadedcache WHERE checksum=?1";
inline constexpr const char* kDeleteAllUploadedRecords = "DELETE FROM uploadedcache";

inline constexpr const char* kAllItemVersions =
    "SELECT itemId, version, signature, superseded FROM itemversions";
// 1 item id, 2 version, 3 signature, 4 superseded signatures
inline constexpr const char* kSetItemVersion =
    "INSERT OR REPLACE INTO itemversions (itemId, version, signature, superseded) VALUES (?1, ?2, "
    "?3, ?4);";

inline constexpr const char* kGetVersion = "SELECT major, minor, patch FROM version LIMIT 1";
// 1 major, 2 minor, 3 patch
inline constexpr const char* kAddVersion =
    "INSERT INTO version (major, minor, patch) VALUES (?1, ?2, ?3);";
// 1-3 the new version, 4-6 the version to replace
inline constexpr const char* kUpdateVersion =
    "UPDATE version SET major = ?1, minor = ?2, patch = ?3 WHERE major == ?4 AND minor == ?5 AND "
    "patch == ?6;";

}  // namespace cxsync::journal::internal::sql

#undef CX_BELOW_PATH
#undef CX_FILE_RECORD_SELECT
