#pragma once

// Whether a locker volume (type "fuse.lockerfs") is mounted at an absolute path, from this
// process's mount table. For the command-line tool, its tests and benchmarks.

#include <fstream>
#include <sstream>
#include <string>

namespace lockerfs_tools {

inline bool isLockerMounted(const std::string& path)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, mnt;
        fields >> id >> parent >> dev >> root >> mnt;
        if (mnt == path && line.find(" - fuse.lockerfs ") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace lockerfs_tools
