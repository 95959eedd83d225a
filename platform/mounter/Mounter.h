#pragma once

#include <string>
#include <vector>

namespace mounter {

// Whether FUSE can be used here: "fuse" in /proc/filesystems and /dev/fuse present.
// Empty when available, otherwise the reason.
std::string CheckFuseAvailable(const std::string& filesystemsPath = "/proc/filesystems",
                               const std::string& devicePath = "/dev/fuse");

// A mount option string split into what mount(2) needs.
struct MountRequest {
    unsigned long flags = 0;      // MS_* bits
    std::vector<std::string> data;  // options for the kernel's fuse file system
    std::string fsName;           // source shown by the system
    std::string subtype;          // file-system type becomes fuse.<subtype>
    std::vector<std::string> fusermountOptions;  // the same options for fusermount3
};

// Parses "-o" options; an option we cannot pass on safely gives an error text.
MountRequest ParseOptions(const std::string& options, std::string& error);

// Sends `fd` over the socket `sock` as one descriptor-passing message with one data byte.
bool SendFd(int sock, int fd, std::string& error);

// The program: `Mounter --load`, or `Mounter <mount point> -o <options>` with _FUSE_COMMFD.
int Run(int argc, char** argv);

}  // namespace mounter
