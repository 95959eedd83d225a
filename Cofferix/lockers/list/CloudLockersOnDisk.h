#pragma once

#include <QString>
#include <vector>

#include "lockers/records/LockerInfo.h"

namespace cofferix {

// The lockers in one user's cloud folder: every "<folder>/<any>/<name>.locker" with a
// configuration file, with the identifier that file holds, in lower case, in listing order.
// Never throws: what cannot be listed or read is left out. Safe from any thread.
std::vector<LockerInfo> lockersInCloudFolder(const QString& userFolder);

}  // namespace cofferix
