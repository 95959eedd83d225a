#include "icons/ThumbnailUpdate.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "SyncLog.h"
#include "context/LockerData.h"
#include "context/TreeMetadataApi.h"
#include "cxcrypto/CryptoException.h"
#include "cxcs/CxCloudstorageException.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Log.h"
#include "cxutil/Progress.h"
#include "icons_db/IconDB.h"
#include "sync/CloudFileId.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/tree_metadata/TreeMetadata.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"
#include "thumbnailer/ThbnException.h"
#include "thumbnailer/Thumbnailer.h"

namespace cxcore::sync {

namespace {

using cxcs::v1::IconPreview;

// The local file of a node as far as it can show the node's content: a regular file with its
// content on the disk and of the node's size. Anything else would store a wrong picture under
// the node's checksum, and the remote object shares it with every device.
std::optional<cxfs::FileInfo> renderableFile(const cxfs::AbsolutePath& path,
                                             const cxsync::TreeMetadataNode& node) {
    try {
        cxfs::FileInfo info = cxfs::FileInfo::fromPathUnopened(path);
        if (!info.isFile() || info.isOffloaded() || info.size != node.size) {
            return std::nullopt;
        }
        return info;
    } catch (const cxfs::FilesystemException&) {
        return std::nullopt;
    }
}

// Whether the renderable file `before` was still the same when it had been read: its status
// alone tells. Offloading it would have emptied it on the disk, which changes its size, and an
// empty file holds no picture whatever its attribute says.
bool unchangedSince(const cxfs::FileInfo& before, const cxfs::AbsolutePath& path) {
    try {
        const auto after = cxfs::FileInfo::statusFromPath(path);
        return after.isFile() && after.localId == before.localId && after.size == before.size &&
               after.modTime == before.modTime;
    } catch (const cxfs::FilesystemException&) {
        return false;
    }
}

// Contents, by their SHA-1, whose first bytes begin no picture format: every file of such a
// content fails alike, so later syncs of this process pass them by instead of reading each file
// of a locker again whenever one file changed. Bounded: emptied when full.
class NoPictureContents {
public:
    using Key = std::array<std::byte, cxsync::Sha1::size()>;
    static constexpr std::size_t kMaxEntries = 1 << 18;

    static Key keyOf(const cxsync::Sha1& checksum) {
        Key key{};
        std::memcpy(key.data(), checksum.data(), key.size());
        return key;
    }
    bool contains(const cxsync::Sha1& checksum) const {
        const std::lock_guard lock(m_mutex);
        return m_keys.contains(keyOf(checksum));
    }
    void insert(const cxsync::Sha1& checksum) {
        const std::lock_guard lock(m_mutex);
        if (m_keys.size() >= kMaxEntries) {
            m_keys.clear();
        }
        m_keys.insert(keyOf(checksum));
    }

private:
    mutable std::mutex m_mutex;
    std::set<Key> m_keys;
};

NoPictureContents& noPictureContents() {
    static NoPictureContents contents;
    return contents;
}

std::optional<std::vector<std::uint8_t>> render(const cxfs::AbsolutePath& root,
                                                const cxsync::TreeMetadataNode& node) {
    if (noPictureContents().contains(*node.checksum)) {
        return std::nullopt;
    }
    const cxfs::AbsolutePath path = root / node.path;
    const std::optional<cxfs::FileInfo> before = renderableFile(path, node);
    if (!before) {
        cxlog::log(cxlog::Level::debug, kSyncLog,
                   "No thumbnail of '{}': the local file is missing, offloaded or not the node's",
                   node.path.utf8());
        return std::nullopt;
    }
    if (!thumbnailer::mayBePicture(path.native())) {
        // Remembered only for a file that kept the node's size and time while it was read: its
        // bytes are the node's content.
        if (before->modTime == node.modtime && unchangedSince(*before, path)) {
            noPictureContents().insert(*node.checksum);
        }
        return std::nullopt;
    }
    try {
        thumbnailer::Thumbnail thumbnail = thumbnailer::getThumbnail(
            path.native(), thumbnailer::ImgSize::Size256, thumbnailer::ImgFormat::Jpeg);
        // A file changed while it was read gives no picture of the node's content.
        if (!unchangedSince(*before, path)) {
            return std::nullopt;
        }
        return std::move(thumbnail.data);
    } catch (const thumbnailer::ThbnException&) {
        return std::nullopt;  // tried again at the next sync
    }
}

// The folder the upload's temporary file goes into.
cxfs::AbsolutePath uploadFolder(const cxfs::AbsolutePath& root) {
    std::error_code error;
    if (!std::filesystem::is_directory((root / cxsync::common::kCxSyncHiddenDirectory).native(),
                                       error)) {
        throw CxCoreException(CxCoreException::NoCxsyncDirExist, "No '.cxsync' directory exist.");
    }
    const cxfs::AbsolutePath folder = root / cxsync::kTmpDir;
    cxfs::createDirectory(folder);
    return folder;
}

}  // namespace

namespace {

// The remote list, or nothing when the object named by the reference could not be fetched. An
// object that was fetched but does not open (wrong tag, no PreviewList) gives the empty list:
// it stays unreadable, so the list is rebuilt from the files.
std::optional<std::vector<IconPreview>> fetchRemoteIcons(
    const std::shared_ptr<TreeMetadataApi>& tree, std::shared_ptr<cxcs::CloudStorageApi> api) {
    const std::optional<cxsync::IconsReference>& reference = tree->getTreeIconsReference();
    if (!reference) {
        return std::vector<IconPreview>{};
    }
    try {
        const cxuuid::CloudFileID objectId =
            cxsync::getCloudFileId(tree->lockerId(), reference->url);
        return cxcs::v1::downloadIcons(objectId, *reference, std::move(api));
    } catch (const cxcs::CxCloudstorageException& e) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Failed to download icons from cloudstorage. Skipping remote icons. Error "
                   "message: '{}'",
                   e.what());
        if (e.errorType() == cxcs::CxCloudstorageException::FailedToParseFromProtobufStream) {
            return std::vector<IconPreview>{};
        }
    } catch (const cxcrypto::CryptoException& e) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Failed to decrypt downloaded icons! Skipping remote icons. Error message: '{}'",
                   e.what());
        return std::vector<IconPreview>{};
    } catch (const CxCoreException& e) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Unexpected exception happened when downloading or decrypting icons! Skipping "
                   "remote icons. Error message: '{}'",
                   e.what());
    } catch (const std::exception& e) {
        cxlog::log(cxlog::Level::warning, kSyncLog,
                   "Unexpected std exception happened when downloading or decrypting "
                   "icons!Skipping remote icons. Error message: '{}'",
                   e.what());
    }
    return std::nullopt;
}

}  // namespace

