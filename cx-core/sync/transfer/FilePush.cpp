/*
 * Gets a local file's content into cloud storage in encrypted form and tells the task which object
 * and key hold it. Both task types run through one template, which first looks for an existing
 * object, through the node the task names and then through the cache, and uploads only when that
 * yields nothing complete. A new upload is sealed in memory or through a staging file, depending
 * on size, and is sent only if the SHA-1 of the bytes read equals the checksum of the task. The
 * task's upload info is set after the upload, and a record is stored for later reuse.
 */
#include "transfer/FilePush.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "context/LockerData.h"
#include "cxcrypto/AesGcm.h"
#include "cxcrypto/Symmetric.h"
#include "cxcs/v1/Upload.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileOperations.h"
#include "cxlog/Assert.h"
#include "icons/ThumbnailUpdate.h"
#include "sync/CloudFileId.h"
#include "sync/journal/Journal.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "thumbnailer/Thumbnailer.h"
#include "transfer/StagingDirectory.h"

namespace cxcore::sync {

const cxfs::RelativePath kEncPath(".cxsync/enc");

namespace {

constexpr std::uint64_t kChunkSize = 5000000000;
constexpr std::uint64_t kRetries = 3;
// Files up to this size are sealed in memory and sent from there. A staging copy below the
// locker folder is written and read back through the locker's mount: several file-system round
// trips per file, the larger part of a small file's cost.
constexpr std::uint64_t kSealedInMemory = 1 << 20;

// For tasks without content to send: a single step is opened and closed at once, so that the
// task's progress still reaches its end.
template <typename Task>
void finishWithoutTransfer(const Task& task) {
    task.progress->init(1);
    task.progress->finish();
}

// The object of the node the task names in `reused_from`, when it provably holds this content.
template <typename Task>
std::optional<cxsync::UploadInfo> reuseFromNode(const Task& task, const LockerData& lockerData) {
    // Goes from the node id to its path in the journal and from there to the node in the sync
    // tree. Every doubt returns nothing instead of raising, so that push can try the cache. A node
    // of another locker is ruled out first, because the journal and tree searched here belong to
    // this one.
    const auto info = task.uploadInfo();
    if (!info || !info->reused_from || info->reused_from->lockerId != lockerData.lockerId()) {
        return std::nullopt;
    }
    const auto record = lockerData.getJournal()->get_file_record(info->reused_from->nodeId);
    if (!record) {
        return std::nullopt;
    }
    const auto node = lockerData.getSyncTree()->find(record->path);
    if (!node) {
        return std::nullopt;
    }
    // The node may have received other content since the task was made. Checksum and size tie it
    // to the task's file, and the object id taken from its URL must be the one the task names, or
    // key and object would not belong together.
    if (task.checksum != node->checksum || node->size != task.file_info.size ||
        node->type != cxsync::NodeType::file || !node->fileKey || !node->url ||
        cxsync::getCloudFileId(task.locker_id, *node->url) != info->file_id) {
        return std::nullopt;
    }
    auto candidate = *info;
    // The key comes from the node just checked, not from the task's own copy; the object id is
    // kept as it was.
    candidate.file_key = node->fileKey;
    return candidate;
}

template <typename Task>
std::optional<cxsync::UploadInfo> reuseFromCache(const Task& task, const LockerData& lockerData) {
    VEXO_ASSERT(task.file_info.isFile() && task.checksum.has_value());
    if (!task.checksum) {
        return std::nullopt;
    }
    // Checksum and size must both match, so a file of another length is not taken for the same
    // content even if the digests were equal.
    const auto cached = lockerData.getUploadedRecordFromCache(*task.checksum, task.file_info.size);
    if (!cached) {
        return std::nullopt;
    }
    return cxsync::UploadInfo(cached->fileKey, cached->cloudId);
}

template <typename Task>
void push(const cxfs::AbsolutePath& lockerPath, Task& task, LockerData& lockerData,
          const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi) {
    // Comes before any change to the task or its progress, since every lookup below relies on this
    // locker's data.
    if (task.locker_id != lockerData.lockerId()) {
        throw CxCoreException(
            CxCoreException::UnexpectedLockerId,
            fmt::format("LockerId mismatch '{}' != '{}' of task '{}'", task.locker_id.toString(),
                        lockerData.lockerId().toString(), task.toString()));
    }
    if (!task.file_info.isFile()) {
        finishWithoutTransfer(task);
        return;
    }

    // The cache is asked only when the node gives no candidate at all. A candidate that is there
    // but not complete goes on to the upload without a look at the cache.
    auto candidate = reuseFromNode(task, lockerData);
    if (!candidate) {
        candidate = reuseFromCache(task, lockerData);
    }
    if (candidate && candidate->complete()) {
        task.progress->init(1);
        task.setUploadInfo(*candidate);
        task.progress->finish();
        return;
    }
    // An offloaded file has had its content wiped from the disk, so there is nothing to seal. This
    // must stay ahead of the encryption.
    if (task.file_info.isOffloaded()) {
        throw CxCoreException(
            CxCoreException::OffloadFileNeedsUploadInfo,
            fmt::format("Task '{}' of offloaded file does not provide valid upload info '{}'",
                        task.toString(), candidate ? candidate->toString() : std::string()));
    }

    cxsync::FileKey fileKey;
    cxcrypto::Aes256Key key;
    // Key and IV are drawn anew for each upload, because AES-GCM loses its protection when a pair
    // is used for two different contents.
    cxcrypto::rng::generateRandomBytes(key.span());
    cxcrypto::rng::generateRandomBytes(std::as_writable_bytes(std::span(fileKey.iv)));
    // A view of the bytes inside fileKey, not a copy, so the IV used for sealing is the very one
    // stored with the key.
    const auto iv = std::as_bytes(std::span(fileKey.iv));
    // Compares the digest of the bytes that were sealed, not of a separate read, so a change
    // during reading is noticed too. A task without a checksum also raises, which is why the code
    // after this call may dereference it.
    const auto requireDetectedContent = [&](const cxcrypto::Sha1Digest& sha1) {
        if (!task.checksum || sha1 != *task.checksum) {
            throw CxCoreException(
                CxCoreException::FileContentChanged,
                fmt::format("File content changed after detection of task '{}'", task.toString()));
        }
    };
    // Runs after the sealing, because the tag exists only then. Key, IV and tag are all needed to
    // decrypt the object later.
    const auto keep = [&](const cxcrypto::aesgcm::Tag& tag) {
        std::memcpy(fileKey.key.data(), key.data(), fileKey.key.size());
        std::memcpy(fileKey.tag.data(), tag.data(), fileKey.tag.size());
    };

    cxcs::v1::UploadResult uploaded;
    const auto detectedSize = task.file_info.size.get();
    // The limit is inclusive: 1,048,576 bytes are sealed in memory, one byte more goes through the
    // staging file.
    if (detectedSize <= kSealedInMemory) {
        // The first bytes tell the icon step whether the content can be a picture, so that it
        // need not open the file again to learn it.
        bool mayBePicture = true;
        // One byte more than detected: a file that grew since then has another checksum.
        auto sealed = cxcrypto::aesgcm::encrypt256(
            key, iv, task.file_info.path.native(), static_cast<std::size_t>(detectedSize) + 1,
            [&](std::span<const std::byte> plain) {
                mayBePicture = thumbnailer::mayStartPicture(plain);
            });
        requireDetectedContent(sealed.sha1);
        // The verdict is filed under the checksum, so it may be noted only once the bytes read are
        // known to match that checksum.
        if (!mayBePicture) {
            noteNoPictureContent(*task.checksum);
        }
        // Taken before the sealed data is moved into the upload.
        keep(sealed.tag);
        uploaded = cxcs::v1::uploadData(std::move(sealed.data), lockerData.lockerId(),
                                        task.progress, cloudStorageApi, kChunkSize, kRetries);
    } else {
        const auto staging = prepareStagingDirectory(lockerPath, kEncPath) /
                             cxfs::Filename(task.nodeId().toString() + ".enc");
        // Clears what an earlier attempt for the same node left under this name.
        cxfs::removeAll(staging);
        const auto sealed =
            cxcrypto::aesgcm::encrypt256(key, iv, task.file_info.path.native(), staging.native());
        requireDetectedContent(sealed.sha1);
        keep(sealed.tag);
        uploaded = cxcs::v1::uploadFile(staging, lockerData.lockerId(), task.progress,
                                        cloudStorageApi, kChunkSize, kRetries);
        // Reached only after a successful upload; an error before this point leaves the staging
        // file in place.
        cxfs::remove(staging);
    }
    task.setUploadInfo(cxsync::UploadInfo(fileKey, uploaded.uploaded_object_id));

    cxsync::journal::UploadedRecord record;
    record.checksum = *task.checksum;
    record.cloudId = uploaded.uploaded_object_id;
    record.fileKey = fileKey;
    record.filesize = static_cast<std::int64_t>(task.file_info.size.get());
    // Whole seconds since the clock's epoch, with any fraction cut off, from the creation time the
    // upload reported.
    record.createdAt =
        std::chrono::duration_cast<std::chrono::seconds>(uploaded.created_at.time_since_epoch())
            .count();
    lockerData.storeUploadedRecord(record);
}

}  // namespace

void pushFile(const cxfs::AbsolutePath& lockerPath,
              const std::shared_ptr<cxsync::AddLocalTask>& task, LockerData& lockerData,
              const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi) {
    // The task pointer must not be null, as it is dereferenced here. AddLocalTask and
    // ModifyLocalTask each get their own instance of the template.
    push(lockerPath, *task, lockerData, cloudStorageApi);
}

void pushFile(const cxfs::AbsolutePath& lockerPath,
              const std::shared_ptr<cxsync::ModifyLocalTask>& task, LockerData& lockerData,
              const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorageApi) {
    push(lockerPath, *task, lockerData, cloudStorageApi);
}

}  // namespace cxcore::sync
