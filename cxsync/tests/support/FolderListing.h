#pragma once

#include <string>
#include <vector>

#include "cxfs/Path.h"

namespace cxsync::test {

// Every entry below the locker folder but the sync folder, in path order, each as
// "<path> <kind>" with kind one of dir, file, placeholder, link, other.
std::vector<std::string> listLocker(const cxfs::AbsolutePath& root);

}  // namespace cxsync::test
