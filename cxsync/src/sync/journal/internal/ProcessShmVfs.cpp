/*
 * Wraps SQLite's "unix" VFS so that the index of the write-ahead log lives in this process's
 * memory instead of a shared-memory file. Opening a main database file finds or makes one
 * SharedIndex for it and takes an flock, which makes an open through this VFS in another process
 * fail as busy. The process's connections then share the index's regions and lock slots through
 * shmMap and shmLock, under the index's mutex. Closing gives up the slots, closes the real file
 * and only then drops the index. The remaining calls go on to the "unix" VFS.
 */
#include "sync/journal/internal/ProcessShmVfs.h"

#include <SQLiteCpp/Exception.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace cxsync::journal::internal {
namespace {

constexpr const char* kVfsName = "cxsync-process-shm";

// Device and inode rather than the path, so that two names of one file lead to the same index.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.device) * 1000003u ^
                                          static_cast<std::uint64_t>(id.inode));
    }
};

using LockMask = std::uint32_t;
// Each lock slot is one bit of a LockMask, so the slots must fit into its 32 bits.
static_assert(SQLITE_SHM_NLOCK <= 32);

// The index of one database file, shared by this process's connections to it.
struct SharedIndex {
    FileIdentity identity;
    // The process that took the flock. A forked child inherits the entry in its memory and
    // recognises by this pid that it is not its own.
    pid_t owner = 0;
    // Holds the flock that keeps other processes out. Closed only once no connection of this
    // process has the file open: closing any descriptor of a file drops the process's POSIX
    // locks on it, which SQLite's own descriptors rely on.
    int lockFd = -1;
    int openFiles = 0;  // guarded by the registry's mutex

    std::mutex mutex;  // guards everything below
    // Each region is its own allocation: growing the vector moves only the pointers, so addresses
    // already handed to SQLite stay valid until the last mapper leaves.
    std::vector<std::unique_ptr<std::byte[]>> regions;
    int regionSize = 0;
    // Connections that have mapped the index, counted apart from openFiles because an open
    // connection need not have mapped it.
    int mappers = 0;
    // Per slot, the number of connections holding it shared. A connection counts once, however
    // often it asks.
    std::array<int, SQLITE_SHM_NLOCK> sharedHolders{};
    std::array<bool, SQLITE_SHM_NLOCK> exclusiveHeld{};
};

// The mutex guards the map and every openFiles count. The pointers are plain because the count
// decides their lifetime: releaseIndex deletes an index at zero. No function here holds this mutex
// and an index's mutex together, so the two cannot deadlock.
struct Registry {
    std::mutex mutex;
    std::unordered_map<FileIdentity, SharedIndex*, FileIdentityHash> indexes;
};

Registry& registry() {
    // Never destroyed: a connection may still close during exit.
    static auto* instance = new Registry;
    return *instance;
}

// Our file object; the "unix" VFS's own file follows it in the same allocation.
struct ShmFile {
    // Must stay the first member: SQLite knows the object as a sqlite3_file, and self casts that
    // pointer back.
    sqlite3_file base;
    sqlite3_file* real;
    SharedIndex* shared;  // main database files only
    bool mapped;
    // The slots this connection itself holds. A slot is in at most one of the two masks, and
    // releaseLocks uses them to give back exactly this connection's share of the index's counts.
    LockMask sharedMask;
    LockMask exclusiveMask;
};

// The size of ShmFile rounded up to the strictest alignment, so that the real file object behind
// it is properly aligned. With 8-byte pointers and an alignment of 16, the 40 bytes of ShmFile
// become an offset of 48.
constexpr int kRealOffset = static_cast<int>((sizeof(ShmFile) + alignof(std::max_align_t) - 1) /
                                             alignof(std::max_align_t) * alignof(std::max_align_t));

