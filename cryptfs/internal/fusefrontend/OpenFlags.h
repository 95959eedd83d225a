#pragma once

#include <sys/statvfs.h>

#include <cstdint>

#include "fuse/Attr.h"

namespace cryptfs::fusefrontend {

// The open flags for the cipher file of a plain open: write-only becomes read-write;
// O_APPEND, O_CREAT, O_DIRECT and O_TRUNC are removed; O_NOFOLLOW is added.
int mangleOpenFlags(uint32_t flags);

// The volume statistics reported for the cipher directory's file system: block counts in
// units of the preferred I/O size, name length 255.
fuse::StatfsOut StatfsFromStatvfs(const struct statvfs& st);

}  // namespace cryptfs::fusefrontend
