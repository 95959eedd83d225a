/*
 * Keeps one locker's activity and progress, publishes both on each update and logs them when there
 * is a logger. The migration record is built lazily with the same lower-cased id.
 */
#include "cloudsync/state/LockerActivityModel.h"

#include <string>
#include <utility>

#include "VexoLogger/Logger.h"

namespace cofferix {

LockerActivityModel::LockerActivityModel(const QString& lockerId, QString path,
                                         ConfigVersion configVersion, vexo::Logger* logger)
    : m_lockerId(lockerId.toLower()),
      m_path(std::move(path)),
      m_configVersion(configVersion),
      m_logger(logger) {}

LockerMigrationInfo& LockerActivityModel::migration() {
    if (!m_migration) {
        m_migration = std::make_unique<LockerMigrationInfo>(m_lockerId);
    }
    return *m_migration;
}

void LockerActivityModel::update(std::optional<LockerActivity> activity, int progress) {
    if (activity) {
        m_activity = *activity;
    }
    // Goes out before the new progress is stored, so during this call `progress()` still gives the
    // previous number; take the new one from the progress relay.
    m_activitySubject.accept(m_activity);
    m_progress = progress;
    m_progressSubject.accept(m_progress);
    if (m_logger) {
        m_logger->debug("Updated activity for [" + m_lockerId.toStdString() +
                        "]: " + std::string(lockerActivityName(m_activity)) + ", " +
                        std::to_string(m_progress));
    }
}

}  // namespace cofferix
