/*
 * Builds the state of one locker sync and decides when the tree item has to be written.
 * Construction runs in a fixed order: folders, takeover of a legacy journal, icon cache, direct
 * journal, delayed journal on the same file, then a snapshot of the fetched tree and the list of
 * reusable uploads. Later changes to the tree are measured against that snapshot, which moves
 * forward after a successful write. Lookups of earlier uploads read the list made at construction,
 * while new uploads go to the delayed journal.
 */
#include "context/LockerData.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "account/Account.h"
#include "context/JournalItemVersions.h"
#include "context/SyncDelayedJournal.h"
#include "cxcs/Objects.h"
#include "cxexception/CxCoreException.h"
#include "cxlog/Log.h"
#include "icons_db/IconDB.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "sync/migration/JournalMigration.h"
#include "vaults/VaultsApi.h"

namespace cxcore::sync {

namespace {

// Drops the fraction of a second, so 12.9 s after the epoch gives 12. Journal times are whole
// seconds, and a cloud time must be cut the same way before the two can be compared for equality.
std::int64_t unixSeconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

cxfs::AbsolutePath migratedJournal(const cxfs::AbsolutePath& lockerLocalPath,
                                   const cxuuid::LockerID& lockerId, const Account& account,
                                   cxfs::AbsolutePath journalFile,
                                   const std::optional<std::string>& unitUrlPattern) {
    // The string view points into the caller's optional, which outlives this call.
    auto migration = cxsync::migration::migrateIfNeeded(
        lockerLocalPath, lockerId, account.getUserId(),
        unitUrlPattern ? std::string_view(*unitUrlPattern)
                       : cxsync::migration::kLegacyUnitUrlPattern);
    // No migration result means the path computed by the caller stays in use. Otherwise the path
    // that the migration reports replaces it, even if some files failed to migrate: those are
    // logged and do not stop the sync.
    if (!migration) {
        return journalFile;
    }
    const auto& [path, loads] = *migration;
    for (const auto& migrated : loads.migrated) {
        cxlog::log(cxlog::Level::debug, "migration", "Succesfully migrated {}", migrated.utf8());
    }
    for (const auto& failed : loads.failed) {
        cxlog::log(cxlog::Level::debug, "migration", "Failed to migrate {}. Reason: {}",
                   failed.path.utf8(), failed.error.message);
    }
    return path;
}

// A journal that another process holds means that process syncs the locker: the same answer as
// for a second sync in this one, so the application can tell it from a failure.
template <typename Open>
auto openedJournal(Open&& open) {
    try {
        return open();
    } catch (const SQLite::Exception& error) {
        if (error.getErrorCode() == SQLITE_BUSY) {
            throw CxCoreException(CxCoreException::SyncAlreadyRunning, error.what());
        }
        // Rethrows the original exception, so other SQLite errors keep their type and code.
        throw;
    }
}

}  // namespace

LockerData::LockerData(const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& lockerLocalPath,
                       std::shared_ptr<Account> account,
                       std::shared_ptr<vaults_v2::VaultsApi> vaultsApi,
                       std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi,
                       const cxsync::Clock& clock, std::optional<std::string> legacyUnitUrlPattern)
    : TreeMetadataApi(lockerId, lockerLocalPath, std::move(account), std::move(vaultsApi)),
      m_syncDirectory(cxsync::common::createHiddenSyncDirectory(lockerLocalPath)),
      m_clock(&clock) {
    // The clock is kept as a pointer, so the object passed in must outlive this context.
    auto journalFile = cxsync::common::createJournalsDirectory(lockerLocalPath) /
                       cxsync::journal::Journal::generateDbName(lockerId);
    cxsync::common::createIconsDirectory(lockerLocalPath);
    // Has to come before either journal is opened, because the migration may change which file
    // they open.
    journalFile = migratedJournal(lockerLocalPath, lockerId, *getAccount(), journalFile,
                                  legacyUnitUrlPattern);
    m_iconDB = IconDB::create(lockerLocalPath / IconDB::defaultPath());
    m_journal = openedJournal(
        [&] { return std::make_shared<cxsync::journal::Journal>(journalFile, lockerId); });
    m_delayedJournal = std::make_shared<SyncDelayedJournal>(journalFile, lockerId, m_journal);
    // Through the delayed journal: during a sync it holds the file's write lock, and a value
    // accepted then joins its transaction instead of waiting for it.
    m_itemVersions = std::make_shared<JournalItemVersions>(m_delayedJournal);
    // The store needs the delayed journal, so it is attached after that is open. The account does
    // not keep it alive; m_itemVersions does.
    getAccount()->itemVersions().attach(lockerId, m_itemVersions);
    // Baseline for updateRemoteTree: if neither the nodes nor the icons reference change after
    // this point, nothing is sent.
    m_syncedTree = getSyncTree()->getNativeTree();
    m_syncedIconsReference = getTreeIconsReference();
    // Last, since the call reads m_journal and m_clock. Being made from a constructor, it runs
    // this class's version even when a derived class overrides it.
    m_uploadedCache = fetchUploadedCache(std::move(cloudStorageApi));
}

LockerData::~LockerData() = default;

ETag LockerData::updateRemoteTree() {
    // Node equality covers every field of a node. A new icons reference travels in the tree
    // item too: unsent, every later sync would fetch the old icons and upload them again.
    const auto icons = getTreeIconsReference();
    // Compared and kept in place: a copy of a large tree weighs as much as the tree.
    bool changed = icons != m_syncedIconsReference;
    // A changed icons reference already forces the write, so the node comparison is skipped.
    if (!changed) {
        getSyncTree()->readNodes([&](const auto& nodes) { changed = nodes != m_syncedTree; });
    }
    if (changed) {
        // Held through the request, so treeEtag and other users of this lock wait until the
        // service has answered. getSyncTree takes no lock itself and can be called while this one
        // is held.
        std::lock_guard lock(treeMutex());
        const auto etag = vaultsApi()->updateTreeItem(getAccount(), treeMetadata());
        treeMetadata().updateETag(etag);
        // Reached after the write has succeeded. If updateTreeItem throws, the old baseline stays
        // and the difference is found again.
        getSyncTree()->readNodes([&](const auto& nodes) { m_syncedTree = nodes; });
        m_syncedIconsReference = icons;
    }
    return treeMetadata().getEtag();
}

ETag LockerData::treeEtag() const {
    std::lock_guard lock(treeMutex());
    return treeMetadata().getEtag();
}

std::shared_ptr<IconDB> LockerData::getIconDB() const {
    return m_iconDB;
}

std::shared_ptr<cxsync::journal::Journal> LockerData::getJournal() const {
    return m_journal;
}

std::shared_ptr<cxsync::journal::DelayedJournal> LockerData::getDelayedJournal() const {
    return m_delayedJournal;
}

std::optional<cxsync::journal::UploadedRecord> LockerData::getUploadedRecordFromCache(
    const cxsync::Sha1& checksum, cxsync::FileSize fileSize) const {
    const auto found =
        std::find_if(m_uploadedCache.begin(), m_uploadedCache.end(), [&](const auto& record) {
            return record.checksum == checksum &&
                   static_cast<std::uint64_t>(record.filesize) == fileSize.get();
        });
    if (found == m_uploadedCache.end()) {
        return std::nullopt;
    }
    return *found;
}

std::vector<cxsync::journal::UploadedRecord> LockerData::fetchUploadedCache(
    std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi) {
    // With the clock at 10000 the cutoff passed to the journal is 10000 - 7200 = 2800.
    auto records =
        m_journal->getAllUploadedRecords(unixSeconds(m_clock->now()) - kUploadedCacheSeconds);
    if (records.empty()) {
        return {};
    }
    const auto objects = cxcs::getObjects(lockerId(), std::move(cloudStorageApi));
    // A record stays if one listed object matches in both id and creation second. An id match with
    // another creation time is not enough, so an object deleted since the upload, or one stored at
    // a different time, is not offered for reuse.
    std::erase_if(records, [&](const auto& record) {
        return std::none_of(objects.begin(), objects.end(), [&](const auto& object) {
            return object.uploaded_object_id == record.cloudId &&
                   unixSeconds(object.created_at) == record.createdAt;
        });
    });
    return records;
}

void LockerData::storeUploadedRecord(const cxsync::journal::UploadedRecord& record) {
    // m_uploadedCache is left as it is, so this context's own lookups do not find the new record;
    // a context built later can read it from the journal.
    m_delayedJournal->storeUploadedRecord(record);
}

}  // namespace cxcore::sync
