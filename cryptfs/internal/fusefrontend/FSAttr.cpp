// Attribute, open and create operations of the front end.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal/contentenc/ContentEnc.h"
#include "internal/fusefrontend/FS.h"
#include "internal/fusefrontend/OpenFlags.h"
#include "internal/syscallcompat/SyscallCompat.h"
#include "internal/tlog/Log.h"

namespace cryptfs::fusefrontend {

namespace sc = syscallcompat;

namespace {

uint64_t softOpenFileLimit() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) {
        return 0;
    }
    return lim.rlim_cur;
}

}  // namespace

int mangleOpenFlags(uint32_t flags) {
    int f = static_cast<int>(flags);
    // The handle reads whole blocks before writing parts of them.
    if ((f & O_ACCMODE) == O_WRONLY) {
        f = (f & ~O_ACCMODE) | O_RDWR;
    }
    // Appending is done by the handle at plain offsets; creation only by Create. Unaligned
    // reads of cipher blocks fail with O_DIRECT, and a truncation must go through the handle,
    // which forgets the cached file ID under the content lock.
    f &= ~(O_APPEND | O_CREAT | O_DIRECT | O_TRUNC);
    return f | O_NOFOLLOW;
}

fuse::StatfsOut StatfsFromStatvfs(const struct statvfs& st) {
    fuse::StatfsOut out;
    out.Blocks = st.f_blocks;
    out.Bfree = st.f_bfree;
    out.Bavail = st.f_bavail;
    out.Files = st.f_files;
    out.Ffree = st.f_ffree;
    // The preferred I/O size is reported as both block and fragment size; the counts are in
    // fragments and are scaled to that unit.
    out.Bsize = static_cast<uint32_t>(st.f_bsize);
    out.Frsize = static_cast<uint32_t>(st.f_bsize);
    out.NameLen = 255;
    if (st.f_frsize != 0 && st.f_bsize > st.f_frsize) {
        const uint64_t ratio = st.f_bsize / st.f_frsize;
        out.Blocks /= ratio;
        out.Bfree /= ratio;
        out.Bavail /= ratio;
    }
    return out;
}

fuse::Attr FS::regularFileAttr(const struct stat& st) const {
    fuse::Attr a;
    a.FromStat(st);
    a.Size = m_contentEnc.CipherSizeToPlainSize(static_cast<uint64_t>(st.st_size));
    if (m_args.ForceOwner) {
        a.Uid = m_args.ForceOwner->Uid;
        a.Gid = m_args.ForceOwner->Gid;
    }
    return a;
}

fuse::Status FS::GetAttr(const std::string& path, fuse::Attr& out, const fuse::Context&) {
    tlog::debugLog.Printf("FS.GetAttr({})", tlog::Quote(path));
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    struct stat st {};
    if (int err = sc::Fstatat(bd.dirfd.get(), bd.cName, &st, AT_SYMLINK_NOFOLLOW); err != 0) {
        return err;
    }
    if (S_ISREG(st.st_mode)) {
        out = regularFileAttr(st);
        return fuse::OK;
    }
    fuse::Attr a;
    a.FromStat(st);
    if (S_ISLNK(st.st_mode)) {
        a.Size = 0;
        auto stored = sc::Readlinkat(bd.dirfd.get(), bd.cName);
        if (stored.ok()) {
            auto [target, err] = decryptSymlinkTarget(stored.value);
            if (err.ok()) {
                a.Size = target.size();
            }
        }
    }
    if (m_args.ForceOwner) {
        a.Uid = m_args.ForceOwner->Uid;
        a.Gid = m_args.ForceOwner->Gid;
    }
    out = a;
    return fuse::OK;
}

// The status of a freshly opened descriptor, read once for the handle (and the create reply).
static int statOpened(const sc::UniqueFd& fd, struct stat& st) {
    return ::fstat(fd.get(), &st) != 0 ? errno : 0;
}

