#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "mountwatch/MountInfo.h"

namespace cofferix {

// The mount points, in table order, of this user's locker volumes under one of the roots: type
// "fuse.lockerfs", "user_id=<uid>" among the super options, a point strictly below a root and a
// last component ending in ".locker". Anything else (another user's volume, a disk, a locker
// mounted elsewhere) is never chosen.
std::vector<std::string> stuckLockerPoints(const std::vector<mountwatch::MountEntry>& table,
                                           uid_t uid, const std::vector<std::string>& roots);

}  // namespace cofferix
