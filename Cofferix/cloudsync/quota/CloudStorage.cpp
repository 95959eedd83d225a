/*
 * Takes quotas from the core to the settings and on to the observers. updateQuota subscribes to
 * the request and, on the main scheduler, stores a result through updateCloudUsage before it tells
 * the observers, so an observer that reads storedCloudUsage finds the new entry if it could be
 * stored. Writing and reading both look up the signed-in user at the moment of the call, so a
 * result that arrives after a change of user is kept under the new user's id.
 */
#include "cloudsync/quota/CloudStorage.h"

#include "VexoLogger/Logger.h"
#include "api/ResponseDecoding.h"
#include "common/ErrorText.h"
#include "core/CXCoreQuotaService.h"
#include "rx/Scheduler.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"

namespace cofferix {

CloudStorage::CloudStorage(std::shared_ptr<CXCoreQuotaService> cxCoreQuotaService,
                           std::shared_ptr<PersistentStorage> persistentStorage,
                           vexo::Logger& logger)
    : m_cxCoreQuotaService(std::move(cxCoreQuotaService)),
      m_persistentStorage(std::move(persistentStorage)),
      m_logger(logger) {}

void CloudStorage::updateQuota() {
    // The running subscription is held by a member of this object, so a strong capture would keep
    // the object alive for as long as the request runs.
    const std::weak_ptr<CloudStorage> weak = weak_from_this();
    m_disposeBag.subscribe(
        m_cxCoreQuotaService->userQuotas().observeOn(rx::MainScheduler()),
        [weak](const CXCoreQuotaResult& result) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const Quota quota{result.totalBytes, result.usedBytes};
            self->updateCloudUsage(quota);
            // A copy: an observer may add another while it is told.
            const auto observers = self->m_observerArray;
            for (const auto& observer : observers) {
                observer->cloudStorageUpdated(quota);
            }
        },
        [weak](const rx::Error& error) {
            if (const auto self = weak.lock()) {
                self->m_logger.error("Failed to get quota from cxCoreQuotaService: " +
                                     errorText(error));
            }
        });
}

void CloudStorage::updateCloudUsage(const Quota& quota) {
    const std::optional<QByteArray> data = encode(quota, m_logger);
    // The user is looked up only once the quota is encoded, so a failed encoding and a missing
    // user end in the same error below.
    const std::optional<QString> userId = data ? signedInUserId() : std::nullopt;
    if (!userId) {
        m_logger.error("Error - Failed to store usage bytes");
        return;
    }
    m_persistentStorage->updateUserEntry(
        defaultsKeys::cloudStorage, *userId,
        [&data](std::optional<QByteArray>& entry) { entry = data; });
}

std::optional<QByteArray> CloudStorage::storedCloudUsage() const {
    const std::optional<QString> userId = signedInUserId();
    if (!userId) {
        return std::nullopt;
    }
    const PerUserMap stored = m_persistentStorage->get(defaultsKeys::cloudStorage);
    const auto found = stored.find(*userId);
    return found == stored.end() ? std::nullopt : std::optional<QByteArray>(*found);
}

std::optional<QString> CloudStorage::signedInUserId() const {
    const std::optional<User> user = currentUser(*m_persistentStorage, m_logger);
    // The id in decimal is the key of the per-user map: 7 becomes "7".
    return user ? std::optional<QString>(QString::number(user->id)) : std::nullopt;
}

}  // namespace cofferix
