#pragma once

#include <sys/stat.h>
#include <sys/statfs.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace fuse {

// Times handed to Utimens and read from attributes: nanosecond resolution, Unix epoch.
using Time = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// A time of the protocol (seconds since the epoch, signed, and nanoseconds). Time reaches from
// the years 1677 to 2262: one beyond, which a program may set, becomes the nearest it holds.
[[nodiscard]] Time TimeFromParts(uint64_t seconds, uint32_t nanoseconds);

// File attributes in the kernel's 88-byte record layout (Linux, minor 9 and later; minor 8
// has the first 80 bytes).
struct Attr {
    uint64_t Ino = 0;
    uint64_t Size = 0;
    uint64_t Blocks = 0;
    uint64_t Atime = 0;
    uint64_t Mtime = 0;
    uint64_t Ctime = 0;
    uint32_t Atimensec = 0;
    uint32_t Mtimensec = 0;
    uint32_t Ctimensec = 0;
    uint32_t Mode = 0;  // file type and permission bits
    uint32_t Nlink = 0;
    uint32_t Uid = 0;
    uint32_t Gid = 0;
    uint32_t Rdev = 0;
    uint32_t Blksize = 0;  // 0: the kernel's default
    uint32_t Padding = 0;

    [[nodiscard]] bool IsDir() const { return (Mode & 0xF000) == 0x4000; }
    [[nodiscard]] Time ModTime() const;
    // Fills everything the stat record has; mode and link count are widened.
    void FromStat(const struct stat& st);
    // Trace text: {M0%o SZ=%d L=%d %d:%d %d %d:%d A %f M %f C %f}
    [[nodiscard]] std::string String() const;
};
static_assert(sizeof(Attr) == 88);

// File-system statistics, the kernel's 80-byte record.
struct StatfsOut {
    uint64_t Blocks = 0;
    uint64_t Bfree = 0;
    uint64_t Bavail = 0;
    uint64_t Files = 0;
    uint64_t Ffree = 0;
    uint32_t Bsize = 0;
    uint32_t NameLen = 0;
    uint32_t Frsize = 0;
    uint32_t Padding = 0;
    uint32_t Spare[6] = {};

    void FromStatfs(const struct statfs& st);
    [[nodiscard]] std::string String() const;
};
static_assert(sizeof(StatfsOut) == 80);

// A byte-range lock as the kernel describes it.
struct FileLock {
    uint64_t Start = 0;
    uint64_t End = 0;
    uint32_t Typ = 0;
    uint32_t Pid = 0;
};
static_assert(sizeof(FileLock) == 24);

// Reply to LOOKUP and the node-creating requests (128 bytes; 120 below minor 9).
struct EntryOut {
    uint64_t NodeId = 0;
    uint64_t Generation = 0;
    uint64_t EntryValid = 0;  // seconds
    uint64_t AttrValid = 0;   // seconds
    uint32_t EntryValidNsec = 0;
    uint32_t AttrValidNsec = 0;
    fuse::Attr Attr;

    [[nodiscard]] bool IsDir() const { return Attr.IsDir(); }
    [[nodiscard]] Time ModTime() const { return Attr.ModTime(); }
    [[nodiscard]] std::string String() const;
};
static_assert(sizeof(EntryOut) == 128);

// Reply to GETATTR and SETATTR (104 bytes; 96 below minor 9).
struct AttrOut {
    uint64_t AttrValid = 0;
    uint32_t AttrValidNsec = 0;
    uint32_t Dummy = 0;
    fuse::Attr Attr;

    [[nodiscard]] bool IsDir() const { return Attr.IsDir(); }
    [[nodiscard]] Time ModTime() const { return Attr.ModTime(); }
    [[nodiscard]] std::string String() const;
};
static_assert(sizeof(AttrOut) == 104);

// Reply to OPEN and OPENDIR.
struct OpenOut {
    uint64_t Fh = 0;
    uint32_t OpenFlags = 0;  // FOPEN_* reply bits
    uint32_t Padding = 0;

    [[nodiscard]] std::string String() const;
};
static_assert(sizeof(OpenOut) == 16);

// Open-reply flag bits.
inline constexpr uint32_t FOPEN_DIRECT_IO = 0x1;
inline constexpr uint32_t FOPEN_KEEP_CACHE = 0x2;
inline constexpr uint32_t FOPEN_NONSEEKABLE = 0x4;
inline constexpr uint32_t FOPEN_CACHE_DIR = 0x8;
inline constexpr uint32_t FOPEN_STREAM = 0x10;
inline constexpr uint32_t FOPEN_NOFLUSH = 0x20;  // close sends no FLUSH

// Reply to CREATE (144 bytes; 136 below minor 9).
struct CreateOut {
    fuse::EntryOut EntryOut;
    fuse::OpenOut OpenOut;

    [[nodiscard]] bool IsDir() const { return EntryOut.IsDir(); }
    [[nodiscard]] Time ModTime() const { return EntryOut.ModTime(); }
    [[nodiscard]] std::string String() const;
};
static_assert(sizeof(CreateOut) == 144);

}  // namespace fuse