fuse::Status FS::wrapOpened(sc::UniqueFd fd, const struct stat& st, uint32_t flags,
                            std::shared_ptr<nodefs::File>& file, bool created) {
    std::shared_ptr<nodefs::File> f;
    if (auto s = m_newFile(std::move(fd), st, *this, f); !s.Ok()) {
        return s;
    }
    // O_TRUNC is kept off the cipher file: the handle truncates under its content lock.
    if ((flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY) {
        if (auto st = f->Truncate(0); !st.Ok()) {
            f->Release();
            return st;
        }
    }
    // Writes reach the cipher file before they return, so a close has nothing to hand on:
    // the kernel is told to skip the FLUSH round trip.
    auto wf = std::make_shared<nodefs::WithFlags>(std::move(f), "", fuse::FOPEN_NOFLUSH, flags);
    if (created) {
        wf->CreatedAttr = regularFileAttr(st);
    }
    file = std::move(wf);
    return fuse::OK;
}

fuse::Status FS::Open(const std::string& path, uint32_t flags, std::shared_ptr<nodefs::File>& file,
                      const fuse::Context&) {
    std::shared_lock hold(m_openWriteOnlyLock);
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    const int newFlags = mangleOpenFlags(flags);
    auto fd = sc::OpenatRegular(bd.dirfd.get(), bd.cName, newFlags);
    if (fd.ok()) {
        struct stat st {};
        if (int err = statOpened(fd.value, st); err != 0) {
            return err;
        }
        return wrapOpened(std::move(fd.value), st, flags, file);
    }
    if (fd.err == EMFILE) {
        tlog::warnLog.Printf("Open {}: too many open files. Current \"ulimit -n\": {}",
                             tlog::Quote(bd.cName), softOpenFileLimit());
        return EMFILE;
    }
    if (fd.err == EACCES && (static_cast<int>(flags) & O_ACCMODE) == O_WRONLY) {
        return openWriteOnlyFile(bd.dirfd.get(), bd.cName, newFlags, flags, hold, file);
    }
    return fd.err;
}

// A file its owner may write but not read: the handle needs read access for partial blocks,
// so the owner-read bit is added while the file is opened, under the exclusive lock so that
// no other open sees the relaxed mode.
fuse::Status FS::openWriteOnlyFile(int dirfd, const std::string& cName, int newFlags,
                                   uint32_t origFlags, std::shared_lock<std::shared_mutex>& hold,
                                   std::shared_ptr<nodefs::File>& file) {
    auto woFd = sc::OpenatRegular(dirfd, cName, O_WRONLY);
    if (!woFd.ok()) {
        return woFd.err;
    }
    struct stat st {};
    if (int err = statOpened(woFd.value, st); err != 0) {
        return err;
    }
    const mode_t perms = st.st_mode & 07777;
    if ((perms & 0400) != 0) {
        tlog::warnLog.Printf("openWriteOnlyFile: unexpected permissions {:#o}, returning EPERM",
                             st.st_mode);
        return EPERM;
    }
    hold.unlock();
    fuse::Status result;
    {
        std::unique_lock exclusive(m_openWriteOnlyLock);
        if (::fchmod(woFd.value.get(), perms | 0400) != 0) {
            int err = errno;
            tlog::warnLog.Printf("openWriteOnlyFile: changing permissions failed: {}",
                                 std::strerror(err));
            result = err;
        } else {
            auto rwFd = sc::OpenatRegular(dirfd, cName, newFlags);
            if (::fchmod(woFd.value.get(), perms) != 0) {
                tlog::warnLog.Printf("openWriteOnlyFile: reverting permissions failed: {}",
                                     std::strerror(errno));
            }
            result = rwFd.ok() ? fuse::Status(fuse::OK) : fuse::Status(rwFd.err);
            if (rwFd.ok()) {
                exclusive.unlock();
                // Same inode as the write-only descriptor, whose mode is back as it was.
                result = wrapOpened(std::move(rwFd.value), st, origFlags, file);
            }
        }
    }
    hold.lock();
    return result;
}

// The process umask may have removed bits the caller asked for; the kernel has already
// applied the caller's own umask, so the requested mode is the one to keep. `st` follows.
static int fixCreatedMode(int fd, mode_t mode, struct stat& st) {
    if ((st.st_mode & 07777) == (mode & 07777)) {
        return 0;
    }
    if (::fchmod(fd, mode & 07777) != 0) {
        return errno;
    }
    st.st_mode = (st.st_mode & ~07777) | (mode & 07777);
    return 0;
}

fuse::Status FS::Create(const std::string& path, uint32_t flags, uint32_t mode,
                        std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    const int newFlags = mangleOpenFlags(flags) | O_CREAT | O_EXCL;
    sc::UniqueFd fd;
    auto st = createUnderName(bd.dirfd.get(), bd.cName, path, [&] {
        auto r = sc::OpenatUser(bd.dirfd.get(), bd.cName, newFlags, mode, ownerContext(ctx));
        fd = std::move(r.value);
        return r.err;
    });
    if (!st.Ok()) {
        if (st.code() == EMFILE) {
            tlog::warnLog.Printf("Create {}: too many open files. Current \"ulimit -n\": {}",
                                 tlog::Quote(bd.cName), softOpenFileLimit());
        }
        return st;
    }
    struct stat created {};
    if (int err = statOpened(fd, created); err != 0) {
        return err;
    }
    if (int err = fixCreatedMode(fd.get(), mode, created); err != 0) {
        tlog::warnLog.Printf("Create {}: setting mode {:#o} failed: {}", tlog::Quote(bd.cName),
                             mode, std::strerror(err));
    }
    return wrapOpened(std::move(fd), created, flags & ~O_TRUNC, file, true);
}

fuse::Status FS::Chmod(const std::string& path, uint32_t mode, const fuse::Context&) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    return sc::FchmodatNofollow(bd.dirfd.get(), bd.cName, mode);
}

