#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "cxfs/Path.h"
#include "cxuuid/Uuid.h"
#include "sync/offload/LoadStatus.h"

// Takes over the journal a first-generation client kept in the locker folder itself. Runs on the
// thread that builds the locker's sync context; no lock of its own.
namespace cxsync::migration {

// The base URL of the legacy storage units, "{}" standing for the unit number 1 to 4. The names
// of legacy journals are derived from this text, so a caller configured otherwise passes its own.
extern const std::string_view kLegacyUnitUrlPattern;

// "._sync_" + the first 12 hexadecimal digits of MD5("<user>@<unit url>:<locker>") + ".db".
cxfs::RelativePath legacyDbName(std::string_view unitUrl, const cxuuid::LockerID& lockerId,
                                const cxuuid::Uuid& userId);

// Copies a legacy journal of version 2.6.5 to the locker's current journal path with version
// 3.0.0 and returns that path. Absent when a current journal exists, no legacy journal exists,
// or the first legacy journal found cannot be read or has another version. The legacy file is
// only read, never changed. The new journal appears under its name only once it is complete:
// a failure or a crash at any point leaves no current journal, only (at worst) a temporary file
// in the journals folder that the next attempt replaces.
// Throws CxSyncException 100 when the copy or the version update fails in the database, and
// cxfs::FilesystemException when the journals folder cannot be made or the file not published.
std::optional<cxfs::AbsolutePath> migrateJournalIfNeeded(
    const cxfs::AbsolutePath& lockerFolder, const cxuuid::LockerID& lockerId,
    const cxuuid::Uuid& userId, std::string_view unitUrlPattern = kLegacyUnitUrlPattern);

// migrateJournalIfNeeded, then the migration of offloaded files against the new journal.
std::optional<std::pair<cxfs::AbsolutePath, LoadMigration>> migrateIfNeeded(
    const cxfs::AbsolutePath& lockerFolder, const cxuuid::LockerID& lockerId,
    const cxuuid::Uuid& userId, std::string_view unitUrlPattern = kLegacyUnitUrlPattern);

namespace detail {
// migrateJournalIfNeeded with a call made once the complete copy is on disk under its temporary
// name, before it is renamed into place: crash tests stop the process there.
std::optional<cxfs::AbsolutePath> migrateJournalIfNeeded(
    const cxfs::AbsolutePath& lockerFolder, const cxuuid::LockerID& lockerId,
    const cxuuid::Uuid& userId, std::string_view unitUrlPattern,
    const std::function<void(const cxfs::AbsolutePath& staged)>& beforePublish);
}  // namespace detail

}  // namespace cxsync::migration
