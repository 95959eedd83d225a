#pragma once

#include <QString>
#include <QUrl>
#include <array>
#include <optional>

namespace cofferix {

// Where a locker lies: in the user's cloud folder (synchronised) or anywhere else.
enum class LockerType { cloud = 0, local = 1 };

inline constexpr std::array<LockerType, 2> kAllLockerTypes = {LockerType::cloud, LockerType::local};

std::optional<LockerType> lockerTypeFromRaw(int raw);

// "<home>/Cofferix", the home folder read once on first use. A path only; nothing is created.
const QString& lockersBaseDirectory();
// The cloud folder, ".cloud" in the base folder.
QString cloudLockersDirectory();

// Whether `folder` is the cloud folder or lies below it by whole components, both paths
// standardised and with their links resolved. The one rule for telling a cloud locker.
bool isInCloudFolder(const QUrl& folder);
// cloud when isInCloudFolder, else local.
LockerType lockerType(const QUrl& folder);

}  // namespace cofferix