fuse::Status FS::Chown(const std::string& path, uint32_t uid, uint32_t gid, const fuse::Context&) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    return sc::Fchownat(bd.dirfd.get(), bd.cName, uid, gid, AT_SYMLINK_NOFOLLOW);
}

fuse::Status FS::Mknod(const std::string& path, uint32_t mode, uint32_t dev,
                       const fuse::Context& ctx) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    auto st = createUnderName(bd.dirfd.get(), bd.cName, path, [&] {
        return sc::MknodatUser(bd.dirfd.get(), bd.cName, mode, dev, ownerContext(ctx));
    });
    if (!st.Ok()) {
        return st;
    }
    struct stat s {};
    if (sc::Fstatat(bd.dirfd.get(), bd.cName, &s, AT_SYMLINK_NOFOLLOW) == 0 &&
        (s.st_mode & 07777) != (mode & 07777)) {
        (void)sc::FchmodatNofollow(bd.dirfd.get(), bd.cName, mode & 07777);
    }
    return fuse::OK;
}

fuse::Status FS::Truncate(const std::string& path, uint64_t size, const fuse::Context& ctx) {
    std::shared_ptr<nodefs::File> file;
    if (auto st = Open(path, O_RDWR, file, ctx); !st.Ok()) {
        return st;
    }
    auto st = file->Truncate(size);
    file->Release();
    return st;
}

fuse::Status FS::Utimens(const std::string& path, const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime, const fuse::Context&) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    return sc::UtimesNanoAtNofollow(bd.dirfd.get(), bd.cName, atime, mtime);
}

fuse::Status FS::Access(const std::string& path, uint32_t mode, const fuse::Context&) {
    BackingDir bd;
    if (auto st = openBackingDir(path, bd); !st.Ok()) {
        return st;
    }
    return sc::Faccessat(bd.dirfd.get(), bd.cName, static_cast<int>(mode));
}

std::optional<fuse::StatfsOut> FS::StatFs(const std::string&) {
    // The free space counts every removal answered before.
    m_lateClose.Drain();
    // Every path on the volume is on the cipher folder's file system: one call, no descriptor.
    struct statvfs st {};
    if (::statvfs(m_args.Cipherdir.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return StatfsFromStatvfs(st);
}

}  // namespace cryptfs::fusefrontend
