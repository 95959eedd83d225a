#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "cloudsync/state/LockerActivity.h"
#include "cloudsync/state/LockerMigrationInfo.h"
#include "lockers/records/ConfigVersion.h"
#include "rx/BehaviorRelay.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// What one locker is doing now, with a progress in percent, for whoever shows it; and the
// locker's migration record. Owned by its locker. Main queue; the relays publish on the
// caller's queue.
class LockerActivityModel {
public:
    // `lockerId` is kept in lower case; `path` is the locker folder's. `logger` may be null.
    LockerActivityModel(const QString& lockerId, QString path, ConfigVersion configVersion,
                        vexo::Logger* logger);

    const QString& lockerId() const { return m_lockerId; }
    const QString& path() const { return m_path; }
    ConfigVersion configVersion() const { return m_configVersion; }
    LockerActivity activity() const { return m_activity; }
    int progress() const { return m_progress; }
    rx::BehaviorRelay<LockerActivity>& activitySubject() { return m_activitySubject; }
    rx::BehaviorRelay<int>& progressSubject() { return m_progressSubject; }

    // Made on the first call; the same record afterwards.
    LockerMigrationInfo& migration();

    // No activity keeps the current one. Both relays publish, even unchanged values.
    void update(std::optional<LockerActivity> activity, int progress);

private:
    QString m_lockerId;
    QString m_path;
    ConfigVersion m_configVersion;
    vexo::Logger* m_logger;
    rx::BehaviorRelay<LockerActivity> m_activitySubject{LockerActivity::idle};
    rx::BehaviorRelay<int> m_progressSubject{0};
    std::unique_ptr<LockerMigrationInfo> m_migration;
    LockerActivity m_activity = LockerActivity::idle;
    int m_progress = 0;
};

// A locker row's activity badge: the locker's activity model and the image shown beside it,
// by its name in the cloud-sync views' images.
struct LockerActivityViewModel {
    std::shared_ptr<LockerActivityModel> info;
    std::optional<QString> image;
};

}  // namespace cofferix