ShmFile* self(sqlite3_file* file) {
    return reinterpret_cast<ShmFile*>(file);
}
sqlite3_file* real(sqlite3_file* file) {
    return self(file)->real;
}
sqlite3_vfs* unixVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// Closing may overwrite errno, which should still describe the call that failed.
void closeKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// Finds this process's index of the file at `path` or makes one, taking the flock.
int acquireIndex(const char* path, SharedIndex** out) {
    auto& reg = registry();
    // Held through the flock as well: a second thread opening the same file must find the finished
    // entry, since an flock through a second descriptor would conflict even within one process.
    std::lock_guard lock(reg.mutex);
    struct stat byName {};
    // The lookup goes by name, without opening the file. With an entry already present, opening
    // and closing a descriptor here would drop the POSIX locks of the process's other connections.
    if (::stat(path, &byName) != 0) {
        return SQLITE_CANTOPEN;
    }
    const FileIdentity identity{byName.st_dev, byName.st_ino};
    const pid_t pid = ::getpid();
    if (auto it = reg.indexes.find(identity); it != reg.indexes.end() && it->second->owner == pid) {
        ++it->second->openFiles;
        *out = it->second;
        return SQLITE_OK;
    }
    // An entry of another pid was inherited through fork: its lock belongs to the parent.

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return SQLITE_CANTOPEN;
    }
    struct stat byFd {};
    // The flock must sit on the very file whose identity becomes the key, so the descriptor is
    // checked against the earlier stat.
    if (::fstat(fd, &byFd) != 0 || FileIdentity{byFd.st_dev, byFd.st_ino} != identity) {
        // Replaced while it was being opened.
        closeKeepingErrno(fd);
        return SQLITE_CANTOPEN;
    }
    int result;
    do {
        // Does not wait for the holder: a held lock is reported at once, and only an interruption
        // by a signal is tried again.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read before the descriptor is closed. A held lock becomes SQLITE_BUSY, which
        // openPrepared turns into its message about another process; other failures become
        // SQLITE_IOERR_LOCK, which isDamage does not count as damage.
        const bool busy = errno == EWOULDBLOCK;
        closeKeepingErrno(fd);
        return busy ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
    }

    auto index = std::make_unique<SharedIndex>();
    index->identity = identity;
    index->owner = pid;
    index->lockFd = fd;
    index->openFiles = 1;
    try {
        // In a forked child this replaces the entry inherited from the parent.
        reg.indexes[identity] = index.get();
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return SQLITE_NOMEM;
    }
    *out = index.release();
    return SQLITE_OK;
}

void releaseIndex(SharedIndex* index) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Earlier closes only lower the count; the last one removes the entry and closes the
    // descriptor that holds the flock.
    if (--index->openFiles > 0) {
        return;
    }
    // The entry is erased only if it still points to this index, because acquireIndex may have put
    // another under the same identity after a fork.
    if (auto it = reg.indexes.find(index->identity);
        it != reg.indexes.end() && it->second == index) {
        reg.indexes.erase(it);
    }
    ::close(index->lockFd);
    delete index;
}

// Drops every slot the connection holds; the index's mutex is held.
void releaseLocks(ShmFile* file, SharedIndex& index) {
    for (int slot = 0; slot < SQLITE_SHM_NLOCK; ++slot) {
        const LockMask bit = LockMask{1} << slot;
        if (file->sharedMask & bit) {
            --index.sharedHolders[slot];
        }
        if (file->exclusiveMask & bit) {
            index.exclusiveHeld[slot] = false;
        }
    }
    file->sharedMask = 0;
    file->exclusiveMask = 0;
}

// Runs when SQLite unmaps and again from fileClose. The second run finds empty masks and mapped
// already false, so nothing is counted down twice. The delete flag has no use because there is no
// index file.
int shmUnmap(sqlite3_file* file, int /*deleteFlag*/) {
    auto* f = self(file);
    // Files other than main databases have no index.
    if (!f->shared) {
        return SQLITE_OK;
    }
    auto& index = *f->shared;
    std::lock_guard lock(index.mutex);
    releaseLocks(f, index);
    if (f->mapped) {
        f->mapped = false;
        // Nothing persists between the last connection and the next one: it rebuilds the index
        // from the log, which is what makes a crash harmless.
        if (--index.mappers == 0) {
            index.regions.clear();
            index.regionSize = 0;
        }
    }
    return SQLITE_OK;
}

// Hands out the address of one region, creating it and any missing ones before it when extend is
// set. With one region present, a request for region 2 adds regions 1 and 2.
int shmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** out) {
    auto* f = self(file);
    *out = nullptr;
    if (!f->shared || region < 0 || regionSize <= 0) {
        return SQLITE_IOERR_SHMMAP;
    }
    auto& index = *f->shared;
    std::lock_guard lock(index.mutex);
    // The first mapping fixes the region size for all connections until the last one unmaps.
    if (index.regionSize == 0) {
        index.regionSize = regionSize;
    } else if (index.regionSize != regionSize) {
        return SQLITE_IOERR_SHMSIZE;
    }
    // Counted once per connection, and before any allocation, so that shmUnmap balances the count
    // even when the memory runs out below.
    if (!f->mapped) {
        f->mapped = true;
        ++index.mappers;
    }
    const auto wanted = static_cast<std::size_t>(region);
    if (wanted >= index.regions.size()) {
        // A null address with SQLITE_OK tells SQLite that the region does not exist yet; it is not
        // an error.
        if (!extend) {
            return SQLITE_OK;
        }
        try {
            while (index.regions.size() <= wanted) {
                // Value-initialised: a new region reads as zeros.
                index.regions.push_back(
                    std::make_unique<std::byte[]>(static_cast<std::size_t>(regionSize)));
            }
        } catch (const std::bad_alloc&) {
            return SQLITE_NOMEM;
        }
    }
    *out = index.regions[wanted].get();
    return SQLITE_OK;
}

