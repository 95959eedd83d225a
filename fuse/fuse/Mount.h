#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "fuse/Types.h"

namespace fuse {

// The mount helper program: `<bundlePath>/Mounter` when a bundle folder is given, otherwise
// the Mounter built with this library.
std::string MounterPath(const std::string& bundlePath);

// Option entries handed to the helper: Options, then allow_other, fsname=, subtype=.
std::vector<std::string> MountOptionList(const MountOptions& opts);

// Runs the helper with --load: FUSE must be available. Empty on success, else the reason.
std::string LoadFuse(const std::string& helper);

// Mounts through the helper and returns the FUSE device descriptor, or -1 with `error` set.
int Mount(const std::string& mountPoint, const MountOptions& opts, const std::string& bundlePath,
          std::string& error);

// Receives the device descriptor from the helper's socket; -1 with `error` set on failure.
int getConnection(int sock, std::string& error);

// umount2 without flags (fusermount3 -u without root).
std::error_code SoftUnmount(const std::string& mountPoint);
// umount2 with MNT_FORCE, then MNT_DETACH (fusermount3 -uz without root).
std::error_code DetachMount(const std::string& mountPoint);

}  // namespace fuse
