// The facade's file, thumbnail, quota and migration operations.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "account/Account.h"
#include "context/TreeMetadataApi.h"
#include "cxcs/CloudStorageApi.h"
#include "cxfacade/ClientLog.h"
#include "cxfacade/CxCore.h"
#include "cxfacade/DebugString.h"
#include "cxfacade/ErrorRecord.h"
#include "cxfacade/LockerInfoRecord.h"
#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"
#include "cxlisting/ListFilesUtils.h"
#include "cxlog/Log.h"
#include "cxmigration/V1ToLocalFS.h"
#include "cxmigrations/V2ToV3.h"
#include "cxrecords/FileConversions.h"
#include "cxutils/Bytes.h"
#include "cxuuid/Uuid.h"
#include "icons_db/IconDB.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/common/LogId.h"
#include "sync/scan/FilesystemSnapshot.h"
#include "vaults/VaultsApi.h"

namespace cxcore {
namespace {

using facade::errorOf;
using facade::toLockerInfo;
using facade::vectorDebugString;

// Every member empty, zero or false but the error.
LockerFileInfo failedFileInfo(std::optional<ErrorInfo> error) {
    return LockerFileInfo(std::string(), 0, TimePoint{}, FileType::directory, 0, false, false,
                          VexoPinState::unspecified, std::nullopt, std::move(error));
}

// The interface's figures are signed; a count beyond that range is held at its largest value
// rather than turned negative.
std::int64_t toSigned(std::uint64_t bytes) {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(bytes, kLargest));
}

}  // namespace

TreeMetadataNodeInfoList CxCore::lockerListFiles(const std::string& lockerId,
                                                 const std::string& localLockerPath,
                                                 const std::string& relativePath,
                                                 const bool& recursive) {
    cxlog::log(cxlog::Level::info, kClientLog, "List files locker '{}', path '{}', recursive: '{}'",
               lockerId, cxsync::logId(std::nullopt), recursive);
    cxsync::logPathOf(kClientLog, cxsync::logId(std::nullopt), relativePath);
    std::optional<TreeMetadataNodeInfoList> listed;
    auto error = errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        const auto id = cxuuid::LockerID::fromString(lockerId);
        const cxfs::AbsolutePath lockerFolder(localLockerPath);
        auto tree = std::make_shared<sync::TreeMetadataApi>(id, lockerFolder, current.account,
                                                            current.vaultsApi);
        // Rejects a path that climbs out of the locker.
        const cxfs::RelativePath folder(relativePath);
        listed =
            utils::createListOfFiles(std::move(tree), current.cloudStorageApi, folder, recursive);
    });
    if (error || !listed) {
        return TreeMetadataNodeInfoList({}, std::move(error));
    }
    return std::move(*listed);
}

ThumbnailInfoList CxCore::getThumbnails(const std::vector<std::string>& nodeIds,
                                        const std::string& localLockerPath) {
    cxlog::log(cxlog::Level::info, kClientLog, "get thumbnails of '{}', from locker_path: '{}'",
               vectorDebugString(nodeIds), localLockerPath);
    std::shared_ptr<IconDB> iconDB;
    if (auto error = errorOf([&] {
            const cxfs::AbsolutePath lockerFolder(localLockerPath);
            const auto icons = cxsync::common::createIconsDirectory(lockerFolder);
            iconDB = IconDB::create(icons / IconDB::defaultDbName());
        })) {
        return ThumbnailInfoList({}, std::move(error));
    }
    std::vector<ThumbnailInfo> thumbnails;
    thumbnails.reserve(nodeIds.size());
    for (const auto& text : nodeIds) {
        std::optional<ThumbnailInfo> thumbnail;
        auto error = errorOf([&] {
            thumbnail = utils::createThumbnailInfo(iconDB, cxuuid::NodeID::fromString(text));
        });
        if (error || !thumbnail) {
            // The caller's own text, so that the entry can be matched to the request.
            thumbnails.emplace_back(text, std::nullopt, std::move(error));
        } else {
            thumbnails.push_back(std::move(*thumbnail));
        }
    }
    return ThumbnailInfoList(std::move(thumbnails), std::nullopt);
}

