// The facade's sync, revert and pin-state operations.
#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "account/Account.h"
#include "context/LockerData.h"
#include "cxcs/CloudStorageApi.h"
#include "cxfacade/ClientLog.h"
#include "cxfacade/CxCore.h"
#include "cxfacade/DebugString.h"
#include "cxfacade/ErrorRecord.h"
#include "cxfs/FilesystemException.h"
#include "cxlockers/LockerUtils.h"
#include "cxlog/Log.h"
#include "cxrecords/FileConversions.h"
#include "cxuuid/Uuid.h"
#include "locker_sync/LockerSync.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "vaults/VaultsApi.h"

namespace cxcore {
namespace {

using facade::errorOf;
using facade::vectorDebugString;

SyncResult failedSync(std::optional<ErrorInfo> error) {
    return SyncResult({}, false, {}, false, std::move(error));
}

// Opens the locker's existing journal; never creates it, its folders or ".cxsync", and never
// takes over a legacy journal (only a sync's context does that).
std::shared_ptr<cxsync::journal::Journal> getJournal(const cxfs::AbsolutePath& lockerLocalPath,
                                                     const cxuuid::LockerID& lockerId) {
    const auto path = lockerLocalPath / cxsync::common::kCxSyncHiddenDirectory /
                      cxsync::common::kCxSyncJournalDirectory /
                      cxsync::journal::Journal::generateDbName(lockerId);
    // Followed through links: a dangling one would have SQLite create the file it names.
    std::error_code error;
    const auto status = std::filesystem::status(path.native(), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw CxCoreException(CxCoreException::NoJournalFound,
                              fmt::format("Could not found a journal at '{}'.", path.utf8()));
    }
    if (error) {
        throw cxfs::FilesystemException(
            cxfs::FilesystemException::FileInfoFailed,
            fmt::format("failed to get file info (path: '{}', error: '{}')", path.utf8(),
                        error.message()));
    }
    return std::make_shared<cxsync::journal::Journal>(path, lockerId);
}

// The user's role on the locker, as the vaults listing gives it.
ShareRole roleOf(const std::shared_ptr<Account>& account,
                 const std::shared_ptr<vaults_v2::VaultsApi>& vaults,
                 const cxuuid::LockerID& lockerId) {
    const auto lockers = fetchLockers(account, vaults);
    const auto locker = lockers.find(lockerId);
    if (locker == lockers.end()) {
        throw CxCoreException(CxCoreException::MissingLockerItem,
                              fmt::format("Locker with id: {} not found", lockerId.toString()));
    }
    return locker->second.role;
}

// Values outside the enumeration would be stored in files' attributes as they are.
cxfs::PinState checkedPinState(VexoPinState pinState) {
    const auto value = static_cast<std::int32_t>(pinState);
    if (value < static_cast<std::int32_t>(VexoPinState::unspecified) ||
        value > static_cast<std::int32_t>(VexoPinState::unpinned)) {
        throw CxCoreException(
            CxCoreException::InvalidInputValue,
            fmt::format("Invalid format of pin state input. Reason: {} is not 0, 1 or 2", value));
    }
    return utils::convertVexoPinState(pinState);
}

}  // namespace

template <typename Run>
std::optional<ErrorInfo> CxCore::withSyncContext(const std::string& lockerId,
                                                 const std::string& lockerLocalPath, Run&& run) {
    return errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        const auto id = cxuuid::LockerID::fromString(lockerId);
        const cxfs::AbsolutePath folder(lockerLocalPath);
        const auto held = m_syncGuard.hold(id);
        run(current.cloudStorageApi,
            std::make_shared<sync::LockerData>(id, folder, current.account, current.vaultsApi,
                                               current.cloudStorageApi, cxsync::systemClock(),
                                               m_settings.legacyUnitUrlPattern));
    });
}

