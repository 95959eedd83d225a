#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "fuse/Attr.h"
#include "fuse/Status.h"
#include "fuse/Types.h"

namespace nodefs {

class Inode;

// An open file as the FUSE layers see it. Calls arrive from several server threads at once;
// implementations must be thread-safe. Release is called exactly once, after the last
// operation the kernel sends for the handle.
class File {
public:
    virtual ~File() = default;

    virtual fuse::Status Allocate(uint64_t off, uint64_t size, uint32_t mode) = 0;
    virtual fuse::Status Chmod(uint32_t perms) = 0;
    virtual fuse::Status Chown(uint32_t uid, uint32_t gid) = 0;
    virtual fuse::Status Flush() = 0;
    virtual fuse::Status Fsync(int flags) = 0;
    virtual fuse::Status GetAttr(fuse::Attr& out) = 0;
    virtual fuse::Status GetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags,
                               fuse::FileLock& out) = 0;
    // The wrapped file, or null.
    virtual std::shared_ptr<File> InnerFile() = 0;
    // `dest` is the server's buffer of exactly the requested size; `out` may view into it.
    virtual fuse::Status Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) = 0;
    virtual void Release() = 0;
    virtual void SetInode(Inode* inode) = 0;
    virtual fuse::Status SetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) = 0;
    virtual fuse::Status SetLkw(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) = 0;
    virtual std::string String() = 0;
    virtual fuse::Status Truncate(uint64_t size) = 0;
    // A time that is not given stays as it is.
    virtual fuse::Status Utimens(const std::optional<fuse::Time>& atime,
                                 const std::optional<fuse::Time>& mtime) = 0;
    virtual fuse::Status Write(std::span<const std::byte> data, int64_t off,
                               uint32_t& written) = 0;
};

// A file that does nothing: Flush answers OK, Read and Write ENOSYS, every other operation
// ENOSYS; String is "defaultFile". Derive from it and override what a file supports.
class DefaultFile : public File {
public:
    fuse::Status Allocate(uint64_t off, uint64_t size, uint32_t mode) override;
    fuse::Status Chmod(uint32_t perms) override;
    fuse::Status Chown(uint32_t uid, uint32_t gid) override;
    fuse::Status Flush() override;
    fuse::Status Fsync(int flags) override;
    fuse::Status GetAttr(fuse::Attr& out) override;
    fuse::Status GetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags,
                       fuse::FileLock& out) override;
    std::shared_ptr<File> InnerFile() override;
    fuse::Status Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) override;
    void Release() override;
    void SetInode(Inode* inode) override;
    fuse::Status SetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) override;
    fuse::Status SetLkw(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) override;
    std::string String() override;
    fuse::Status Truncate(uint64_t size) override;
    fuse::Status Utimens(const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime) override;
    fuse::Status Write(std::span<const std::byte> data, int64_t off, uint32_t& written) override;
};

// A file with open-reply flags and a description for debug logging. Every operation goes to
// the wrapped file; the bridge unwraps it when registering the handle.
class WithFlags : public File {
public:
    WithFlags(std::shared_ptr<File> file, std::string description, uint32_t fuseFlags,
              uint32_t openFlags);

    std::shared_ptr<File> file;
    std::string Description;
    uint32_t FuseFlags = 0;  // fuse::FOPEN_* bits for the open reply
    uint32_t OpenFlags = 0;  // open flags of the request that produced the file
    // The attributes of a file just created, as its creator read them: the entry of the
    // create reply then costs no second look at the file.
    std::optional<fuse::Attr> CreatedAttr;

    fuse::Status Allocate(uint64_t off, uint64_t size, uint32_t mode) override;
    fuse::Status Chmod(uint32_t perms) override;
    fuse::Status Chown(uint32_t uid, uint32_t gid) override;
    fuse::Status Flush() override;
    fuse::Status Fsync(int flags) override;
    fuse::Status GetAttr(fuse::Attr& out) override;
    fuse::Status GetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags,
                       fuse::FileLock& out) override;
    std::shared_ptr<File> InnerFile() override;
    fuse::Status Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) override;
    void Release() override;
    void SetInode(Inode* inode) override;
    fuse::Status SetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) override;
    fuse::Status SetLkw(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) override;
    std::string String() override;
    fuse::Status Truncate(uint64_t size) override;
    fuse::Status Utimens(const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime) override;
    fuse::Status Write(std::span<const std::byte> data, int64_t off, uint32_t& written) override;
};

}  // namespace nodefs
