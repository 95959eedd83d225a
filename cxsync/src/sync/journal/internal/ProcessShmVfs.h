#pragma once

#include <string>

namespace cxsync::journal::internal {

// The name of a SQLite VFS for journals, registered with SQLite on the first call (thread safe).
//
// It leaves all file work to SQLite's "unix" VFS except the write-ahead-log index: that lives in
// this process's memory, shared by every connection of the process to the same database file
// (same device and inode), instead of in a mapped "-shm" file beside it. Journals sit on the
// locker's own mount, served by this process, and unmapping a file of that mount can block the
// process for good. For the same reason database files are never memory-mapped.
//
// The index exists only in this process, so one process at a time may use a database: while any
// connection of this VFS has the file open the process holds an exclusive flock on it, and an
// open from another process fails with SQLITE_BUSY. The index is rebuilt from the log by the
// first connection after a crash, as SQLite does for any fresh index.
//
// Throws SQLite::Exception when SQLite has no "unix" VFS to build on.
const char* processShmVfs();

// Whether a connection of this process through processShmVfs() has the database file at
// `utf8Path` open. False when there is no such file.
bool openInThisProcess(const std::string& utf8Path);

}  // namespace cxsync::journal::internal
