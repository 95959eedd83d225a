#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cxcs/CloudStorageApi.h"
#include "cxfs/FileSandbox.h"
#include "cxfs/Path.h"
#include "cxrecords/SyncRecords.h"
#include "cxuuid/Uuid.h"

namespace cxcore {
class Account;
}

namespace cxcore::migration {

// Turns a first-generation locker into plain files in a destination folder: the local folder
// that the first-generation client kept (its legacy journals left out) is copied first, then
// every object of the locker in cloud storage that carries a legacy path is downloaded and
// decrypted there. A file that would land on a different file gets a conflict name; one of equal
// content lands on it. One entry per local entry and per object with a path; one bad file does
// not stop the others. Nothing is removed from the local folder or from cloud storage.
//
// Downloads and plaintext pass only through a private scratch folder (0700, files 0600) inside
// the destination itself, so that nothing decrypted lies outside the destination, even after a
// crash, and every move into place is a rename within one file system. The folder lives for one
// perform(); a leftover of a run that was killed is removed when the next run starts. Entries of
// the local folder that are links or special files are skipped: they are never followed.
//
// One object per migration, used by one thread.
class V1ToLocalFS {
public:
    // The names of scratch folders (".cxmigration-" and lower-case letters and digits); no
    // migrated file may take such a name at the top of the destination.
    static constexpr std::string_view kScratchBaseName = ".cxmigration";
    static bool isScratchName(std::string_view name);

    // `unitUrlPattern` is the legacy storage units' base URL with "{}" for the unit number 1 to
    // 4; the legacy journal names derive from it. Raises CxCoreException NotInitialized when the
    // account has no identity.
    V1ToLocalFS(cxuuid::LockerID lockerId, std::vector<std::byte> rsaPrivateKeyPem,
                cxfs::AbsolutePath destinationPath,
                std::optional<cxfs::AbsolutePath> localLockerPath,
                std::shared_ptr<Account> account, std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                std::optional<std::string> unitUrlPattern = std::nullopt);
    virtual ~V1ToLocalFS();
    V1ToLocalFS(const V1ToLocalFS&) = delete;
    V1ToLocalFS& operator=(const V1ToLocalFS&) = delete;

    // Raises CxCoreException DestinationDirectoryMissing (7004) before anything is touched,
    // FailedToParseLocalFiles (7003) when the local folder cannot be walked (a missing one is no
    // error), and the file-system error of a walk that breaks off or of a scratch folder that
    // cannot be made. Per-file failures are entries; a failed object listing is the list error.
    LockerFileInfoList perform() const;

    LockerFileInfoList copyLocalLocker() const;
    LockerFileInfoList downloadLocker() const;
    LockerFileInfo copyFileFromLocalLocker(const cxfs::AbsolutePath& entry) const;
    LockerFileInfo downloadAndDecrypt(const cxcs::CloudStorageApi::Object& object) const;
    // Where a file goes: the destination path when free, a directory, or holding equal content;
    // else the first free or equal of 100 conflict names. Raises FailedToResolveDestination
    // (7001) when all are taken, or when the path would enter a scratch folder.
    cxfs::AbsolutePath resolveFileDestination(const cxfs::RelativePath& source,
                                              const cxfs::RelativePath& destination,
                                              bool sourceInSandbox) const;
    bool shouldBeSkipped(const cxfs::AbsolutePath& entry) const;
    // "name_conflict.ext" for 0, "name_conflict(i).ext" above; before the last ".".
    cxfs::Filename conflictFilename(const cxfs::Filename& name, unsigned index) const;

    const std::vector<cxfs::RelativePath>& legacyJournalNames() const {
        return m_legacy_journal_names;
    }

protected:
    // The legacy reader; a test double stands in for it.
    virtual void decryptLockerV1File(const cxfs::AbsolutePath& file,
                                     const cxfs::AbsolutePath& output) const;

private:
    const cxfs::FileSandbox& sandbox() const;
    void removeLeftoverScratch() const;

    // Made by perform() and gone when it returns.
    mutable std::optional<cxfs::FileSandbox> m_sandbox;
    cxuuid::LockerID m_locker_id;
    std::vector<std::byte> m_rsa_private_key;
    cxfs::AbsolutePath m_destination_path;
    std::optional<cxfs::AbsolutePath> m_local_locker_path;
    std::shared_ptr<Account> m_account;
    std::shared_ptr<cxcs::CloudStorageApi> m_cloud_storage;
    std::vector<cxfs::RelativePath> m_legacy_journal_names;
};

}  // namespace cxcore::migration
