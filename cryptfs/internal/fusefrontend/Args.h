#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fuse/Types.h"

namespace cryptfs::fusefrontend {

// The front end's options. The mount always passes the defaults below except Cipherdir.
struct Args {
    // The locker's cipher directory as the application passed it.
    std::string Cipherdir;
    bool PlaintextNames = false;
    bool LongNames = true;
    // New entries belong to the user that runs the file system unless this is set.
    bool PreserveOwner = false;
    std::optional<fuse::Owner> ForceOwner;
    bool ConfigCustom = false;
    // Read by the encrypted file handle.
    bool NoPrealloc = false;
    bool SerializeReads = false;
    bool ForceDecode = false;
    std::vector<std::string> Exclude;
    std::vector<std::string> ExcludeWildcard;
    std::vector<std::string> ExcludeFrom;
    // How long the absence of a user attribute is remembered (the volume's attribute
    // timeout; 0 remembers nothing).
    std::chrono::nanoseconds AbsentXattrTimeout = std::chrono::seconds(1);
};

}  // namespace cryptfs::fusefrontend
