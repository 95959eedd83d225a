#pragma once

#include <string>
#include <string_view>

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::nametransform {

// Creates name relative to dirfd exclusively and writes content; a file that cannot be
// written whole is removed again. Warnings start with logPrefix; an open failing with
// quietOpenErrno or a write failing with quietWriteErrno is not logged (0: log all).
Error writeNewFileAt(int dirfd, const std::string& name, int mode, ByteView content,
                     std::string_view logPrefix, int quietOpenErrno, int quietWriteErrno);

}  // namespace cryptfs::nametransform