// Takes or gives back a run of slots without waiting. A shared hold excludes other connections'
// exclusive holds, and an exclusive hold excludes every hold of another connection.
int shmLock(sqlite3_file* file, int offset, int count, int flags) {
    auto* f = self(file);
    if (!f->shared || offset < 0 || count < 1 || offset + count > SQLITE_SHM_NLOCK) {
        return SQLITE_IOERR_SHMLOCK;
    }
    const bool unlock = (flags & SQLITE_SHM_UNLOCK) != 0;
    const bool exclusive = (flags & SQLITE_SHM_EXCLUSIVE) != 0;
    // Exactly one of lock and unlock, and exactly one of shared and exclusive, must be set. Each
    // comparison is true when both flags of its pair are present or both are missing.
    if (unlock == ((flags & SQLITE_SHM_LOCK) != 0) ||
        exclusive == ((flags & SQLITE_SHM_SHARED) != 0)) {
        return SQLITE_IOERR_SHMLOCK;
    }
    // One bit for each slot of the run: offset 3 and count 5 give 31 shifted left by 3, or 0xF8.
    const LockMask mask = ((LockMask{1} << count) - 1) << offset;
    auto& index = *f->shared;
    std::lock_guard lock(index.mutex);

    auto eachSlot = [&](auto&& body) {
        for (int slot = offset; slot < offset + count; ++slot) {
            body(slot, LockMask{1} << slot);
        }
    };

    if (unlock) {
        // Only slots that this connection holds in the named mode are given back, so an unlock
        // without a matching lock leaves the counts of others alone.
        eachSlot([&](int slot, LockMask bit) {
            if (!exclusive && (f->sharedMask & bit)) {
                --index.sharedHolders[slot];
            }
            if (exclusive && (f->exclusiveMask & bit)) {
                index.exclusiveHeld[slot] = false;
            }
        });
        (exclusive ? f->exclusiveMask : f->sharedMask) &= ~mask;
        return SQLITE_OK;
    }

    // All slots are checked before any is taken, so a refused request changes nothing.
    bool conflict = false;
    eachSlot([&](int slot, LockMask bit) {
        const bool mine = (f->exclusiveMask & bit) != 0;
        if (index.exclusiveHeld[slot] && !mine) {
            conflict = true;
        }
        // The connection's own shared hold does not stand in its way: with one holder that is
        // itself, it may go exclusive; with two, one is another connection and the request is
        // busy.
        const int othersShared = index.sharedHolders[slot] - ((f->sharedMask & bit) ? 1 : 0);
        if (exclusive && othersShared > 0) {
            conflict = true;
        }
    });
    if (conflict) {
        return SQLITE_BUSY;
    }

    eachSlot([&](int slot, LockMask bit) {
        if (exclusive) {
            // Going from shared to exclusive gives up the shared count, which keeps the slot in
            // one mask only.
            if (f->sharedMask & bit) {
                --index.sharedHolders[slot];
            }
            index.exclusiveHeld[slot] = true;
        } else if (!(f->sharedMask & bit) && !(f->exclusiveMask & bit)) {
            ++index.sharedHolders[slot];
        }
    });
    if (exclusive) {
        f->sharedMask &= ~mask;
        f->exclusiveMask |= mask;
    } else {
        // A slot held exclusively already covers the shared use.
        f->sharedMask |= mask & ~f->exclusiveMask;
    }
    return SQLITE_OK;
}

// The connections exchange the index through ordinary memory, so a full fence is enough to order
// their accesses.
void shmBarrier(sqlite3_file* /*file*/) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int fileClose(sqlite3_file* file) {
    auto* f = self(file);
    // Comes first because it needs the index, which releaseIndex may delete.
    shmUnmap(file, 0);
    // The result is kept for SQLite, but the index is released even when this close reports an
    // error.
    const int result = f->real->pMethods->xClose(f->real);
    // After SQLite's own descriptor is closed, so that its locks are released by its own close.
    if (f->shared) {
        releaseIndex(f->shared);
        f->shared = nullptr;
    }
    f->base.pMethods = nullptr;
    return result;
}

