// The facade's locker operations: list, create, delete, rename and the remote check.
#include <memory>

#include "account/Account.h"
#include "cxcs/CloudStorageApi.h"
#include "cxfacade/ClientLog.h"
#include "cxfacade/CxCore.h"
#include "cxfacade/ErrorRecord.h"
#include "cxfacade/LockerInfoRecord.h"
#include "cxlockers/LockerFactory.h"
#include "cxlockers/LockerRemote.h"
#include "cxlockers/LockerUtils.h"
#include "cxlog/Log.h"
#include "cxuuid/Uuid.h"
#include "vaults/ApiConversions.h"
#include "vaults/VaultsApi.h"

namespace cxcore {
namespace {

using facade::errorOf;
using facade::toLockerInfo;
using vaults_v2::VaultsLockerProperties;

}  // namespace

LockersList CxCore::lockerList() {
    cxlog::log(cxlog::Level::info, kClientLog, "Listing lockers");
    std::vector<LockerInfo> lockers;
    auto error = errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        // The map keeps the lockers ordered by the bytes of their ids.
        for (const auto& [id, data] : fetchLockers(current.account, current.vaultsApi)) {
            lockers.emplace_back(vaults_v2::toApiLockerProperties(data.properties),
                                 vaults_v2::toApiLockerItem(data.item), data.role);
        }
    });
    if (error) {
        lockers.clear();
    }
    return LockersList(std::move(lockers), std::move(error));
}

LockerCreateRes CxCore::lockerCreate(const std::string& lockerName,
                                     const std::int32_t& lockerVersion, const bool& lockerRemote,
                                     const std::int32_t& cryptoVersion) {
    std::optional<LockerInfo> locker;
    auto error = errorOf([&] {
        // Reported before the session checks: an empty name is wrong in any state.
        if (lockerName.empty()) {
            throw CxCoreException(CxCoreException::MissingLockerName,
                                  "Locker name cannot be empty");
        }
        const auto current = session();
        checkIdentityInitialized(current);
        const cxuuid::LockerID lockerId(cxuuid::makeUuidV4());
        cxlog::log(cxlog::Level::info, kClientLog, "Creating '{}' locker version '{}' with '{}' id",
                   lockerName, lockerVersion, lockerId.toString());
        const auto properties = VaultsLockerProperties::create(lockerName, lockerId,
                                                               cxutil::Version{lockerVersion, 0, 0},
                                                               lockerRemote, cryptoVersion);
        locker = toLockerInfo(
            *LockerFactory::createLocker(current.account, properties, current.vaultsApi));
    });
    if (error) {
        locker.reset();
    }
    return LockerCreateRes(std::move(locker), std::move(error));
}

LockerCreateRes CxCore::lockerCreateFromProperties(const LockerProperties& properties) {
    std::optional<LockerInfo> locker;
    auto error = errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        cxlog::log(cxlog::Level::info, kClientLog,
                   "Creating locker version '{}' with '{}' id from properties", properties.version,
                   properties.itemId);
        const auto given = VaultsLockerProperties::fromApiProperties(properties);
        locker =
            toLockerInfo(*LockerFactory::createLocker(current.account, given, current.vaultsApi));
    });
    if (error) {
        locker.reset();
    }
    return LockerCreateRes(std::move(locker), std::move(error));
}

std::optional<ErrorInfo> CxCore::lockerDelete(const std::string& lockerId) {
    cxlog::log(cxlog::Level::info, kClientLog, "Removing locker with id '{}'", lockerId);
    return errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        removeLocker(current.account, cxuuid::LockerID::fromString(lockerId), current.vaultsApi,
                     current.cloudStorageApi);
    });
}

std::optional<ErrorInfo> CxCore::lockerRename(const std::string& lockerId,
                                              const std::string& newLockerName) {
    cxlog::log(cxlog::Level::info, kClientLog, "Renaming locker with id '{}' to '{}'", lockerId,
               newLockerName);
    return errorOf([&] {
        const auto current = session();
        checkIdentityInitialized(current);
        renameLocker(newLockerName, current.account, cxuuid::LockerID::fromString(lockerId),
                     current.vaultsApi);
    });
}

LockersRemoteResList CxCore::areLockersRemote(const std::vector<std::string>& lockerIds) {
    cxlog::log(cxlog::Level::debug, kClientLog, "Checking if lockers are remote");
    std::vector<LockersRemoteRes> lockers;
    auto error = errorOf([&] {
        const auto current = session();
        checkAccountSessionInitialized(current);
        for (const auto& id : lockerIds) {
            lockers.push_back(
                isLockerRemote(cxuuid::LockerID::fromString(id), current.cloudStorageApi));
        }
    });
    if (error) {
        lockers.clear();
    }
    return LockersRemoteResList(std::move(lockers), std::move(error));
}

}  // namespace cxcore