std::vector<IconPreview> getRemoteIcons(std::shared_ptr<TreeMetadataApi> tree,
                                        std::shared_ptr<cxcs::CloudStorageApi> api) {
    return fetchRemoteIcons(tree, std::move(api)).value_or(std::vector<IconPreview>{});
}

void noteNoPictureContent(const cxsync::Sha1& checksum) {
    noPictureContents().insert(checksum);
}

bool updateThumbnail(std::shared_ptr<LockerData> locker, std::shared_ptr<cxcs::CloudStorageApi> api,
                     std::shared_ptr<cxutil::Progress> progress) {
    progress->init(1);
    const std::shared_ptr<IconDB> iconDb = locker->getIconDB();
    const std::optional<cxsync::IconsReference> cacheReference = iconDb->getReference();
    std::optional<cxsync::IconsReference> current = locker->getTreeIconsReference();

    const bool fetched = !(cacheReference && current && *cacheReference == *current);
    std::vector<IconPreview> source;
    if (!fetched) {
        source = iconDb->getAll();
    } else if (auto remote = fetchRemoteIcons(locker, api)) {
        source = std::move(*remote);
    } else {
        // Without the shared list, a rebuild would upload only what this device can render and
        // an empty cache under the tree's reference would never fetch it again.
        progress->finish();
        return false;
    }
    // The first entry of each node counts.
    std::map<cxuuid::NodeID, const IconPreview*> sourceOf;
    for (const IconPreview& entry : source) {
        sourceOf.emplace(cxuuid::NodeID(entry.file_id), &entry);
    }

    const cxfs::AbsolutePath root = locker->lockerLocalPath();
    std::vector<IconPreview> list;
    std::size_t kept = 0;
    bool rendered = false;
    for (const cxsync::TreeMetadataNode& node : locker->getSyncTree()->allNodes()) {
        if (node.type != cxsync::NodeType::file || !node.checksum) {
            continue;
        }
        const auto found = sourceOf.find(node.id);
        if (found != sourceOf.end() && found->second->file_checksum == *node.checksum) {
            list.push_back(*found->second);
            ++kept;
            continue;
        }
        if (auto icon = render(root, node)) {
            list.push_back(IconPreview{node.id.bytes(), std::move(*icon), *node.checksum});
            rendered = true;
        }
    }

    bool updated = false;
    const bool changed = rendered || kept != source.size();
    if (changed && !list.empty()) {
        const cxfs::AbsolutePath folder = uploadFolder(root);
        std::optional<cxsync::IconsReference> uploaded =
            cxcs::v1::uploadIcons(folder, list, locker->lockerId(), api);
        if (!uploaded) {
            progress->finish();
            return false;
        }
        current = std::move(uploaded);
        locker->setTreeIconsReference(*current);
        cxlog::log(cxlog::Level::debug, kSyncLog, "Updated icons");
        updated = true;
    } else if (!fetched) {
        progress->finish();
        return false;
    }

    if (current) {
        iconDb->wipeOut();
        iconDb->set(*current, list);
        updated = true;
    }
    progress->finish();
    return updated;
}

}  // namespace cxcore::sync
