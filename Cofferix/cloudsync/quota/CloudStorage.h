#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

#include "cloudsync/quota/Quota.h"
#include "foundation/ServiceName.h"
#include "rx/RunningSubscriptions.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class CXCoreQuotaService;
class PersistentStorage;

// Told each new quota, on the main thread.
class CloudStorageObserver {
public:
    virtual ~CloudStorageObserver() = default;
    virtual void cloudStorageUpdated(const Quota& quota) = 0;
};

// The user's cloud-storage usage: asked of the core, kept per user in the settings, handed to
// the observers. Main thread only.
class CloudStorageProviding {
public:
    virtual ~CloudStorageProviding() = default;

    // Asks the core for the quota; on a result stores it and tells every observer, in order.
    // Returns at once.
    virtual void updateQuota() = 0;
    // Stores the usage under the signed-in user's id; logs and stores nothing without one.
    virtual void updateCloudUsage(const Quota& quota) = 0;
    // The signed-in user's stored JSON of a Quota; none without a user or an entry.
    virtual std::optional<QByteArray> storedCloudUsage() const = 0;
    // Held strongly, in the order added; nothing removes them.
    virtual std::vector<std::shared_ptr<CloudStorageObserver>>& observerArray() = 0;
};

class CloudStorage final : public CloudStorageProviding,
                           public std::enable_shared_from_this<CloudStorage> {
public:
    CloudStorage(std::shared_ptr<CXCoreQuotaService> cxCoreQuotaService,
                 std::shared_ptr<PersistentStorage> persistentStorage, vexo::Logger& logger);

    void updateQuota() override;
    void updateCloudUsage(const Quota& quota) override;
    std::optional<QByteArray> storedCloudUsage() const override;
    std::vector<std::shared_ptr<CloudStorageObserver>>& observerArray() override {
        return m_observerArray;
    }

private:
    std::optional<QString> signedInUserId() const;

    const std::shared_ptr<CXCoreQuotaService> m_cxCoreQuotaService;
    const std::shared_ptr<PersistentStorage> m_persistentStorage;
    std::vector<std::shared_ptr<CloudStorageObserver>> m_observerArray;
    vexo::Logger& m_logger;
    // The running quota requests, each held until it ends.
    rx::RunningSubscriptions m_disposeBag;
};

}  // namespace cofferix

COFFERIX_SERVICE_NAME(cofferix, CloudStorageProviding);
