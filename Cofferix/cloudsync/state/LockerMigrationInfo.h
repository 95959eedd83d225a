#pragma once

#include <QString>
#include <cstdint>

#include "rx/BehaviorRelay.h"

namespace cofferix {

namespace LockersMigration {
// Where a locker's migration is.
enum class State { idle, pending, running, completed, failed };
}  // namespace LockersMigration

// A migration's progress in units of a fixed total, published as a fraction and a percentage.
// Main queue.
class LockerMigrationProgress {
public:
    struct Counter {
        std::int64_t totalUnitCount = 100;
        std::int64_t completedUnitCount = 0;

        // 0 for a counter without units.
        double fractionCompleted() const;
    };

    const Counter& progress() const { return m_progress; }
    rx::BehaviorRelay<double>& fraction() { return m_fraction; }
    rx::BehaviorRelay<int>& percentage() { return m_percentage; }

    // Sets the completed units, then publishes the fraction and the percentage (truncated).
    void setCompletedUnitCount(std::int64_t units);

private:
    Counter m_progress;
    rx::BehaviorRelay<double> m_fraction{0.0};
    rx::BehaviorRelay<int> m_percentage{0};
};

// A locker's migration record, made once by its activity model.
class LockerMigrationInfo {
public:
    explicit LockerMigrationInfo(QString lockerId) : m_lockerId(std::move(lockerId)) {}

    const QString& lockerId() const { return m_lockerId; }
    LockerMigrationProgress& progress() { return m_progress; }
    rx::BehaviorRelay<LockersMigration::State>& state() { return m_state; }

private:
    QString m_lockerId;
    LockerMigrationProgress m_progress;
    rx::BehaviorRelay<LockersMigration::State> m_state{LockersMigration::State::idle};
};

}  // namespace cofferix
