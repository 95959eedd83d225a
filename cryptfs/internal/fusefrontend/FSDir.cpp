// Directory operations of the front end: every cipher directory holds its IV file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "internal/cryptocore/Random.h"
#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/ListingPrefetch.h"
#include "internal/fusefrontend/ScopeExit.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace sc = syscallcompat;
namespace nt = nametransform;

namespace {

// macOS drops this file into folders, and here it sits in the cipher directory under its plain
// name, so it is matched undecrypted. Rmdir deletes it when it is all that blocks a removal, and
// OpenDir does not count it among the invalid entries.
constexpr const char* kDsStore = ".DS_Store";
// The locker's configuration file in the cipher root; never listed.
constexpr std::string_view kConfigFilename = "_locker.config";
const std::string kDirIV(nametransform::DirIVFilename);

// Expects the raw names from the cipher directory, before any decryption.
bool haveDsstore(const std::vector<fuse::DirEntry>& entries) {
    for (const auto& e : entries) {
        if (e.Name == kDsStore) {
            return true;
        }
    }
    return false;
}

// A directory being made, or one a killed server left half made.
bool isStaged(const fuse::DirEntry& e) {
    return e.Name.starts_with(nt::DirStagingPrefix);
}

}  // namespace

// Made whole or not at all: under a staging name with its IV, then renamed into place. A server
// killed between the directory and its IV would otherwise leave a directory that reads as an
// I/O error for good, and whatever was to be made inside it lost.
fuse::Status FS::mkdirWithIv(int dirfd, const std::string& cName, mode_t mode,
                             const fuse::Context* owner) {
    // The random suffix keeps concurrent mkdirs in one parent, and leftovers of earlier ones, from
    // colliding on the staging name.
    const std::string staging = fmt::format("{}{}", nt::DirStagingPrefix, cryptocore::RandUint64());
    // Rmdir takes the same lock exclusively while it moves an IV out of its directory, so the two
    // sequences never interleave.
    std::unique_lock lock(m_dirIVLock);
    if (int err = sc::MkdiratUser(dirfd, staging, mode, owner); err != 0) {
        return err;
    }
    // Stays at its default, which counts as success, unless one of the three steps below fails; a
    // failed step skips the later ones.
    fuse::Status result;
    auto dir = sc::Openat(dirfd, staging, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (!dir.ok()) {
        result = dir.err;
    } else if (auto err = nt::WriteDirIVAt(dir.value.get()); err.failed()) {
        // RENAME_NOREPLACE makes an existing target fail with EEXIST. A plain rename would
        // silently replace a target directory that happens to be empty on disk.
        result = ErrorStatus(err);
    } else if (int err = sc::Renameat2(dirfd, staging, dirfd, cName, RENAME_NOREPLACE); err != 0) {
        result = err;
    }
    if (!result.Ok()) {
        (void)removeStagedDir(dirfd, staging);
    }
    return result;
}

// Removes the IV first, because a directory can only be removed when empty. A failure there is
// ignored: the IV may never have been written, and the removal of the directory itself decides the
// result. A directory that is already gone counts as success, while other content makes it fail,
// and the error goes back to the caller.
int FS::removeStagedDir(int dirfd, const std::string& name) {
    auto dir = sc::Openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (dir.ok()) {
        (void)sc::Unlinkat(dir.value.get(), kDirIV, 0);
    }
    int err = sc::Unlinkat(dirfd, name, AT_REMOVEDIR);
    if (err != 0 && err != ENOENT) {
        tlog::warnLog.Printf("mkdir: cannot remove the staged directory {}: {}", tlog::Quote(name),
                             std::strerror(err));
        return err;
    }
    return 0;
}

fuse::Status FS::Mkdir(const std::string& path, uint32_t mode, const fuse::Context& ctx) {
    // Runs on every return path, and last of all, because it is declared before the other locals.
    ScopeExit clearCache([this] { m_dirCache.Clear(); });
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    // The IV file is created inside the new directory, which needs owner rwx.
    const mode_t wanted = mode & 07777;
    auto st = createUnderName(bd.dirfd.get(), bd.cName, path, [&] {
        // Owner rwx is forced on for now, whatever the caller asked for; the final mode is set
        // further down, once the IV is in place.
        return mkdirWithIv(bd.dirfd.get(), bd.cName, wanted | 0700, ownerContext(ctx)).code();
    });
    if (!st.Ok()) {
        return st;
    }
    auto dir = sc::Openat(bd.dirfd.get(), bd.cName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (!dir.ok()) {
        tlog::warnLog.Printf("Mkdir {}: Openat failed: {}", tlog::Quote(bd.cName),
                             std::strerror(dir.err));
        return dir.err;
    }
    struct stat s {};
    if (::fstat(dir.value.get(), &s) != 0) {
        int err = errno;
        tlog::warnLog.Printf("Mkdir {}: Fstat failed: {}", tlog::Quote(bd.cName),
                             std::strerror(err));
        return err;
    }
    // Keep an inherited set-group-ID bit; the process umask may have cut bits the caller
    // asked for, so the mode is corrected whenever it differs.
    const mode_t have = s.st_mode & 07777;
    // For example, wanted 0755 in a set-group-ID parent may give have 02755: final is 02755 and no
    // chmod is needed. With wanted 0555 the directory was made as 0755, so final is 0555 and the
    // extra owner-write bit is taken away here.
    const mode_t final = wanted | (have & 07000);
    if (have != final && ::fchmod(dir.value.get(), final) != 0) {
        int err = errno;
        tlog::warnLog.Printf("Mkdir {}: Fchmod {:#o} -> {:#o} failed: {}", tlog::Quote(bd.cName),
                             have, final, std::strerror(err));
        return err;
    }
    return fuse::OK;
}

// Removes a directory that is empty to the user but still holds its IV file on disk. Leftovers are
// cleared until one entry remains, the IV is moved to the parent, the directory is removed, and
// then the moved IV and any long-name file are deleted. Until the directory itself is gone, a
// failure tries to put the IV and the mode back.
fuse::Status FS::Rmdir(const std::string& path, const fuse::Context&) {
    ScopeExit clearCache([this] {
        m_dirCache.Clear();
        m_absentXattrs.Clear();
    });
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    const int parentfd = bd.dirfd.get();
    struct stat s {};
    if (int err = sc::Fstatat(parentfd, bd.cName, &s, AT_SYMLINK_NOFOLLOW); err != 0) {
        return err;
    }
    bool permChanged = false;
    // Listing the directory and moving its IV out need owner read, write and search. A mode of
    // 0500 becomes 0700 for the duration; the old bits stay in `s` for the rollback.
    if ((s.st_mode & 0700) != 0700) {
        tlog::debugLog.Printf("Rmdir: permWorkaround");
        if (int err = sc::FchmodatNofollow(parentfd, bd.cName, (s.st_mode & 07777) | 0700);
            err != 0) {
            tlog::debugLog.Printf("Rmdir: permWorkaround: chmod failed: {}", std::strerror(err));
            return err;
        }
        permChanged = true;
    }
    auto dir = sc::Openat(parentfd, bd.cName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (!dir.ok()) {
        tlog::debugLog.Printf("Rmdir: Open: {}", std::strerror(dir.err));
        return dir.err;
    }
    const int dirfd = dir.value.get();
    bool removed = false;
    // Declared after `dir`, so on an early return it runs while the descriptor is still open. It
    // works through the descriptor and does nothing once the directory has been removed.
    ScopeExit restorePerms([&] {
        if (permChanged && !removed && ::fchmod(dirfd, s.st_mode & 07777) != 0) {
            tlog::warnLog.Printf("Rmdir: permWorkaround: rollback failed: {}",
                                 std::strerror(errno));
        }
    });

    // Each pass lists afresh, since the previous one may have deleted something. An IV plus
    // .DS_Store gives two entries: the file is deleted, the next pass sees one entry and the loop
    // ends. With a user's file as well there are three, so .DS_Store is kept and the answer is
    // ENOTEMPTY.
    for (;;) {
        auto list = sc::Getdents(dirfd);
        if (!list.ok()) {
            tlog::warnLog.Printf("Rmdir: Readdirnames: {}", std::strerror(list.err));
            return list.err;
        }
        const auto& entries = list.value;
        // Without an IV there is nothing to move aside, so the directory is removed directly.
        // `removed` must be set before returning, or the rollback would still try to restore the
        // mode.
        if (entries.empty()) {
            tlog::warnLog.Printf("Rmdir: {}: {} is missing", tlog::Quote(bd.cName),
                                 nt::DirIVFilename);
            int err = sc::Unlinkat(parentfd, bd.cName, AT_REMOVEDIR);
            removed = err == 0;
            return err;
        }
        if (const auto staged = std::find_if(entries.begin(), entries.end(), isStaged);
            staged != entries.end()) {
            // What a killed mkdir left: not the user's, and it must not keep this one.
            if (int err = removeStagedDir(dirfd, staged->Name); err != 0) {
                return err;
            }
            continue;
        }
        if (entries.size() <= 2 && haveDsstore(entries)) {
            if (int err = sc::Unlinkat(dirfd, kDsStore, 0); err != 0) {
                tlog::warnLog.Printf("Rmdir: failed to delete blocking file {}: {}",
                                     tlog::Quote(kDsStore), std::strerror(err));
                return err;
            }
            tlog::warnLog.Printf("Rmdir: had to delete blocking file {}", tlog::Quote(kDsStore));
            continue;
        }
        // The single entry left is taken to be the IV. If it is something else, the rename below
        // fails and the directory stays.
        if (entries.size() > 1) {
            return ENOTEMPTY;
        }
        break;
    }

    // The IV is moved rather than deleted so that the same IV can be put back if the removal
    // fails, for instance because an entry appeared after the last listing. The random suffix
    // keeps removals under the same parent apart.
    const std::string tmpName =
        fmt::format("{}.rmdir.{}", nt::DirIVFilename, cryptocore::RandUint64());
    tlog::debugLog.Printf("Rmdir: Renaming {} to {}", nt::DirIVFilename, tmpName);
    // Held until the function returns, so it covers the time in which the directory exists without
    // its IV.
    std::unique_lock lock(m_dirIVLock);
    if (int err = sc::Renameat(dirfd, kDirIV, parentfd, tmpName); err != 0) {
        tlog::warnLog.Printf("Rmdir: Renaming {} to {} failed: {}", nt::DirIVFilename, tmpName,
                             std::strerror(err));
        return err;
    }
    if (int err = sc::Unlinkat(parentfd, bd.cName, AT_REMOVEDIR); err != 0) {
        if (int e2 = sc::Renameat(parentfd, tmpName, dirfd, kDirIV); e2 != 0) {
            tlog::warnLog.Printf("Rmdir: Rename rollback failed: {}", std::strerror(e2));
        }
        return err;
    }
    // Must precede the hand-over of the descriptor below: from then on `dirfd` is no longer this
    // function's to use, and the rollback checks this flag first.
    removed = true;
    // The folder's block and its IV's are freed after the answer, as a removed file's are.
    m_lateClose.Close(std::move(dir.value));
    // Taken while the name still exists; after the unlink there would be nothing left to open by
    // that name.
    sc::UniqueFd iv = LateClose::Hold(parentfd, tmpName);
    // The directory is already gone, so a failure here is logged and the call still succeeds.
    if (int err = sc::Unlinkat(parentfd, tmpName, 0); err != 0) {
        tlog::warnLog.Printf("Rmdir: Could not clean up {}: {}", tmpName, std::strerror(err));
    }
    m_lateClose.Close(std::move(iv));
    // Done last, because the name file is needed for as long as the directory entry could still
    // survive a failed removal.
    if (nt::IsLongContent(bd.cName)) {
        (void)nt::DeleteLongNameAt(parentfd, bd.cName);
    }
    return fuse::OK;
}

// Turns the cipher listing into plain names: internal files are dropped, long names are looked up
// in their side files, and the rest is decrypted with this directory's IV. `entries` is assigned
// only on success.
fuse::Status FS::OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                         const fuse::Context&) {
    tlog::debugLog.Printf("OpenDir({})", path);
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    auto dir = sc::Openat(bd.dirfd.get(), bd.cName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (!dir.ok()) {
        return dir.err;
    }
    auto list = sc::Getdents(dir.value.get());
    if (!list.ok()) {
        return list.err;
    }
    auto [iv, ivErr] = nt::ReadDirIVAt(dir.value.get());
    if (ivErr.failed()) {
        // Rmdir moves the IV out just before it removes the directory, so a listing that falls in
        // between is answered as if the directory were already gone. Other read failures become
        // EIO.
        if (ivErr.Errno() == ENOENT) {
            return ENOENT;
        }
        tlog::warnLog.Printf("OpenDir {}: could not read {}: {}", tlog::Quote(bd.cName),
                             nt::DirIVFilename, ivErr);
        return EIO;
    }
    // The listing's look-ups follow at once: their inodes are read side by side meanwhile.
    ListingPrefetch::Start(dir.value.get(), list.value);

    std::vector<fuse::DirEntry> plain;
    plain.reserve(list.value.size());
    size_t invalid = 0;
    for (auto& e : list.value) {
        // The empty path is the root; elsewhere this name gets no special treatment.
        if (path.empty() && e.Name == kConfigFilename) {
            continue;
        }
        if (e.Name == kDirIV || isStaged(e)) {
            continue;
        }
        std::string cName = e.Name;
        const auto type = nt::NameType(cName);
        // A side file is not an entry of its own; it is read below through the content entry it
        // belongs to.
        if (type == nt::LongNameFilename) {
            continue;
        }
        if (type == nt::LongNameContent) {
            auto [longName, err] = readLongName(dir.value.get(), cName);
            if (err.failed()) {
                tlog::warnLog.Printf("OpenDir {}: invalid entry {}: Could not read .name: {}",
                                     tlog::Quote(bd.cName), tlog::Quote(cName), err);
                reportMitigatedCorruption(cName);
                ++invalid;
                continue;
            }
            // From here on `cName` is the full encrypted name, while `e.Name` keeps the on-disk
            // one for the .DS_Store check.
            cName = longName;
        }
        auto [name, err] = m_nameTransform.DecryptName(cName, iv);
        if (err.failed()) {
            tlog::warnLog.Printf("OpenDir {}: invalid entry {}: {}", tlog::Quote(bd.cName),
                                 tlog::Quote(cName), err);
            reportMitigatedCorruption(cName);
            if (e.Name != kDsStore) {
                ++invalid;
            }
            continue;
        }
        // Only the name is replaced; the entry's other fields stay as the cipher directory gave
        // them.
        e.Name = std::move(name);
        plain.push_back(std::move(e));
    }
    // One bad entry must not hide the good ones: two invalid and one valid give a listing of one.
    // Only when nothing could be decrypted is it an error, so that a damaged directory does not
    // pass for an empty one. A directory with just its IV and .DS_Store has `invalid` at 0 and
    // lists as empty.
    if (invalid > 0 && plain.empty()) {
        tlog::warnLog.Printf("OpenDir {}: all {} entries were invalid, returning EIO",
                             tlog::Quote(bd.cName), invalid);
        return EIO;
    }
    entries = std::move(plain);
    return fuse::OK;
}

}  // namespace cryptfs::fusefrontend
