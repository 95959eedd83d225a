#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mountwatch {

// The file-system type under which a locker's mount is listed.
inline constexpr char kLockerFileSystemType[] = "fuse.lockerfs";

// One line of a mountinfo table. Texts are unescaped: the kernel's "\ooo" octal escapes become
// their bytes, every other byte (UTF-8 or not) is kept as it stands.
struct MountEntry {
    int mountId = 0;
    std::string mountPoint;
    std::string fileSystemType;
    std::string superOptions;
    // "major:minor" of the mounted file system.
    std::string device;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The reader of the kernel's mountinfo format (proc(5)): "id parent major:minor root point
// options [optional...] - type source superoptions". Plain functions, safe from any thread.
class MountInfo {
public:
    // Every line that parses, in table order; a line that does not parse is skipped and the
    // rest is still read. Never throws but std::bad_alloc.
    static std::vector<MountEntry> parse(std::string_view table);

    // The table of this process, "/proc/self/mountinfo"; empty when it cannot be read.
    static std::vector<MountEntry> readOwn();

    // Undoes the "\ooo" escapes; a backslash not followed by three octal digits stays.
    static std::string unescape(std::string_view field);
};

// The mount points of this process's table whose type is kLockerFileSystemType, in table order;
// empty when the table cannot be read. The mount points themselves are never opened.
std::vector<std::string> lockerMountPoints();

}  // namespace mountwatch