// This and the following file methods pass the real file on, since the "unix" VFS expects its own
// object and not the wrapper.
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return real(file)->pMethods->xTruncate(real(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
    return real(file)->pMethods->xSync(real(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
}
int fileLock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xLock(real(file), level);
}
int fileUnlock(sqlite3_file* file, int level) {
    return real(file)->pMethods->xUnlock(real(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* out) {
    return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int fileControl(sqlite3_file* file, int op, void* arg) {
    return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int fileSectorSize(sqlite3_file* file) {
    return real(file)->pMethods->xSectorSize(real(file));
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Version 2: the shared-memory methods, but no xFetch, so SQLite never maps a database file.
const sqlite3_io_methods kIoMethods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    nullptr,
    nullptr,
};

// SQLite supplies one block of szOsFile bytes, which holds the wrapper and, from kRealOffset on,
// the real file. Every field is set before anything can fail.
int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = self(file);
    // Stays null until the open has succeeded: SQLite calls xClose after a failed open only when
    // methods are set, and the failure paths below clean up themselves.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<std::byte*>(file) + kRealOffset);
    f->real->pMethods = nullptr;
    f->shared = nullptr;
    f->mapped = false;
    f->sharedMask = 0;
    f->exclusiveMask = 0;

    const int opened = unixVfs(vfs)->xOpen(unixVfs(vfs), name, f->real, flags, outFlags);
    if (opened != SQLITE_OK) {
        // A failed open may still have set the methods, and then the real file has to be closed.
        if (f->real->pMethods) {
            f->real->pMethods->xClose(f->real);
        }
        return opened;
    }
    // Logs and temporary files get no index; a file without a name cannot be looked up.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        // Follows the real open, which may just have created the file that acquireIndex looks up
        // by name.
        const int acquired = acquireIndex(name, &f->shared);
        if (acquired != SQLITE_OK) {
            f->real->pMethods->xClose(f->real);
            return acquired;
        }
    }
    f->base.pMethods = &kIoMethods;
    return SQLITE_OK;
}

// This and the following methods pass the "unix" VFS itself as the first argument, because its
// functions expect their own object.
int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return unixVfs(vfs)->xDelete(unixVfs(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return unixVfs(vfs)->xAccess(unixVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return unixVfs(vfs)->xFullPathname(unixVfs(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) {
    return unixVfs(vfs)->xDlOpen(unixVfs(vfs), name);
}
void vfsDlError(sqlite3_vfs* vfs, int size, char* message) {
    unixVfs(vfs)->xDlError(unixVfs(vfs), size, message);
}
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return unixVfs(vfs)->xDlSym(unixVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) {
    unixVfs(vfs)->xDlClose(unixVfs(vfs), handle);
}
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return unixVfs(vfs)->xRandomness(unixVfs(vfs), size, out);
}
int vfsSleep(sqlite3_vfs* vfs, int microseconds) {
    return unixVfs(vfs)->xSleep(unixVfs(vfs), microseconds);
}
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) {
    return unixVfs(vfs)->xCurrentTime(unixVfs(vfs), out);
}
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return unixVfs(vfs)->xGetLastError(unixVfs(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return unixVfs(vfs)->xCurrentTimeInt64(unixVfs(vfs), out);
}

sqlite3_vfs* makeVfs() {
    sqlite3_vfs* base = sqlite3_vfs_find("unix");
    // Version 2 brings xCurrentTimeInt64, which vfsCurrentTimeInt64 calls without checking.
    if (!base || base->iVersion < 2) {
        throw SQLite::Exception("SQLite has no usable \"unix\" VFS for the journal", SQLITE_ERROR);
    }
    // Static because SQLite keeps the pointer for as long as the VFS is registered.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    // Makes SQLite allocate room for both file objects; with less, the real file would run past
    // the end of the block.
    vfs.szOsFile = kRealOffset + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = base;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The zero keeps this from becoming the default VFS, so only connections that ask for it by
    // name use it.
    if (const int rc = sqlite3_vfs_register(&vfs, 0); rc != SQLITE_OK) {
        throw SQLite::Exception("The journal VFS cannot be registered with SQLite", rc);
    }
    return &vfs;
}

}  // namespace

// Lets openJournalDatabase leave the files in place while another connection of this process uses
// them. A path that cannot be looked up counts as not open, and so does an entry inherited through
// fork.
bool openInThisProcess(const std::string& utf8Path) {
    struct stat byName {};
    if (::stat(utf8Path.c_str(), &byName) != 0) {
        return false;
    }
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto it = reg.indexes.find(FileIdentity{byName.st_dev, byName.st_ino});
    return it != reg.indexes.end() && it->second->owner == ::getpid() && it->second->openFiles > 0;
}

// Registers the VFS on the first call and returns the name under which openPrepared selects it.
// The static initialisation runs once even when several threads arrive together.
const char* processShmVfs() {
    // A throw leaves the initialisation to the next caller.
    static sqlite3_vfs* vfs = makeVfs();
    return vfs->zName;
}

}  // namespace cxsync::journal::internal
