/*
 * Puts files and directories into a locker folder in the state a finished sync leaves behind, so
 * that tests can start from there. The item is created on disk first, then read back, and the
 * values read go into its journal record.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "JournalFixture.h"
#include "cxcrypto/Hash.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "support/LockerFolder.h"
#include "sync/journal/Journal.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync::test {

// Hashes text in memory, for comparing a stored checksum with known content without reading a
// file.
inline Sha1 sha1Of(const std::string& content) {
    return cxcrypto::sha1::calculateSha1(std::as_bytes(std::span(content)));
}

// Items as an earlier sync leaves them: the cloud identity (node n of lockerId()) in the
// attribute and the journal record of what is on disk.
inline journal::FileRecord rememberSynced(const cxfs::FileInfo& info, journal::FileRecord record,
                                          journal::Journal& journal) {
    updateVexoID(info, recordVexoId(record, lockerId()), std::nullopt);
    journal.set_file_record(record);
    return record;
}

// The content has to be written before the info is read, because size, local id and modification
// time in the record must match the disk. The number n fixes both node id and cloud id, so two
// items sharing it would share their identity.
inline journal::FileRecord syncedFile(const LockerFolder& folder, journal::Journal& journal,
                                      const std::string& relative, const std::string& content,
                                      int n) {
    folder.writeFile(relative, content);
    const auto info = cxfs::FileInfo::fromPath(folder / relative);
    return rememberSynced(info,
                          journal::FileRecord::createFile(
                              cxfs::RelativePath(relative), nodeId(n), info.size, info.localId,
                              info.modTime, cxfs::calculateSha1(info.path), RemoteUrl(cloudId(n))),
                          journal);
}

// A directory is recorded with size 0 and without checksum or url.
inline journal::FileRecord syncedDirectory(const LockerFolder& folder, journal::Journal& journal,
                                           const std::string& relative, int n) {
    folder.makeDirectory(relative);
    const auto info = cxfs::FileInfo::fromPath(folder / relative);
    return rememberSynced(
        info,
        journal::FileRecord(cxfs::RelativePath(relative), nodeId(n), FileSize(0), info.localId,
                            info.modTime, NodeType::directory, std::nullopt, std::nullopt),
        journal);
}

// A locker folder on each volume with its journal, and items synced into it.
class SyncedFolderTest : public LockerFolderTest {
protected:
    // The helpers below use this journal, so it has to be open before the test body runs.
    void SetUp() override { m_journal = m_folder.openJournal(lockerId()); }

    journal::FileRecord synced(const std::string& relative, const std::string& content, int n) {
        return syncedFile(m_folder, *m_journal, relative, content, n);
    }
    journal::FileRecord syncedDirectory(const std::string& relative, int n) {
        // The namespace is needed because the member of the same name hides the free function.
        return test::syncedDirectory(m_folder, *m_journal, relative, n);
    }
    bool exists(const std::string& relative) const {
        // Looks at the entry itself without following it, so a link with a missing target still
        // counts as existing.
        return std::filesystem::exists(
            std::filesystem::symlink_status((m_folder / relative).native()));
    }

    std::shared_ptr<journal::Journal> m_journal;
};

}  // namespace cxsync::test
