#pragma once

#include <string_view>

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::nametransform {

// The file in every cipher directory that holds the tweak of the names inside it.
inline constexpr std::string_view DirIVFilename = "_locker.diriv";
// A new directory is made with its IV under this prefix and a random number, then renamed into
// place. Never listed: nothing but the volume itself makes or reads such a name.
inline constexpr std::string_view DirStagingPrefix = "_locker.mkdir.";

// The 16-byte IV of the directory dirfd. ENOENT when the file is missing; a text error for an
// all-zero IV or a file of another length.
Result<Bytes> ReadDirIVAt(int dirfd);
// Creates a new IV file in dirfd (mode 0440, exclusive: EEXIST leaves an existing one alone).
// A file that could not be written whole is removed again.
Error WriteDirIVAt(int dirfd);

}  // namespace cryptfs::nametransform
