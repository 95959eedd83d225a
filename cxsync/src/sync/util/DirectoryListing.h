#pragma once

#include <string>
#include <vector>

#include "cxfs/Path.h"

namespace cxsync {

// The names in one folder, in the order the system lists them ("." and ".." left out). Throws
// std::system_error (with the errno) when the folder cannot be opened or read; with
// `deniedIsEmpty`, a folder that may not be opened gives no names.
std::vector<std::string> listDirectory(const cxfs::AbsolutePath& directory, bool deniedIsEmpty);

}  // namespace cxsync
