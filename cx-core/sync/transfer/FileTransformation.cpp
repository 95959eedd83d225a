#include "transfer/FileTransformation.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "SyncLog.h"
#include "cxcrypto/AesGcm.h"
#include "cxcs/v1/Download.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileHandle.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/VexoAttr.h"
#include "cxlog/Log.h"
#include "sync/CloudFileId.h"
#include "sync/CxSyncException.h"
#include "sync/common/LogId.h"
#include "sync/journal/Journal.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"
#include "transfer/StagingDirectory.h"

namespace cxcore::sync {

const cxfs::RelativePath kTxnPath(".cxsync/txn");

namespace internal {
std::function<void(const cxfs::AbsolutePath&)> onloadSwapHook;
}

namespace {
constexpr std::uint64_t kOnloadTotal = 100;
constexpr std::uint64_t kDownloadShare = 99;

using cxfs::FilesystemException;
using cxsync::CxSyncException;
using cxsync::SyncErrorType;

void finalizeProgress(const cxsync::UpdateRemoteTask& task) {
    if (!task.progress->isInitialized()) {
        task.progress->init(1);
    }
    task.progress->finish();
}

[[noreturn]] void failOffload(const cxsync::UpdateRemoteTask& task, std::string_view reason) {
    throw CxSyncException(SyncErrorType::cxSyncOffloadNotInSync,
                          fmt::format("Offloading of '{}' fails, because file is not in sync: '{}'",
                                      task.path(), reason));
}

[[noreturn]] void failOnload(const cxsync::UpdateRemoteTask& task, std::string_view reason) {
    throw CxSyncException(SyncErrorType::cxSyncOnloadNotInSync,
                          fmt::format("Onloading of '{}' fails, because file is not in sync: '{}'",
                                      task.path(), reason));
}

struct EntryStatus {
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    mode_t mode = 0;
};

// What the open entry holds right now; FileInfo reports an offloaded file's recorded size.
EntryStatus statHandle(const cxfs::FileHandle& handle) {
    struct stat st {};
    if (::fstat(handle.descriptor(), &st) != 0) {
        throw FilesystemException(
            FilesystemException::FileInfoFailed,
            fmt::format("Failed to read the status of '{}' (errno {})", handle.path(), errno));
    }
    return {static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino),
            st.st_mode};
}

std::optional<std::uint64_t> inodeAt(const cxfs::AbsolutePath& path) {
    struct stat st {};
    if (::lstat(path.utf8().c_str(), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_ino);
}

void offload(const cxfs::AbsolutePath& file, const cxsync::UpdateRemoteTask& task,
             const cxsync::journal::Journal& journal) {
    const auto& node = task.node_info;
    const auto record = journal.get_file_record(node.id);
    if (!record) {
        failOffload(task, "file record not found");
    }
    if (record->path != node.path || record->checksum != node.checksum ||
        record->file_size != node.size) {
        failOffload(task, "unexpected file record found");
    }

    std::optional<cxfs::FileHandle> handle;
    try {
        handle.emplace(cxfs::FileHandle::createHandle(
            file, cxfs::AccessFlag::Read | cxfs::AccessFlag::Write,
            cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None));
    } catch (const FilesystemException& error) {
        // Replaced by a folder or a link since the scan: nothing of ours to offload.
        if (error.errorType() == FilesystemException::IsDirectory ||
            error.errorType() == FilesystemException::SymlinkNotSupported) {
            return;
        }
        throw;
    }
    const auto info = cxfs::FileInfo::fromHandle(*handle);
    if (!info.isFile() || info.isOffloaded()) {
        return;
    }
    if (info.vexoId != cxfs::VexoID(task.locker_id, node.id)) {
        failOffload(task, "vexo_id differs");
    }
    if (info.localId != record->inode) {
        failOffload(task, "local_id differs");
    }
    if (info.size != node.size) {
        failOffload(task, "file size differs");
    }
    if (!node.checksum || cxfs::calculateSha1(*handle) != *node.checksum) {
        failOffload(task, "checksum differs");
    }

    cxfs::setVexoAttr(*handle,
                      cxfs::VexoAttr(cxfs::VexoFileFlag::Offloaded, cxfs::PinState::Unpinned,
                                     info.localId, info.size, info.vexoId));
    try {
        cxfs::wipeOutFileContent(*handle);
        cxfs::setModificationTime(*handle, info.modTime);
    } catch (const std::exception& error) {
        const auto id = cxsync::logId(std::nullopt, info.localId);
        cxlog::log(cxlog::Level::error, kSyncLog, "Wiping out '{}' failed: {}", id,
                   cxsync::errorKind(error));
        cxsync::logPathOf(kSyncLog, id, file.utf8());
        cxfs::setVexoAttr(*handle, cxfs::VexoAttr(info.flags, info.pinState, info.localId,
                                                  info.size, info.vexoId));
        cxfs::setModificationTime(*handle, info.modTime);
        failOffload(task, "could not wipe out file content");
    }
}

// Trades the two entries' places in one step, so the locker file's name never goes missing.
void exchange(const cxfs::AbsolutePath& a, const cxfs::AbsolutePath& b) {
    if (::renameat2(AT_FDCWD, a.utf8().c_str(), AT_FDCWD, b.utf8().c_str(), RENAME_EXCHANGE) !=
        0) {
        throw FilesystemException(
            FilesystemException::RenameFailed,
            fmt::format("Failed to exchange '{}' and '{}' (errno {})", a, b, errno));
    }
}

void syncToDisk(const cxfs::FileHandle& handle) {
    if (::fsync(handle.descriptor()) != 0) {
        throw FilesystemException(
            FilesystemException::CopyFailed,
            fmt::format("Could not write '{}' to disk (errno {})", handle.path(), errno));
    }
}

// What the swap took out of the locker file's place while it was no longer the empty
// placeholder: bytes written into it since the last check, or another entry put there. It goes
// beside the file under a conflict name, a plain local file again (no identity, no offloaded
// flag), so the next sync keeps and uploads it.
void keepAsConflictCopy(const cxfs::AbsolutePath& aside, const cxfs::AbsolutePath& file) {
    struct stat st {};
    if (::lstat(aside.utf8().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::lremovexattr(aside.utf8().c_str(), cxfs::kVexoAttributeName.data()) != 0 &&
        errno != ENODATA) {
        throw FilesystemException(
            FilesystemException::XattrFailed,
            fmt::format("Failed to remove the attribute of '{}' (errno {})", aside, errno));
    }
    const auto target =
        cxsync::moveToFreeConflictName(aside, file.parent(), file.filename(), std::nullopt, file);
    cxlog::log(cxlog::Level::info, kSyncLog,
               "A file changed while its content was swapped in; kept under a conflict name");
    cxlog::log(cxlog::Level::debug, kSyncLog,
               "'{}' changed while its content was swapped in; kept as '{}'", file, target);
}

// Removes what a failed onload leaves, except a transaction file that holds the node's
// content: the next onload swaps that in without downloading again.
void cleanUpTransaction(const cxfs::AbsolutePath& encrypted, const cxfs::AbsolutePath& decrypted,
                        bool keepDecrypted) noexcept {
    try {
        cxfs::remove(encrypted);
        if (!keepDecrypted) {
            cxfs::removeAll(decrypted);
        }
    } catch (const std::exception& error) {
        cxlog::log(cxlog::Level::warning, kSyncLog, "Removing the leftovers of '{}' failed: {}",
                   decrypted, error.what());
    }
}

void onload(const cxfs::AbsolutePath& lockerPath, const cxfs::AbsolutePath& file,
            const cxsync::UpdateRemoteTask& task, cxsync::journal::Journal& journal,
            const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi) {
    const auto& node = task.node_info;
    task.progress->init(kOnloadTotal);
    const auto downloadProgress = task.progress->split(kDownloadShare);

    if (!node.url) {
        throw CxCoreException(
            CxCoreException::DownloadUrlIsMissing,
            fmt::format("Task '{}' does not provide download url", task.toString()));
    }
    if (!node.fileKey) {
        throw CxCoreException(CxCoreException::FileKeyIsMissing,
                              fmt::format("Task '{}' does not provide file keys", task.toString()));
    }

    const auto txnDirectory = prepareStagingDirectory(lockerPath, kTxnPath);
    const auto nodeText = node.id.toString();
    const auto encrypted = txnDirectory / cxfs::Filename(nodeText + ".enc");
    const auto decrypted = txnDirectory / cxfs::Filename(nodeText);
    cxfs::remove(encrypted);

    // A transaction file holds the node's content when both its SHA-1 and its size are the
    // node's: a file cut or padded to a colliding digest is not the content.
    const auto holdsNode = [&](const cxsync::Sha1& checksum) {
        return node.checksum && checksum == *node.checksum &&
               cxfs::FileInfo::fromPath(decrypted).size == node.size;
    };
    bool verified = false;
    bool swapped = false;
    try {
        // The SHA-1 of the transaction file: of an earlier one that is reused, or of the
        // plaintext as the decryption writes it (the file is not read a second time).
        std::optional<cxsync::Sha1> checksum;
        if (inodeAt(decrypted)) {
            checksum = cxfs::calculateSha1(decrypted);
            if (!holdsNode(*checksum)) {
                checksum.reset();
                cxfs::removeAll(decrypted);
            }
        }
        if (!checksum) {
            const auto objectId = cxsync::getCloudFileId(task.locker_id, *node.url);
            // The stored form is exactly as long as the plain content.
            cxcs::v1::downloadToPath(objectId, encrypted, downloadProgress, cloudStorageApi,
                                     node.size.get());
            const auto& fileKey = *node.fileKey;
            const auto key = cxcrypto::Aes256Key::fromBytes(std::as_bytes(std::span(fileKey.key)));
            cxcrypto::aesgcm::Tag tag{};
            std::copy_n(std::as_bytes(std::span(fileKey.tag)).begin(), tag.size(), tag.begin());
            checksum = cxcrypto::aesgcm::decrypt256(key, std::as_bytes(std::span(fileKey.iv)), tag,
                                                    encrypted.native(), decrypted.native());
            cxfs::remove(encrypted);
        }
        if (!node.checksum || *checksum != *node.checksum) {
            throw CxSyncException(SyncErrorType::cxSyncTxnFileUnexpectedChecksum,
                                  fmt::format("Txn file of task '{}' has unexpected checksum '{}'",
                                              task.toString(), checksum->toHexString()));
        }
        auto txnHandle = cxfs::FileHandle::createHandle(
            decrypted, cxfs::AccessFlag::Read | cxfs::AccessFlag::Write,
            cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
        const auto txnInfo = cxfs::FileInfo::fromHandle(txnHandle);
        if (txnInfo.size != node.size) {
            throw CxSyncException(SyncErrorType::cxSyncTxnFileUnexpectedChecksum,
                                  fmt::format("Txn file of task '{}' has unexpected size '{}'",
                                              task.toString(), txnInfo.size.get()));
        }
        verified = true;

        // Held open until the swap, so the emptiness checks look at the very placeholder that
        // the swap takes out.
        const auto placeholder = cxfs::FileHandle::createHandle(
            file, cxfs::AccessFlag::Read, cxfs::CreationFlag::OpenExisting, cxfs::ExtraFlag::None);
        const auto current = cxfs::FileInfo::fromHandle(placeholder);
        const auto placeholderMode = statHandle(placeholder).mode;

        const cxfs::VexoID expectedId(task.locker_id, node.id);
        cxfs::setVexoAttr(txnHandle, cxfs::VexoAttr({}, current.pinState, txnInfo.localId,
                                                    txnInfo.size, expectedId));
        cxfs::setModificationTime(txnHandle, node.modtime);
        // The placeholder's permissions, not whatever the decryption's umask left.
        if (::fchmod(txnHandle.descriptor(), placeholderMode & 0777) != 0) {
            throw FilesystemException(
                FilesystemException::FileInfoFailed,
                fmt::format("Failed to set the mode of '{}' (errno {})", decrypted, errno));
        }
        // On the disk before it takes the locker file's name: a crash must not leave a name
        // that holds less than the node's content.
        syncToDisk(txnHandle);

        // Bytes a program wrote into the placeholder are its content now: they are never
        // replaced.
        const auto placeholderIsEmpty = [&] { return statHandle(placeholder).size == 0; };
        if (!placeholderIsEmpty()) {
            failOnload(task, "placeholder is not empty");
        }
        auto record = journal.get_file_record(node.id);
        if (!record || !current.isFile() || !current.needsOnloading() ||
            current.vexoId != expectedId || current.localId != record->inode ||
            journal.lockerId() != task.locker_id || record->path != node.path) {
            failOnload(task, "unexpected condition");
        }
        if (inodeAt(file) != current.localId.get()) {
            failOnload(task, "unexpected condition");
        }
        if (internal::onloadSwapHook) {
            internal::onloadSwapHook(file);
        }
        // What a program writes from here on lands either in the placeholder, which the swap
        // takes out and the check below finds, or in the swapped-in content.
        exchange(decrypted, file);
        swapped = true;
        record->inode = txnInfo.localId;
        journal.set_file_record(*record);
        if (inodeAt(decrypted) == current.localId.get() && placeholderIsEmpty()) {
            cxfs::remove(decrypted);
        } else {
            keepAsConflictCopy(decrypted, file);
        }
    } catch (...) {
        if (!swapped) {
            cleanUpTransaction(encrypted, decrypted, verified);
        }
        throw;
    }
    task.progress->finish();
}

}  // namespace

void transformFile(const cxfs::AbsolutePath& lockerPath,
                   const std::shared_ptr<cxsync::UpdateRemoteTask>& task,
                   const std::shared_ptr<cxsync::journal::Journal>& journal,
                   const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi) {
    const auto& node = task->node_info;
    if (node.type != cxsync::NodeType::file) {
        finalizeProgress(*task);
        return;
    }
    const auto file = lockerPath / node.path;
    std::optional<cxfs::FileInfo> info;
    try {
        info = cxfs::FileInfo::fromPath(file);
    } catch (const FilesystemException& error) {
        if (error.errorType() != FilesystemException::FileNotFound) {
            throw;
        }
    }
    if (info) {
        if (info->needsOffloading()) {
            offload(file, *task, *journal);
        } else if (info->needsOnloading()) {
            onload(lockerPath, file, *task, *journal, cloudStorageApi);
        }
    }
    finalizeProgress(*task);
}

}  // namespace cxcore::sync
