/*
 * Fills the FUSE reply records from stat and statfs results, converts protocol times to Time and
 * renders the records as trace text. Seconds are signed values stored in unsigned fields: FromStat
 * casts them in, and both TimeFromParts and the local seconds helper cast them back. The records
 * that embed an Attr reuse its text and its time conversion.
 */
#include "fuse/Attr.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "fuse/Flags.h"

namespace fuse {
namespace {

double seconds(uint64_t s, uint32_t ns) {
    // The signed cast keeps times before 1970 negative: a stored 2^64 - 1 prints as -1.
    return static_cast<double>(static_cast<int64_t>(s)) + static_cast<double>(ns) * 1e-9;
}

}  // namespace

Time TimeFromParts(uint64_t seconds, uint32_t nanoseconds) {
    // Room for the nanoseconds, which may carry up to four seconds.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000 - 5;
    // Clamping comes before the conversion to nanoseconds, where a larger value would overflow.
    const int64_t s = std::clamp(static_cast<int64_t>(seconds), -kLimit, kLimit);
    return Time(std::chrono::seconds(s) + std::chrono::nanoseconds(nanoseconds));
}

Time Attr::ModTime() const {
    return TimeFromParts(Mtime, Mtimensec);
}

// Blksize and Padding are not touched, so they keep whatever they held before.
void Attr::FromStat(const struct stat& st) {
    Ino = st.st_ino;
    Size = static_cast<uint64_t>(st.st_size);
    Blocks = static_cast<uint64_t>(st.st_blocks);
    Atime = static_cast<uint64_t>(st.st_atim.tv_sec);
    Atimensec = static_cast<uint32_t>(st.st_atim.tv_nsec);
    Mtime = static_cast<uint64_t>(st.st_mtim.tv_sec);
    Mtimensec = static_cast<uint32_t>(st.st_mtim.tv_nsec);
    Ctime = static_cast<uint64_t>(st.st_ctim.tv_sec);
    Ctimensec = static_cast<uint32_t>(st.st_ctim.tv_nsec);
    Mode = st.st_mode;
    Nlink = static_cast<uint32_t>(st.st_nlink);
    Uid = st.st_uid;
    Gid = st.st_gid;
    Rdev = static_cast<uint32_t>(st.st_rdev);
}

std::string Attr::String() const {
    // Doubled braces print as single ones. The mode is octal after a literal 0: a regular file
    // with permissions 0644 shows as M0100644.
    return fmt::format("{{M0{:o} SZ={} L={} {}:{} {} {}:{} A {:.6f} M {:.6f} C {:.6f}}}", Mode,
                       Size, Nlink, Uid, Gid, Blocks, Rdev, Ino, seconds(Atime, Atimensec),
                       seconds(Mtime, Mtimensec), seconds(Ctime, Ctimensec));
}

// Padding and Spare keep their values; the last three fields are narrowed to the record's 32 bits.
void StatfsOut::FromStatfs(const struct statfs& st) {
    Blocks = st.f_blocks;
    Bfree = st.f_bfree;
    Bavail = st.f_bavail;
    Files = st.f_files;
    Ffree = st.f_ffree;
    Bsize = static_cast<uint32_t>(st.f_bsize);
    NameLen = static_cast<uint32_t>(st.f_namelen);
    Frsize = static_cast<uint32_t>(st.f_frsize);
}

std::string StatfsOut::String() const {
    // Free counts come before totals, for blocks as well as files.
    return fmt::format("{{blocks ({},{})/{} files {}/{} bs{} nl{} frs{}}}", Bfree, Bavail, Blocks,
                       Ffree, Files, Bsize, NameLen, Frsize);
}

std::string EntryOut::String() const {
    return fmt::format("{{i{} g{} tE={}s tA={}s {}}}", NodeId, Generation,
                       seconds(EntryValid, EntryValidNsec), seconds(AttrValid, AttrValidNsec),
                       Attr.String());
}

std::string AttrOut::String() const {
    return fmt::format("{{tA={}s {}}}", seconds(AttrValid, AttrValidNsec), Attr.String());
}

std::string OpenOut::String() const {
    return fmt::format("{{Fh {} {}}}", Fh, FlagString(OpenReplyFlagNames(), OpenFlags));
}

std::string CreateOut::String() const {
    // The open flags appear as a plain decimal number here, whereas OpenOut::String spells out
    // their names.
    return fmt::format("{{i{} g{} {} {{{} {} {}}}}}", EntryOut.NodeId, EntryOut.Generation,
                       EntryOut.Attr.String(), OpenOut.Fh, OpenOut.OpenFlags, OpenOut.Padding);
}

}  // namespace fuse
