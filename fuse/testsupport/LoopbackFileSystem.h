/*
 * Declares a file system that answers path requests from a folder, and an open-file object that
 * answers them on one descriptor. Most methods report success or failure in the returned
 * fuse::Status and put their result in a reference parameter. Open and Create hand out a shared
 * nodefs::File, so further work on an open file goes through that object and not through a path.
 * The path object's own state is its root string; the open file has a descriptor that Release
 * competes for, hence the mutex there.
 */
#pragma once

#include <mutex>
#include <string>

#include "nodefs/File.h"
#include "pathfs/FileSystem.h"

namespace fusetest {

// An open file of the loopback file system: plain calls on its descriptor.
class LoopbackFile : public nodefs::DefaultFile {
public:
    // Stores the descriptor unchecked, so a negative value is accepted too. The mutex member makes
    // the object non-copyable, so a copy can't end up sharing the descriptor.
    explicit LoopbackFile(int fd) : m_fd(fd) {}
    ~LoopbackFile() override;

    fuse::Status Allocate(uint64_t off, uint64_t size, uint32_t mode) override;
    fuse::Status Chmod(uint32_t perms) override;
    fuse::Status Chown(uint32_t uid, uint32_t gid) override;
    fuse::Status Flush() override;
    fuse::Status Fsync(int flags) override;
    fuse::Status GetAttr(fuse::Attr& out) override;
    // The offset is signed here and in Write, while Allocate takes an unsigned one; values above
    // INT64_MAX fit only there.
    fuse::Status Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) override;
    void Release() override;
    std::string String() override;
    fuse::Status Truncate(uint64_t size) override;
    // Each time is optional on its own, so a caller can pass one and leave the other out.
    fuse::Status Utimens(const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime) override;
    fuse::Status Write(std::span<const std::byte> data, int64_t off, uint32_t& written) override;

private:
    std::mutex m_mutex;  // guards m_fd against Release
    int m_fd;
};

// A path file system over a plain folder.
class LoopbackFileSystem : public pathfs::DefaultFileSystem {
public:
    // Keeps the root exactly as passed: a relative path or a trailing slash is not normalised
    // here.
    explicit LoopbackFileSystem(std::string root) : m_root(std::move(root)) {}

    fuse::Status Access(const std::string& path, uint32_t mask, const fuse::Context&) override;
    fuse::Status Chmod(const std::string& path, uint32_t mode, const fuse::Context&) override;
    fuse::Status Chown(const std::string& path, uint32_t uid, uint32_t gid,
                       const fuse::Context&) override;
    fuse::Status Create(const std::string& path, uint32_t flags, uint32_t mode,
                        std::shared_ptr<nodefs::File>& file, const fuse::Context&) override;
    fuse::Status GetAttr(const std::string& path, fuse::Attr& out, const fuse::Context&) override;
    fuse::Status GetXAttr(const std::string& path, const std::string& name,
                          std::vector<std::byte>& value, const fuse::Context&) override;
    fuse::Status Link(const std::string& oldPath, const std::string& newPath,
                      const fuse::Context&) override;
    fuse::Status ListXAttr(const std::string& path, std::vector<std::string>& names,
                           const fuse::Context&) override;
    fuse::Status Mkdir(const std::string& path, uint32_t mode, const fuse::Context&) override;
    fuse::Status Mknod(const std::string& path, uint32_t mode, uint32_t dev,
                       const fuse::Context&) override;
    fuse::Status Open(const std::string& path, uint32_t flags,
                      std::shared_ptr<nodefs::File>& file, const fuse::Context&) override;
    fuse::Status OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                         const fuse::Context&) override;
    fuse::Status Readlink(const std::string& path, std::string& target,
                          const fuse::Context&) override;
    fuse::Status RemoveXAttr(const std::string& path, const std::string& name,
                             const fuse::Context&) override;
    fuse::Status Rename(const std::string& oldPath, const std::string& newPath, uint32_t flags,
                        const fuse::Context&) override;
    fuse::Status Rmdir(const std::string& path, const fuse::Context&) override;
    fuse::Status SetXAttr(const std::string& path, const std::string& name,
                          std::span<const std::byte> value, int flags,
                          const fuse::Context&) override;
    // Has no Status to carry an error, so an empty optional is the way to give no figures.
    std::optional<fuse::StatfsOut> StatFs(const std::string& path) override;
    // A root of "/tmp/a" gives "LoopbackFileSystem(/tmp/a)".
    std::string String() override { return "LoopbackFileSystem(" + m_root + ")"; }
    // The target comes first and the link second; both are strings, so swapped arguments still
    // compile.
    fuse::Status Symlink(const std::string& target, const std::string& linkPath,
                         const fuse::Context&) override;
    fuse::Status Truncate(const std::string& path, uint64_t size, const fuse::Context&) override;
    fuse::Status Unlink(const std::string& path, const fuse::Context&) override;
    fuse::Status Utimens(const std::string& path, const std::optional<fuse::Time>& atime,
                         const std::optional<fuse::Time>& mtime, const fuse::Context&) override;

private:
    std::string full(const std::string& path) const;
    std::string m_root;
};

}  // namespace fusetest
