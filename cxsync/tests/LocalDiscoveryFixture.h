#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "JournalFixture.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "support/LockerFolder.h"
#include "sync/discovery/local/LocalDiscoverySeams.h"
#include "sync/journal/Journal.h"
#include "sync/offload/OffloadHelper.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"

namespace cxsync::test {

inline const cxuuid::LockerID& otherLocker() {
    static const auto id =
        journal::internal::uuidFromText<cxuuid::LockerID>("99999999-4b5a-4978-8695-a4b3c2d1e0f9");
    return id;
}

// The content every synced file of these tests starts with; its record carries its real SHA-1.
inline std::string contentOf(int n) {
    return fmt::format("content of entry {:04}", n);
}

// A task as a short line: "add <path>", "add <path> reusing <node>", "modify <path> from <old>",
// "remove <path>"; the checksum is left to the tests that look at it.
inline std::string describe(const LocalTaskVariant& task) {
    auto reuse = [](const std::optional<UploadInfo>& info) -> std::string {
        if (!info) {
            return "";
        }
        std::string text = " reusing " + info->file_id.toString();
        if (info->reused_from) {
            text += " of " + info->reused_from->nodeId.toString();
        }
        return text;
    };
    if (const auto* add = std::get_if<AddLocalTaskPtr>(&task)) {
        return "add " + (*add)->path().utf8() + reuse((*add)->uploadInfo());
    }
    if (const auto* modify = std::get_if<ModifyLocalTaskPtr>(&task)) {
        return "modify " + (*modify)->path().utf8() + " from " +
               (*modify)->predecessor.path.utf8() + reuse((*modify)->uploadInfo());
    }
    return "remove " + std::get<RemoveLocalTaskPtr>(task)->path().utf8();
}

inline std::vector<std::string> describeAll(const std::vector<LocalTaskVariant>& tasks) {
    std::vector<std::string> lines;
    for (const auto& task : tasks) {
        lines.push_back(describe(task));
    }
    return lines;
}

inline std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A locker folder with its journal, entries put into the state a finished sync leaves, and the
// scan run with its content reads counted.
class LocalDiscoveryFixture {
public:
    explicit LocalDiscoveryFixture(Volume volume) : m_folder(volume) {
        // OpenSSL's exit-time cleanup would run before the shared pool's threads end, and the
        // per-thread error state they hold would then be reported as leaked at exit. Started
        // here without that cleanup, the threads free their state when they end.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        m_journal = m_folder.openJournal(lockerId());
    }

    LockerFolder& folder() { return m_folder; }
    const std::shared_ptr<journal::Journal>& journalPtr() { return m_journal; }

    // Modification time a synced entry n is given (and its record keeps).
    static std::int64_t syncedTime(int n) { return 1600000000 + n; }

    // A file as sync leaves it: the content of entry n, an old time, node n in its attribute and
    // a record holding the same.
    journal::FileRecord syncFile(const std::string& relative, int n) {
        m_folder.writeFile(relative, contentOf(n));
        return syncExisting(relative, n);
    }
    journal::FileRecord syncDirectory(const std::string& relative, int n) {
        m_folder.makeDirectory(relative);
        return syncExisting(relative, n);
    }
    journal::FileRecord syncExisting(const std::string& relative, int n) {
        const auto path = m_folder / relative;
        cxfs::setModificationTime(path, syncedTime(n));
        const auto info = cxfs::FileInfo::fromPath(path);
        auto record = info.isDirectory()
                          ? journal::FileRecord(cxfs::RelativePath(relative), nodeId(n),
                                                FileSize(0), info.localId, info.modTime,
                                                NodeType::directory, std::nullopt, std::nullopt)
                          : journal::FileRecord::createFile(
                                cxfs::RelativePath(relative), nodeId(n), info.size, info.localId,
                                info.modTime, cxfs::calculateSha1(path), RemoteUrl(cloudId(n)));
        updateVexoAttributes(info, recordVexoId(record, lockerId()), cxfs::PinState::Unspecified,
                             info.size, info.modTime);
        m_journal->set_file_record(record);
        return record;
    }

    // An offloaded placeholder as sync leaves it: no content, the real size `size` and node n in
    // its attribute, a record of that size.
    journal::FileRecord syncPlaceholder(const std::string& relative, int n, std::uint64_t size) {
        auto record = journal::FileRecord::createFile(cxfs::RelativePath(relative), nodeId(n),
                                                      FileSize(size), LocalFileId(0), syncedTime(n),
                                                      sha1(n), RemoteUrl(cloudId(n)));
        const auto info = createOffloadFile(m_folder.root(), m_folder / relative, lockerId(),
                                            record, cxfs::PinState::Unpinned);
        record.inode = info.localId;
        m_journal->set_file_record(record);
        return record;
    }

    // Writes the attribute of the entry as given, for its current local id.
    void setAttribute(const std::string& relative, cxfs::VexoFileFlags flags,
                      std::optional<cxfs::VexoID> vexoId, cxfs::TypeFileSize size,
                      cxfs::PinState pinState = cxfs::PinState::Unspecified) {
        const auto handle = cxfs::FileHandle::createHandle(
            m_folder / relative, cxfs::AccessFlag::Read | cxfs::AccessFlag::WriteAttributes,
            cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::AllowDirectory);
        const auto current = cxfs::FileInfo::fromHandle(handle);
        cxfs::setVexoAttr(handle, cxfs::VexoAttr(flags, pinState, current.localId, size, vexoId));
    }
    cxfs::VexoAttr attribute(const std::string& relative) {
        const auto handle = cxfs::FileHandle::createHandle(
            m_folder / relative, cxfs::AccessFlag::ReadAttributes, cxfs::CreationFlag::OpenExisting,
            cxfs::ExtraFlag::AllowDirectory);
        return cxfs::getVexoAttr(handle);
    }
    cxfs::FileInfo info(const std::string& relative) {
        return cxfs::FileInfo::fromPath(m_folder / relative);
    }

    // One whole run; `seams` may add to what the fixture puts in.
    LocalChanges discover(const std::set<cxfs::RelativePath>& touched = {},
                          LocalDiscoverySeams seams = {}) {
        auto hash = seams.hashContent;
        seams.hashContent = [this, hash](const cxfs::AbsolutePath& path) {
            ++m_hashes;
            return hash ? hash(path) : cxfs::calculateSha1(path);
        };
        return discoverLocalUpdates(m_folder.root(), touched, m_journal, seams).get();
    }

    int hashes() const { return m_hashes.load(); }

private:
    LockerFolder m_folder;
    std::shared_ptr<journal::Journal> m_journal;
    std::atomic<int> m_hashes{0};
};

}  // namespace cxsync::test
