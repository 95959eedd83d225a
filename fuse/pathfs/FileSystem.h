/*
 * Sets the contract between a path-based file system and the node layer that calls it, and offers
 * a base class with stub answers. PathInode turns a node and a name into a path, calls the
 * matching method here and, after a successful change, updates its inode tree, so an
 * implementation deals in paths and not in inodes. Attributes travel back through GetAttr, whose
 * inode number can mark two names as one file. OnMount gives the implementation a pointer to the
 * adapter that serves it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuse/Attr.h"
#include "fuse/Status.h"
#include "fuse/Types.h"
#include "nodefs/File.h"

namespace pathfs {

// A forward declaration is enough because this header uses only a pointer to the type.
// PathNodeFs.h includes this header, so including it here would be circular.
class PathNodeFs;

// The path-based file system a mount serves. Every path is relative to the volume root,
// components joined by '/', no leading '/'; the root is the empty path. Results are written
// to the out-parameters only on success. Calls arrive from several threads at once.
class FileSystem {
public:
    // Lets a derived object be destroyed through a FileSystem pointer. PathNodeFs holds a plain
    // pointer and does not delete the file system.
    virtual ~FileSystem() = default;

    virtual fuse::Status Access(const std::string& path, uint32_t mask,
                                const fuse::Context& ctx) = 0;
    // Chmod, Chown, Truncate and Utimens are path fallbacks: PathInode tries open files first and
    // comes here when no open file has settled the request.
    virtual fuse::Status Chmod(const std::string& path, uint32_t mode,
                               const fuse::Context& ctx) = 0;
    virtual fuse::Status Chown(const std::string& path, uint32_t uid, uint32_t gid,
                               const fuse::Context& ctx) = 0;
    // PathInode passes `file` on as it was set here and, on OK, adds a non-directory child to its
    // tree.
    virtual fuse::Status Create(const std::string& path, uint32_t flags, uint32_t mode,
                                std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) = 0;
    // Lookup, Link and the attribute query of a node all rely on this call. The inode number in
    // `out` feeds hard link recognition, where 0 counts as no number, and IsDir decides whether a
    // cached inode still fits the name.
    virtual fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                                 const fuse::Context& ctx) = 0;
    virtual fuse::Status GetXAttr(const std::string& path, const std::string& name,
                                  std::vector<std::byte>& value, const fuse::Context& ctx) = 0;
    // PathInode comes here only with the ClientInodes option on. It follows a successful call with
    // GetAttr on newPath and joins both names to one inode if the numbers agree.
    virtual fuse::Status Link(const std::string& oldPath, const std::string& newPath,
                              const fuse::Context& ctx) = 0;
    virtual fuse::Status ListXAttr(const std::string& path, std::vector<std::string>& names,
                                   const fuse::Context& ctx) = 0;
    virtual fuse::Status Mkdir(const std::string& path, uint32_t mode,
                               const fuse::Context& ctx) = 0;
    virtual fuse::Status Mknod(const std::string& path, uint32_t mode, uint32_t dev,
                               const fuse::Context& ctx) = 0;
    // Called while the root node is being mounted. The connector is stored before the call, so
    // nodeFs->Connector() already returns it here.
    virtual void OnMount(PathNodeFs* nodeFs) = 0;
    virtual void OnUnmount() = 0;
    // With debugging on, PathInode wraps the returned file, so its caller may hold a different
    // object from the one set here.
    virtual fuse::Status Open(const std::string& path, uint32_t flags,
                              std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) = 0;
    virtual fuse::Status OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                                 const fuse::Context& ctx) = 0;
    virtual fuse::Status Readlink(const std::string& path, std::string& target,
                                  const fuse::Context& ctx) = 0;
    virtual fuse::Status RemoveXAttr(const std::string& path, const std::string& name,
                                     const fuse::Context& ctx) = 0;
    // flags: 0, RENAME_NOREPLACE (1: fail with EEXIST when newPath exists) or
    // RENAME_EXCHANGE (2: both exist and trade places); a flag it cannot honour: EINVAL.
    virtual fuse::Status Rename(const std::string& oldPath, const std::string& newPath,
                                uint32_t flags, const fuse::Context& ctx) = 0;
    virtual fuse::Status Rmdir(const std::string& path, const fuse::Context& ctx) = 0;
    virtual void SetDebug(bool debug) = 0;
    // flags: XATTR_CREATE (1), XATTR_REPLACE (2).
    virtual fuse::Status SetXAttr(const std::string& path, const std::string& name,
                                  std::span<const std::byte> value, int flags,
                                  const fuse::Context& ctx) = 0;
    // An empty path asks for the whole volume: PathInode passes it for the root and also for a
    // node that is cut off from the root. No value means that there are no statistics.
    virtual std::optional<fuse::StatfsOut> StatFs(const std::string& path) = 0;
    // PathNodeFs::String shows this name, except that "defaultFileSystem" makes it show the class
    // name instead.
    virtual std::string String() = 0;
    // The link's text comes first and the place to create it second. PathInode passes `target`
    // exactly as received, so it need not follow the path rules above; `linkPath` does.
    virtual fuse::Status Symlink(const std::string& target, const std::string& linkPath,
                                 const fuse::Context& ctx) = 0;
    virtual fuse::Status Truncate(const std::string& path, uint64_t size,
                                  const fuse::Context& ctx) = 0;
    virtual fuse::Status Unlink(const std::string& path, const fuse::Context& ctx) = 0;
    // PathInode forwards both optionals untouched, so an implementation must be ready for either
    // time to be absent.
    virtual fuse::Status Utimens(const std::string& path, const std::optional<fuse::Time>& atime,
                                 const std::optional<fuse::Time>& mtime,
                                 const fuse::Context& ctx) = 0;
};

// A file system that does nothing: GetXAttr answers ENODATA, StatFs none, String
// "defaultFileSystem", OnMount/OnUnmount/SetDebug nothing, everything else ENOSYS ("not
// implemented"). Derive from it and override what the file system supports.
class DefaultFileSystem : public FileSystem {
public:
    fuse::Status Access(const std::string& path, uint32_t mask, const fuse::Context& ctx) override;
    fuse::Status Chmod(const std::string& path, uint32_t mode, const fuse::Context& ctx) override;
    fuse::Status Chown(const std::string& path, uint32_t uid, uint32_t gid,
                       const fuse::Context& ctx) override;
    fuse::Status Create(const std::string& path, uint32_t flags, uint32_t mode,
                        std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) override;
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override;
    fuse::Status GetXAttr(const std::string& path, const std::string& name,
                          std::vector<std::byte>& value, const fuse::Context& ctx) override;
    fuse::Status Link(const std::string& oldPath, const std::string& newPath,
                      const fuse::Context& ctx) override;
    // Unlike GetXAttr, this answers ENOSYS: asking for one attribute reports it absent, while
    // listing reports that it is not implemented.
    fuse::Status ListXAttr(const std::string& path, std::vector<std::string>& names,
                           const fuse::Context& ctx) override;
    fuse::Status Mkdir(const std::string& path, uint32_t mode, const fuse::Context& ctx) override;
    fuse::Status Mknod(const std::string& path, uint32_t mode, uint32_t dev,
                       const fuse::Context& ctx) override;
    // The pointer is not kept, so a derived class that needs the adapter later must store it in
    // its own override.
    void OnMount(PathNodeFs* nodeFs) override;
    void OnUnmount() override;
    fuse::Status Open(const std::string& path, uint32_t flags, std::shared_ptr<nodefs::File>& file,
                      const fuse::Context& ctx) override;
    fuse::Status OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                         const fuse::Context& ctx) override;
    fuse::Status Readlink(const std::string& path, std::string& target,
                          const fuse::Context& ctx) override;
    fuse::Status RemoveXAttr(const std::string& path, const std::string& name,
                             const fuse::Context& ctx) override;
    fuse::Status Rename(const std::string& oldPath, const std::string& newPath, uint32_t flags,
                        const fuse::Context& ctx) override;
    fuse::Status Rmdir(const std::string& path, const fuse::Context& ctx) override;
    // The flag is dropped. A derived class that wants debug output has to override this and keep
    // the value.
    void SetDebug(bool debug) override;
    fuse::Status SetXAttr(const std::string& path, const std::string& name,
                          std::span<const std::byte> value, int flags,
                          const fuse::Context& ctx) override;
    std::optional<fuse::StatfsOut> StatFs(const std::string& path) override;
    std::string String() override;
    fuse::Status Symlink(const std::string& target, const std::string& linkPath,
                         const fuse::Context& ctx) override;
    fuse::Status Truncate(const std::string& path, uint64_t size,
                          const fuse::Context& ctx) override;
    fuse::Status Unlink(const std::string& path, const fuse::Context& ctx) override;
    fuse::Status Utimens(const std::string& path, const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime, const fuse::Context& ctx) override;
};

}  // namespace pathfs
