/*
 * Sorts lockers into cloud and local purely by where their folder lies under the base directory in
 * the user's home.
 */
#include "lockers/records/LockerType.h"

#include <QDir>

#include "common/files/FileLocation.h"

namespace cofferix {

// Compares with the known types instead of casting, so a raw 2 gives an empty result and not a
// value outside the enum.
std::optional<LockerType> lockerTypeFromRaw(int raw) {
    for (const LockerType type : kAllLockerTypes) {
        if (static_cast<int>(type) == raw) {
            return type;
        }
    }
    return std::nullopt;
}

const QString& lockersBaseDirectory() {
    static const QString base = QDir::cleanPath(QDir::homePath() + QStringLiteral("/Cofferix"));
    return base;
}

QString cloudLockersDirectory() {
    return lockersBaseDirectory() + QStringLiteral("/.cloud");
}

bool isInCloudFolder(const QUrl& folder) {
    return isSameOrDescendant(QUrl::fromLocalFile(cloudLockersDirectory()), folder);
}

LockerType lockerType(const QUrl& folder) {
    return isInCloudFolder(folder) ? LockerType::cloud : LockerType::local;
}

}  // namespace cofferix
