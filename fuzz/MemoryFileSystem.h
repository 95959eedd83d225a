#pragma once

#include <map>
#include <mutex>
#include <string>

#include "pathfs/FileSystem.h"

namespace cofferix_fuzz {

// A small path file system held in memory, for feeding requests to the FUSE server without a
// disk behind it: folders, files with content, symbolic links and attributes. Nothing it does
// reaches the real file system, whatever paths a request names. Thread-safe.
class MemoryFileSystem : public pathfs::DefaultFileSystem {
public:
    MemoryFileSystem();

    fuse::Status GetAttr(const std::string& path, fuse::Attr& out,
                         const fuse::Context& ctx) override;
    fuse::Status OpenDir(const std::string& path, std::vector<fuse::DirEntry>& entries,
                         const fuse::Context& ctx) override;
    fuse::Status Open(const std::string& path, uint32_t flags, std::shared_ptr<nodefs::File>& file,
                      const fuse::Context& ctx) override;
    fuse::Status Create(const std::string& path, uint32_t flags, uint32_t mode,
                        std::shared_ptr<nodefs::File>& file, const fuse::Context& ctx) override;
    fuse::Status Mkdir(const std::string& path, uint32_t mode, const fuse::Context& ctx) override;
    fuse::Status Unlink(const std::string& path, const fuse::Context& ctx) override;
    fuse::Status Rmdir(const std::string& path, const fuse::Context& ctx) override;
    fuse::Status Rename(const std::string& oldPath, const std::string& newPath, uint32_t flags,
                        const fuse::Context& ctx) override;
    fuse::Status Symlink(const std::string& target, const std::string& linkPath,
                         const fuse::Context& ctx) override;
    fuse::Status Readlink(const std::string& path, std::string& target,
                          const fuse::Context& ctx) override;
    fuse::Status Truncate(const std::string& path, uint64_t size,
                          const fuse::Context& ctx) override;
    fuse::Status GetXAttr(const std::string& path, const std::string& name,
                          std::vector<std::byte>& value, const fuse::Context& ctx) override;
    fuse::Status ListXAttr(const std::string& path, std::vector<std::string>& names,
                           const fuse::Context& ctx) override;
    fuse::Status SetXAttr(const std::string& path, const std::string& name,
                          std::span<const std::byte> value, int flags,
                          const fuse::Context& ctx) override;
    fuse::Status RemoveXAttr(const std::string& path, const std::string& name,
                             const fuse::Context& ctx) override;
    std::optional<fuse::StatfsOut> StatFs(const std::string& path) override;
    std::string String() override { return "memoryfs"; }

    struct Entry {
        uint32_t mode = 0;
        std::string content;  // file bytes, or a link's target
        std::map<std::string, std::string> xattrs;
    };

    // Under the lock: the content of a file (null when gone), for the open handles.
    std::mutex& lock() { return m_mutex; }
    Entry* find(const std::string& path);

private:
    fuse::Status addEntry(const std::string& path, Entry e);

    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries;
};

}  // namespace cofferix_fuzz