LockerFileInfoList CxCore::listLocalFiles(const std::string& path, const std::int32_t& depth) {
    cxlog::log(cxlog::Level::info, kClientLog, "list local files of '{}'",
               cxsync::logId(std::nullopt));
    cxsync::logPathOf(kClientLog, cxsync::logId(std::nullopt), path);
    std::vector<LockerFileInfo> files;
    auto error = errorOf([&] {
        const cxfs::AbsolutePath root(path);
        const auto maxDepth =
            depth < 0 ? cxsync::kUnlimitedDepth : static_cast<std::uint64_t>(depth);
        for (const auto& info : cxsync::filesystemSnapshot(root, maxDepth)) {
            files.push_back(utils::convertFileInfo(info));
        }
    });
    if (error) {
        files.clear();
    }
    return LockerFileInfoList(std::move(files), std::move(error));
}

LockerFileInfo CxCore::getFileInfo(const std::string& path) {
    cxlog::log(cxlog::Level::info, kClientLog, "Get file info path '{}'",
               cxsync::logId(std::nullopt));
    cxsync::logPathOf(kClientLog, cxsync::logId(std::nullopt), path);
    std::optional<LockerFileInfo> file;
    auto error = errorOf(
        [&] { file = utils::convertFileInfo(cxfs::FileInfo::fromPath(cxfs::AbsolutePath(path))); });
    if (error || !file) {
        return failedFileInfo(std::move(error));
    }
    return std::move(*file);
}

UserQuotas CxCore::getUserQuotas() {
    std::optional<cxcs::CloudStorageApi::Quotas> quotas;
    auto error = errorOf([&] {
        const auto current = session();
        checkAccountSessionInitialized(current);
        quotas = current.cloudStorageApi->getQuotas();
    });
    if (error || !quotas) {
        return UserQuotas(0, 0, 0, std::move(error));
    }
    return UserQuotas(quotas->available, toSigned(quotas->used), toSigned(quotas->limit),
                      std::nullopt);
}

LockerCreateRes CxCore::lockerMigrateV2ToV3(const std::string& lockerId,
                                            const std::vector<std::uint8_t>& rsaPrivKeyPem) {
    cxlog::log(cxlog::Level::info, kClientLog, "Performing V2 to V3 migration for locker {}",
               lockerId);
    std::optional<LockerInfo> locker;
    auto error = errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        const auto id = cxuuid::LockerID::fromString(lockerId);
        // The key is copied last, straight into the migration, which wipes it.
        migration::V2ToV3 migration(id, current.account, utils::toByteArray(rsaPrivKeyPem),
                                    current.vaultsApi, current.cloudStorageApi);
        locker = toLockerInfo(*migration.perform());
    });
    if (error) {
        locker.reset();
    }
    return LockerCreateRes(std::move(locker), std::move(error));
}

LockerFileInfoList CxCore::lockerMigrateV1(const std::string& lockerId,
                                           const std::vector<std::uint8_t>& rsaPrivKeyPem,
                                           const std::string& localDestinationPath,
                                           const std::optional<std::string>& localLockerPath) {
    if (localLockerPath) {
        cxlog::log(cxlog::Level::debug, kClientLog,
                   "Downloading locker V1 '{}' and moving files from '{}' to '{}'", lockerId,
                   *localLockerPath, localDestinationPath);
    } else {
        cxlog::log(cxlog::Level::debug, kClientLog, "Downloading locker V1 '{}' to '{}'", lockerId,
                   localDestinationPath);
    }
    std::optional<LockerFileInfoList> migrated;
    auto error = errorOf([&] {
        const auto current = session();
        checkAccountSessionInitialized(current);
        const cxfs::AbsolutePath destination(localDestinationPath);
        std::optional<cxfs::AbsolutePath> localLocker;
        if (localLockerPath) {
            localLocker.emplace(*localLockerPath);
        }
        const auto id = cxuuid::LockerID::fromString(lockerId);
        // The key is copied last, straight into the migration, which wipes it.
        const migration::V1ToLocalFS migration(
            id, utils::toByteArray(rsaPrivKeyPem), destination, std::move(localLocker),
            current.account, current.cloudStorageApi, m_settings.legacyUnitUrlPattern);
        migrated = migration.perform();
    });
    if (error || !migrated) {
        return LockerFileInfoList({}, std::move(error));
    }
    return std::move(*migrated);
}

}  // namespace cxcore
