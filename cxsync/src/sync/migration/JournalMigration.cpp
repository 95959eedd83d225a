#include "sync/migration/JournalMigration.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "cxcrypto/Hash.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "sync/journal/internal/ProcessShmVfs.h"
#include "sync/journal/internal/Statements.h"
#include "sync/offload/OffloadHelper.h"

namespace cxsync::migration {

const std::string_view kLegacyUnitUrlPattern = "https://unit{}.storage.cofferix.com";

namespace {

constexpr std::string_view kJournalMigrationLog = "journalMigration";
constexpr cxutil::Version kLegacyVersion{2, 6, 5};
constexpr int kUnitCount = 4;
constexpr std::string_view kStagingSuffix = ".migrating";
// The files SQLite may keep beside a database.
constexpr std::string_view kSideFiles[] = {"-wal", "-shm", "-journal"};

// The pattern's first "{}" replaced; the configured text is not a format string.
std::string unitUrl(std::string_view pattern, int unit) {
    std::string url(pattern);
    if (const auto at = url.find("{}"); at != std::string::npos) {
        url.replace(at, 2, std::to_string(unit));
    }
    return url;
}

bool existsNoFollow(const cxfs::AbsolutePath& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path.native(), error);
    return status.type() != std::filesystem::file_type::not_found &&
           status.type() != std::filesystem::file_type::none;
}

cxfs::AbsolutePath withSuffix(const cxfs::AbsolutePath& path, std::string_view suffix) {
    return cxfs::AbsolutePath(path.utf8() + std::string(suffix));
}

void removeSideFiles(const cxfs::AbsolutePath& path) noexcept {
    std::error_code error;
    for (const auto suffix : kSideFiles) {
        std::filesystem::remove(path.utf8() + std::string(suffix), error);
    }
}

// The database file and whatever SQLite left beside it; never throws.
void removeDatabaseFiles(const cxfs::AbsolutePath& path) noexcept {
    std::error_code error;
    std::filesystem::remove(path.native(), error);
    removeSideFiles(path);
}

bool hasSideFile(const cxfs::AbsolutePath& path, std::string_view suffix) {
    return existsNoFollow(withSuffix(path, suffix));
}

std::string fileUri(const cxfs::AbsolutePath& path) {
    std::string uri = "file:";
    for (const unsigned char c : path.utf8()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    return uri;
}

// A read-only connection of its own, so that the legacy file gains no tables and no change of
// journal mode. Even a read-only connection would leave a new write-ahead log beside a database in
// that mode; when no log or rollback journal is there, the file alone is the database and is read
// as unchanging, which creates nothing. Every open here goes through the journals' VFS: the files
// lie on the locker's own mount, where no shared-memory file may be mapped.
SQLite::Database openLegacy(const cxfs::AbsolutePath& path) {
    if (hasSideFile(path, "-wal") || hasSideFile(path, "-journal")) {
        return SQLite::Database(path.utf8(), SQLite::OPEN_READONLY, 0,
                                journal::internal::processShmVfs());
    }
    return SQLite::Database(fileUri(path) + "?immutable=1",
                            SQLite::OPEN_READONLY | SQLite::OPEN_URI, 0,
                            journal::internal::processShmVfs());
}

// Any failure counts as no version.
std::optional<cxutil::Version> readLegacyVersion(const cxfs::AbsolutePath& path) {
    try {
        auto db = openLegacy(path);
        SQLite::Statement query(db, journal::internal::sql::kGetVersion);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return cxutil::Version{query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                               query.getColumn(2).getInt()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void syncToDisk(const cxfs::AbsolutePath& path, cxfs::ExtraFlag extra) {
    const cxfs::FileHandle handle(path, cxfs::AccessFlag::Read, cxfs::CreationFlag::OpenExisting,
                                  extra);
    if (::fsync(handle.descriptor()) != 0) {
        throw cxfs::FilesystemException(cxfs::FilesystemException::ErrorCodes::CopyFailed,
                                        fmt::format("Could not write '{}' to disk", path));
    }
}

// The legacy journal copied page by page, then brought to the current version, then switched to
// the rollback journal so that the file alone holds everything (its log checkpointed and gone).
void stage(const cxfs::AbsolutePath& legacy, const cxfs::AbsolutePath& staged,
           const cxuuid::LockerID& lockerId) {
    {
        auto source = openLegacy(legacy);
        SQLite::Database destination(staged.utf8(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0,
                                     journal::internal::processShmVfs());
        SQLite::Backup backup(destination, source);
        backup.executeStep(-1);
    }
    {
        journal::Journal copy(staged, lockerId);
        copy.updateVersion(journal::Journal::kVersion, kLegacyVersion);
    }
    SQLite::Database db(staged.utf8(), SQLite::OPEN_READWRITE, 0,
                        journal::internal::processShmVfs());
    const auto mode = db.execAndGet("PRAGMA journal_mode=DELETE").getString();
    if (mode != "delete") {
        throw SQLite::Exception("the copy keeps its write-ahead log (journal mode " + mode + ")");
    }
}

}  // namespace

cxfs::RelativePath legacyDbName(std::string_view unitUrl, const cxuuid::LockerID& lockerId,
                                const cxuuid::Uuid& userId) {
    const auto text =
        fmt::format("{}@{}:{}", cxuuid::toString(userId), unitUrl, lockerId.toString());
    const auto digest = cxcrypto::md5::calculateMd5(std::as_bytes(std::span(text)));
    return cxfs::RelativePath(fmt::format("._sync_{}.db", digest.toHexString().substr(0, 12)));
}

namespace detail {

std::optional<cxfs::AbsolutePath> migrateJournalIfNeeded(
    const cxfs::AbsolutePath& lockerFolder, const cxuuid::LockerID& lockerId,
    const cxuuid::Uuid& userId, std::string_view unitUrlPattern,
    const std::function<void(const cxfs::AbsolutePath& staged)>& beforePublish) {
    const auto current = lockerFolder / common::kCxSyncHiddenDirectory /
                         common::kCxSyncJournalDirectory /
                         journal::Journal::generateDbName(lockerId);
    if (existsNoFollow(current)) {
        return std::nullopt;
    }

    std::optional<cxfs::AbsolutePath> legacy;
    for (int unit = 1; unit <= kUnitCount && !legacy; ++unit) {
        const auto candidate =
            lockerFolder / legacyDbName(unitUrl(unitUrlPattern, unit), lockerId, userId);
        if (existsNoFollow(candidate)) {
            legacy = candidate;
        }
    }
    if (!legacy) {
        return std::nullopt;
    }
    const auto version = readLegacyVersion(*legacy);
    if (!version || *version != kLegacyVersion) {
        return std::nullopt;
    }
    cxlog::log(cxlog::Level::debug, kJournalMigrationLog,
               "Journal migration is needed. Legacy journal found at path {} with version {}",
               *legacy, version->toString());

    common::createJournalsDirectory(lockerFolder);
    const auto staged = withSuffix(current, kStagingSuffix);
    // Left over by an attempt that did not finish.
    removeDatabaseFiles(staged);
    try {
        try {
            stage(*legacy, staged, lockerId);
        } catch (const SQLite::Exception& error) {
            throw CxSyncException(
                SyncErrorType::cxSyncFailedToMigrateJournal,
                fmt::format("Failed to migrate journal. Reason: {}", error.what()));
        }
        syncToDisk(staged, cxfs::ExtraFlag::None);
        if (beforePublish) {
            beforePublish(staged);
        }
        // A log without its database would be replayed into the new one.
        removeSideFiles(current);
        if (!cxfs::renameNoReplace(staged, current)) {
            removeDatabaseFiles(staged);
            return std::nullopt;
        }
    } catch (...) {
        removeDatabaseFiles(staged);
        throw;
    }
    syncToDisk(current.parent(), cxfs::ExtraFlag::AllowDirectory);
    return current;
}

}  // namespace detail

std::optional<cxfs::AbsolutePath> migrateJournalIfNeeded(const cxfs::AbsolutePath& lockerFolder,
                                                         const cxuuid::LockerID& lockerId,
                                                         const cxuuid::Uuid& userId,
                                                         std::string_view unitUrlPattern) {
    return detail::migrateJournalIfNeeded(lockerFolder, lockerId, userId, unitUrlPattern, {});
}

std::optional<std::pair<cxfs::AbsolutePath, LoadMigration>> migrateIfNeeded(
    const cxfs::AbsolutePath& lockerFolder, const cxuuid::LockerID& lockerId,
    const cxuuid::Uuid& userId, std::string_view unitUrlPattern) {
    auto path = migrateJournalIfNeeded(lockerFolder, lockerId, userId, unitUrlPattern);
    if (!path) {
        return std::nullopt;
    }
    const auto journal = std::make_shared<journal::Journal>(*path, lockerId);
    auto record = migrateOnloadedFiles(lockerFolder, lockerId, journal);
    return std::make_pair(std::move(*path), std::move(record));
}

}  // namespace cxsync::migration
