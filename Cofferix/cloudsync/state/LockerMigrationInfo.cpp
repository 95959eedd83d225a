/*
 * Stores a migration's finished units and publishes the share they make: 50 of 100 gives 0.5, then
 * 50.
 */
#include "cloudsync/state/LockerMigrationInfo.h"

namespace cofferix {

double LockerMigrationProgress::Counter::fractionCompleted() const {
    // Without this, 0 of 0 would be NaN, which has no valid conversion to the int percentage.
    if (totalUnitCount <= 0) {
        return 0.0;
    }
    return double(completedUnitCount) / double(totalUnitCount);
}

void LockerMigrationProgress::setCompletedUnitCount(std::int64_t units) {
    m_progress.completedUnitCount = units;
    const double fraction = m_progress.fractionCompleted();
    m_fraction.accept(fraction);
    m_percentage.accept(int(fraction * 100));
}

}  // namespace cofferix