SyncResult CxCore::lockerSyncNoLoad(const std::string& lockerId, const std::string& lockerLocalPath,
                                    const std::shared_ptr<ProgressListener>& listener) {
    cxlog::log(cxlog::Level::info, kClientLog, "Sync locker '{}'", lockerId);
    std::optional<SyncResult> result;
    auto error = withSyncContext(lockerId, lockerLocalPath, [&](auto cloudStorage, auto context) {
        result = sync::lockerSync(std::move(cloudStorage), std::move(context), listener);
    });
    return error ? failedSync(std::move(error)) : std::move(*result);
}

SyncResultWithLoad CxCore::lockerSyncLoad(const std::string& lockerId,
                                          const std::string& lockerLocalPath,
                                          const std::shared_ptr<ProgressListener>& listener,
                                          const std::vector<std::string>& onloadList,
                                          const std::vector<std::string>& offloadList) {
    cxlog::log(cxlog::Level::info, kClientLog, "Sync locker '{}'", lockerId);
    std::optional<SyncResultWithLoad> result;
    auto error = withSyncContext(lockerId, lockerLocalPath, [&](auto cloudStorage, auto context) {
        result = sync::lockerSyncWithLoad(std::move(cloudStorage), std::move(context), listener,
                                          onloadList, offloadList);
    });
    if (error) {
        return SyncResultWithLoad(failedSync(std::move(error)), {}, {}, {}, {});
    }
    return std::move(*result);
}

SyncResult CxCore::lockerSyncForce(const std::string& lockerId, const std::string& lockerLocalPath,
                                   const std::shared_ptr<ProgressListener>& listener,
                                   const std::vector<std::string>& forceRevertFiles) {
    cxlog::log(cxlog::Level::info, kClientLog, "Sync locker in read-only '{}'", lockerId);
    std::optional<SyncResult> result;
    auto error = withSyncContext(lockerId, lockerLocalPath, [&](auto cloudStorage, auto context) {
        result = sync::lockerSyncForce(std::move(cloudStorage), std::move(context), listener,
                                       forceRevertFiles);
    });
    return error ? failedSync(std::move(error)) : std::move(*result);
}

ForceRevertResult CxCore::forceRevertFiles(const std::string& lockerId,
                                           const std::string& lockerLocalPath,
                                           const std::vector<std::string>& forceRevertFiles) {
    cxlog::log(cxlog::Level::info, kClientLog, "Force revert files in '{}'", lockerId);
    std::optional<ForceRevertResult> result;
    auto error = errorOf([&] {
        const cxfs::AbsolutePath folder(lockerLocalPath);
        const auto id = cxuuid::LockerID::fromString(lockerId);
        const auto held = m_syncGuard.hold(id);
        // The missing journal is reported first, with or without a session.
        auto journal = getJournal(folder, id);
        const auto current = session();
        checkIdentityInitialized(current);
        sync::requireReadOnlyRole(roleOf(current.account, current.vaultsApi, id));
        result = sync::forceRevertFiles(folder, std::move(journal), forceRevertFiles);
    });
    return error ? ForceRevertResult({}, std::move(error)) : std::move(*result);
}

SetPinStateResult CxCore::setPinState(const std::string& lockerId,
                                      const std::string& lockerLocalPath,
                                      const std::vector<std::string>& nodeIds,
                                      const VexoPinState& pinState) {
    cxlog::log(cxlog::Level::info, kClientLog, "set pin state of '{}' in '{}' to '{}'",
               vectorDebugString(nodeIds), lockerId, utils::toString(pinState));
    std::optional<SetPinStateResult> result;
    auto error = errorOf([&] {
        const cxfs::AbsolutePath folder(lockerLocalPath);
        const auto id = cxuuid::LockerID::fromString(lockerId);
        const auto state = checkedPinState(pinState);
        const auto held = m_syncGuard.hold(id);
        auto journal = getJournal(folder, id);
        result = sync::setPinState(folder, std::move(journal), nodeIds, state);
    });
    return error ? SetPinStateResult({}, {}, std::move(error)) : std::move(*result);
}

}  // namespace cxcore
