#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/TreeMetadataApi.h"
#include "sync/Clock.h"
#include "sync/journal/Records.h"

namespace cxcs {
class CloudStorageApi;
}
namespace cxsync::journal {
class DelayedJournal;
class Journal;
}  // namespace cxsync::journal

namespace cxcore {
class IconDB;
namespace vaults_v2 {
class ItemVersionStore;
}
}

namespace cxcore::sync {

class SyncDelayedJournal;

// The context of one sync of one cloud locker: besides the tree access of its base, the
// locker's hidden sync folder, its journal opened twice (direct and delayed writes), its icon
// cache, the tree as last stored in the vaults service, and the objects this locker uploaded in
// the last two hours that cloud storage still holds.
//
// Built anew for every sync call and shared with that call's scheduler, transfers and icon
// update. Thread safety: no lock of its own; the journals and the icon cache lock themselves,
// the upload cache is read-only after construction. updateRemoteTree runs on the sync's thread.
class LockerData : public TreeMetadataApi {
public:
    // Uploads older than this are not offered for reuse.
    static constexpr std::int64_t kUploadedCacheSeconds = 7200;

    // Fetches the tree (base), makes ".cxsync" with its "journals" and "icons" folders, takes
    // over a legacy journal (named after `legacyUnitUrlPattern`, absent: the legacy units' own
    // address), opens the icon cache and both journals, and reads the upload cache
    // (asking cloud storage only when the journal has uploads of the last two hours). Throws
    // CxCoreException SyncAlreadyRunning (4008) with the journal's text when another process
    // holds the journal, and whatever else any of these throws; no partial context is left.
    // The journal keeps what the account accepted of the locker's two items: one the service
    // serves older than kept in an earlier session raises ZkApiException
    // SignatureValidationFailed.
    LockerData(const cxuuid::LockerID& lockerId, const cxfs::AbsolutePath& lockerLocalPath,
               std::shared_ptr<Account> account, std::shared_ptr<vaults_v2::VaultsApi> vaultsApi,
               std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi,
               const cxsync::Clock& clock = cxsync::systemClock(),
               std::optional<std::string> legacyUnitUrlPattern = std::nullopt);
    ~LockerData() override;

    // Writes the tree item when the tree differs from the one last stored, and returns the tree
    // item's etag afterwards. A failed write (CxNetException, ...) passes through and changes
    // nothing here, so the next sync tries again.
    virtual ETag updateRemoteTree();
    // The tree item's etag as last fetched or written; sends nothing.
    ETag treeEtag() const;
    virtual std::shared_ptr<IconDB> getIconDB() const;
    virtual std::shared_ptr<cxsync::journal::Journal> getJournal() const;
    virtual std::shared_ptr<cxsync::journal::DelayedJournal> getDelayedJournal() const;
    // The first cached upload with this checksum and size, in the journal's order.
    virtual std::optional<cxsync::journal::UploadedRecord> getUploadedRecordFromCache(
        const cxsync::Sha1& checksum, cxsync::FileSize fileSize) const;
    // The journal's uploads of the last two hours (strictly younger than 7200 s) whose object
    // cloud storage still holds with the same creation time.
    virtual std::vector<cxsync::journal::UploadedRecord> fetchUploadedCache(
        std::shared_ptr<cxcs::CloudStorageApi> cloudStorageApi);
    // Records a fresh upload for reuse. The delayed journal holds the file's write lock for the
    // whole local phase, so while a delay is active the record is kept and written once the
    // delay ends; otherwise it is written at once (SQLite::Exception on failure).
    virtual void storeUploadedRecord(const cxsync::journal::UploadedRecord& record);

    const cxfs::AbsolutePath& syncDirectory() const noexcept { return m_syncDirectory; }

private:
    cxfs::AbsolutePath m_syncDirectory;
    std::map<cxfs::RelativePath, cxsync::TreeMetadataNode> m_syncedTree;
    std::optional<cxsync::IconsReference> m_syncedIconsReference;
    std::vector<cxsync::journal::UploadedRecord> m_uploadedCache;
    std::shared_ptr<IconDB> m_iconDB;
    std::shared_ptr<cxsync::journal::Journal> m_journal;
    std::shared_ptr<SyncDelayedJournal> m_delayedJournal;
    // What the account accepted of the locker's items; the account holds it weakly.
    std::shared_ptr<vaults_v2::ItemVersionStore> m_itemVersions;
    const cxsync::Clock* m_clock;
};

}  // namespace cxcore::sync
