// Unlink, link, rename and symbolic links. A stored name depends only on the plain name and
// its directory's IV, so moving or linking is one call on the cipher entry; only the long-name
// side files need care.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/ScopeExit.h"
#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace sc = syscallcompat;
namespace nt = nametransform;

fuse::Status FS::Readlink(const std::string& path, std::string& target, const fuse::Context&) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    auto stored = sc::Readlinkat(bd.dirfd.get(), bd.cName);
    if (!stored.ok()) {
        return stored.err;
    }
    auto [plain, err] = decryptSymlinkTarget(stored.value);
    if (err.failed()) {
        tlog::warnLog.Printf("Readlink {}: decrypting target failed: {}", tlog::Quote(bd.cName),
                             err);
        return EIO;
    }
    target = std::move(plain);
    return fuse::OK;
}

fuse::Status FS::Symlink(const std::string& target, const std::string& linkPath,
                         const fuse::Context& ctx) {
    tlog::debugLog.Printf("Symlink(\"{}\", \"{}\")", target, linkPath);
    BackingDir bd;
    if (auto st = openBackingDir(linkPath, bd); !st.Ok()) {
        return st;
    }
    const std::string stored = encryptSymlinkTarget(target);
    return createUnderName(bd.dirfd.get(), bd.cName, linkPath, [&] {
        return sc::SymlinkatUser(stored, bd.dirfd.get(), bd.cName, ownerContext(ctx));
    });
}

fuse::Status FS::Unlink(const std::string& path, const fuse::Context&) {
    ScopeExit forget([this] { m_absentXattrs.Clear(); });
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    // Held across the unlink, so that the blocks are freed after the answer.
    sc::UniqueFd held = LateClose::Hold(bd.dirfd.get(), bd.cName);
    if (int err = sc::Unlinkat(bd.dirfd.get(), bd.cName, 0); err != 0) {
        return err;
    }
    m_lateClose.Close(std::move(held));
    // The entry is gone: answering an error now would make the caller believe it still exists.
    if (nt::IsLongContent(bd.cName)) {
        if (auto err = nt::DeleteLongNameAt(bd.dirfd.get(), bd.cName); err.failed()) {
            tlog::warnLog.Printf("Unlink: could not delete .name file: {}", err);
        }
    }
    return fuse::OK;
}

fuse::Status FS::Link(const std::string& oldPath, const std::string& newPath,
                      const fuse::Context&) {
    BackingDir from, to;
    if (auto st = openBackingDir(oldPath, from); !st.Ok()) {
        return st;
    }
    if (auto st = openBackingDir(newPath, to); !st.Ok()) {
        return st;
    }
    return createUnderName(to.dirfd.get(), to.cName, newPath, [&] {
        return sc::Linkat(from.dirfd.get(), from.cName, to.dirfd.get(), to.cName, 0);
    });
}

fuse::Status FS::Rename(const std::string& oldPath, const std::string& newPath, uint32_t flags,
                        const fuse::Context& ctx) {
    ScopeExit clearCache([this] {
        m_dirCache.Clear();
        m_absentXattrs.Clear();
    });
    if (flags != 0 && flags != RENAME_NOREPLACE && flags != RENAME_EXCHANGE) {
        return EINVAL;
    }
    BackingDir from, to;
    if (auto st = openBackingDir(oldPath, from); !st.Ok()) {
        return st;
    }
    if (auto st = openBackingDir(newPath, to); !st.Ok()) {
        return st;
    }
    if (flags == RENAME_EXCHANGE) {
        // A name file belongs to its stored name, not to the entry: both names stay in use, so
        // each keeps its name file and only the entries trade places.
        return sc::Renameat2(from.dirfd.get(), from.cName, to.dirfd.get(), to.cName,
                             RENAME_EXCHANGE);
    }
    const bool newIsLong = nt::IsLongContent(to.cName);
    bool wroteNameFile = false;
    // A name file that exists already belongs to an entry of the same plain name that this
    // rename replaces; it is kept.
    auto writeNameFile = [&]() -> fuse::Status {
        auto err = m_nameTransform.WriteLongNameAt(to.dirfd.get(), to.cName, newPath);
        if (err.failed() && err.Errno() != EEXIST) {
            return ErrorStatus(err);
        }
        wroteNameFile = wroteNameFile || err.ok();
        return fuse::OK;
    };
    if (newIsLong) {
        if (auto st = writeNameFile(); !st.Ok()) {
            return st;
        }
    }
    tlog::debugLog.Printf("Renameat {}/{} -> {}/{}\n", from.dirfd.get(), from.cName, to.dirfd.get(),
                          to.cName);
    int err = sc::Renameat2(from.dirfd.get(), from.cName, to.dirfd.get(), to.cName, flags);
    // Under RENAME_NOREPLACE an existing target is the answer, never something to remove.
    if (flags == 0 && (err == ENOTEMPTY || err == EEXIST)) {
        // The target is a directory, which on disk always holds its IV file.
        tlog::debugLog.Printf("Rename: Handling ENOTEMPTY");
        if (Rmdir(newPath, ctx).Ok()) {
            // Rmdir removed the target's name file too; the moved entry needs one.
            if (newIsLong) {
                if (auto st = writeNameFile(); !st.Ok()) {
                    return st;
                }
            }
            err = sc::Renameat(from.dirfd.get(), from.cName, to.dirfd.get(), to.cName);
        }
    }
    if (err != 0) {
        if (newIsLong && wroteNameFile) {
            (void)nt::DeleteLongNameAt(to.dirfd.get(), to.cName);
        }
        return err;
    }
    // renameat leaves both names when they were links of one file: then the old name file
    // still has an entry to name.
    struct stat st {};
    if (nt::IsLongContent(from.cName) &&
        sc::Fstatat(from.dirfd.get(), from.cName, &st, AT_SYMLINK_NOFOLLOW) == ENOENT) {
        (void)nt::DeleteLongNameAt(from.dirfd.get(), from.cName);
    }
    return fuse::OK;
}

}  // namespace cryptfs::fusefrontend
