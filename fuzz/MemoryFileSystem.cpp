/*
 * Keeps a small file tree in memory and serves it through file system calls that answer with
 * errno-style codes. The whole tree is one map from slash-separated path to entry, with the root
 * under the empty path, so a directory's children are found by comparing parent paths. The map is
 * shared by the path calls and by open file handles, and one lock guards it. Handles remember a
 * path rather than an entry and look it up again on each call, so removing a file under an open
 * handle leaves no dangling pointer. Sizes and counts are capped, so a long run of calls cannot
 * grow the tree without limit.
 */
#include "MemoryFileSystem.h"

#include <fcntl.h>  // RENAME_NOREPLACE
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "nodefs/File.h"

namespace cofferix_fuzz {

namespace {

// 1 << 20 is 1048576 bytes; a file may reach exactly this size but not pass it.
constexpr size_t kMaxFileSize = 1 << 20;

// "d/g" gives "d", and "f" gives the root "". The root is its own parent, so code listing children
// has to leave it out.
std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// An open file: reads and writes go to the entry's content while it exists.
class MemoryFile : public nodefs::DefaultFile {
public:
    // Holds a reference to the file system, which must therefore outlive the handle.
    MemoryFile(MemoryFileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path)) {}

    fuse::Status Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) override {
        std::lock_guard lock(m_fs.lock());
        auto* e = m_fs.find(m_path);
        // The offset must be known not to be negative before the cast to size_t below.
        if (e == nullptr || off < 0) {
            return EIO;
        }
        // Clamping start to the content size keeps the subtraction below from wrapping. With 7
        // bytes of content, offset 5 and room for 10, start is 5 and n is 2; at offset 9, start is
        // 7 and n is 0, an empty successful read.
        const size_t start = std::min(e->content.size(), static_cast<size_t>(off));
        const size_t n = std::min(dest.size(), e->content.size() - start);
        if (n > 0) {
            std::memcpy(dest.data(), e->content.data() + start, n);
        }
        // The result views the caller's buffer, not the entry, so it stays valid once the lock is
        // released and the content changes.
        out = fuse::ReadResult::FromView(dest.first(n));
        return fuse::OK;
    }
    fuse::Status Write(std::span<const std::byte> data, int64_t off, uint32_t& written) override {
        std::lock_guard lock(m_fs.lock());
        auto* e = m_fs.find(m_path);
        if (e == nullptr || off < 0 || static_cast<uint64_t>(off) + data.size() > kMaxFileSize) {
            return EFBIG;
        }
        // The end is at most kMaxFileSize here, so neither this sum nor the narrowing of the
        // written count overflows.
        const size_t end = static_cast<size_t>(off) + data.size();
        if (e->content.size() < end) {
            // Growing fills with zero bytes, so a write past the old end leaves a gap that reads
            // as zeros.
            e->content.resize(end);
        }
        // An empty span may carry a null pointer, which memcpy must not be given.
        if (!data.empty()) {
            std::memcpy(e->content.data() + off, data.data(), data.size());
        }
        written = static_cast<uint32_t>(data.size());
        return fuse::OK;
    }
    fuse::Status Truncate(uint64_t size) override {
        std::lock_guard lock(m_fs.lock());
        auto* e = m_fs.find(m_path);
        if (e == nullptr || size > kMaxFileSize) {
            return EFBIG;
        }
        e->content.resize(size);
        return fuse::OK;
    }
    fuse::Status GetAttr(fuse::Attr& out) override {
        // The lock is not taken here because the file system's own GetAttr takes it.
        return m_fs.GetAttr(m_path, out, fuse::Context{});
    }
    fuse::Status Fsync(int) override { return fuse::OK; }

private:
    MemoryFileSystem& m_fs;
    std::string m_path;
};

}  // namespace

// Starts with a file, a directory, a nested file and a symlink, whose target is stored as its
// content. The root entry has to exist first of all: addEntry looks it up as the parent of
// top-level names.
MemoryFileSystem::MemoryFileSystem() {
    m_entries[""] = Entry{S_IFDIR | 0755, {}, {}};
    m_entries["d"] = Entry{S_IFDIR | 0755, {}, {}};
    m_entries["f"] = Entry{S_IFREG | 0644, std::string(5000, 'x'), {{"user.k", "v"}}};
    m_entries["d/g"] = Entry{S_IFREG | 0600, "content", {}};
    m_entries["l"] = Entry{S_IFLNK | 0777, "f", {}};
}

// Takes no lock itself; callers hold it for as long as they use the pointer, which dies when the
// entry is erased. Null means no such path.
MemoryFileSystem::Entry* MemoryFileSystem::find(const std::string& path) {
    auto it = m_entries.find(path);
    return it == m_entries.end() ? nullptr : &it->second;
}

// Takes the lock itself, so Create, Mkdir and Symlink call it without holding it.
fuse::Status MemoryFileSystem::addEntry(const std::string& path, Entry e) {
    std::lock_guard lock(m_mutex);
    auto* parent = find(parentOf(path));
    if (parent == nullptr || !S_ISDIR(parent->mode)) {
        return ENOENT;
    }
    // Tested before inserting, so the map holds at most 257 entries, the root included. A full
    // tree answers ENOSPC even for a name that exists.
    if (m_entries.size() > 256) {
        return ENOSPC;
    }
    // emplace leaves an existing entry as it is, so a duplicate name never overwrites content.
    if (!m_entries.emplace(path, std::move(e)).second) {
        return EEXIST;
    }
    return fuse::OK;
}

fuse::Status MemoryFileSystem::GetAttr(const std::string& path, fuse::Attr& out,
                                       const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr) {
        return ENOENT;
    }
    out = fuse::Attr{};
    out.Mode = e->mode;
    out.Size = e->content.size();
    out.Nlink = 1;
    return fuse::OK;
}

fuse::Status MemoryFileSystem::OpenDir(const std::string& path,
                                       std::vector<fuse::DirEntry>& entries, const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* dir = find(path);
    if (dir == nullptr || !S_ISDIR(dir->mode)) {
        return dir == nullptr ? ENOENT : ENOTDIR;
    }
    entries.clear();
    for (const auto& [p, e] : m_entries) {
        // Only direct children match: "d/g" is listed for "d" but not for the root. The root is
        // skipped because its parent path equals its own.
        if (!p.empty() && p != path && parentOf(p) == path) {
            const auto slash = p.rfind('/');
            entries.push_back({e.mode, slash == std::string::npos ? p : p.substr(slash + 1), 0});
        }
    }
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Open(const std::string& path, uint32_t,
                                    std::shared_ptr<nodefs::File>& file, const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr) {
        return ENOENT;
    }
    // Symlinks are refused along with directories; the link is not followed here.
    if (!S_ISREG(e->mode)) {
        return EISDIR;
    }
    file = std::make_shared<MemoryFile>(*this, path);
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Create(const std::string& path, uint32_t, uint32_t mode,
                                      std::shared_ptr<nodefs::File>& file, const fuse::Context&) {
    // The mask drops file type bits from the caller's mode, so the entry is always a regular file.
    // An existing name is an error, not an open.
    if (auto st = addEntry(path, Entry{S_IFREG | (mode & 07777), {}, {}}); !st.Ok()) {
        return st;
    }
    file = std::make_shared<MemoryFile>(*this, path);
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Mkdir(const std::string& path, uint32_t mode, const fuse::Context&) {
    return addEntry(path, Entry{S_IFDIR | (mode & 07777), {}, {}});
}

fuse::Status MemoryFileSystem::Symlink(const std::string& target, const std::string& linkPath,
                                       const fuse::Context&) {
    return addEntry(linkPath, Entry{S_IFLNK | 0777, target, {}});
}

fuse::Status MemoryFileSystem::Readlink(const std::string& path, std::string& target,
                                        const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr || !S_ISLNK(e->mode)) {
        return e == nullptr ? ENOENT : EINVAL;
    }
    target = e->content;
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Unlink(const std::string& path, const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    // A handle still open on the path finds no entry afterwards, and its reads fail with EIO.
    if (e == nullptr || S_ISDIR(e->mode)) {
        return e == nullptr ? ENOENT : EISDIR;
    }
    m_entries.erase(path);
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Rmdir(const std::string& path, const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    // The root cannot be removed, since top-level names need it as their parent.
    if (e == nullptr || !S_ISDIR(e->mode) || path.empty()) {
        return e == nullptr ? ENOENT : ENOTDIR;
    }
    for (const auto& [p, entry] : m_entries) {
        if (parentOf(p) == path && p != path) {
            return ENOTEMPTY;
        }
    }
    m_entries.erase(path);
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Rename(const std::string& oldPath, const std::string& newPath,
                                      uint32_t flags, const fuse::Context&) {
    // Only files move, never onto a name, so a no-replace rename is a plain one here.
    if ((flags & ~static_cast<uint32_t>(RENAME_NOREPLACE)) != 0) {
        return EINVAL;
    }
    std::lock_guard lock(m_mutex);
    auto* e = find(oldPath);
    auto* parent = find(parentOf(newPath));
    if (e == nullptr || parent == nullptr || oldPath.empty() || newPath.empty()) {
        return ENOENT;
    }
    // Renaming a file onto itself ends here too, as the new name is then found.
    if (S_ISDIR(e->mode) || find(newPath) != nullptr) {
        return EXDEV;  // keeps the tree simple: only files move, never onto a name
    }
    // The entry is moved out before the erase, which destroys what e points at.
    Entry moved = std::move(*e);
    m_entries.erase(oldPath);
    m_entries[newPath] = std::move(moved);
    return fuse::OK;
}

fuse::Status MemoryFileSystem::Truncate(const std::string& path, uint64_t size,
                                        const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr || !S_ISREG(e->mode) || size > kMaxFileSize) {
        return e == nullptr ? ENOENT : EINVAL;
    }
    // Shrinking cuts the tail; growing appends zero bytes.
    e->content.resize(size);
    return fuse::OK;
}

fuse::Status MemoryFileSystem::GetXAttr(const std::string& path, const std::string& name,
                                        std::vector<std::byte>& value, const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr) {
        return ENOENT;
    }
    auto it = e->xattrs.find(name);
    if (it == e->xattrs.end()) {
        return ENODATA;
    }
    const auto* p = reinterpret_cast<const std::byte*>(it->second.data());
    // Copied by length, so values with zero bytes inside come back complete.
    value.assign(p, p + it->second.size());
    return fuse::OK;
}

fuse::Status MemoryFileSystem::ListXAttr(const std::string& path, std::vector<std::string>& names,
                                         const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr) {
        return ENOENT;
    }
    names.clear();
    for (const auto& [n, v] : e->xattrs) {
        names.push_back(n);
    }
    return fuse::OK;
}

fuse::Status MemoryFileSystem::SetXAttr(const std::string& path, const std::string& name,
                                        std::span<const std::byte> value, int flags,
                                        const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr) {
        return ENOENT;
    }
    const bool exists = e->xattrs.count(name) != 0;
    // With both flags set the call fails either way: EEXIST when the name is there, ENODATA when
    // it is not.
    if (((flags & XATTR_CREATE) != 0 && exists) || ((flags & XATTR_REPLACE) != 0 && !exists)) {
        return exists ? EEXIST : ENODATA;
    }
    // The count is tested before the insert, so an entry can hold up to 17 attributes; a value may
    // be exactly 65536 bytes.
    if (e->xattrs.size() > 16 || value.size() > 65536) {
        return ENOSPC;
    }
    e->xattrs[name].assign(reinterpret_cast<const char*>(value.data()), value.size());
    return fuse::OK;
}

fuse::Status MemoryFileSystem::RemoveXAttr(const std::string& path, const std::string& name,
                                           const fuse::Context&) {
    std::lock_guard lock(m_mutex);
    auto* e = find(path);
    if (e == nullptr) {
        return ENOENT;
    }
    // erase returns how many names it removed, so 0 means the attribute was not there.
    return e->xattrs.erase(name) != 0 ? fuse::Status(fuse::OK) : fuse::Status(ENODATA);
}

// The figures are fixed and do not follow the tree's content: 1000 blocks of 4096 bytes, half of
// them free. No shared state is read, so no lock is needed.
std::optional<fuse::StatfsOut> MemoryFileSystem::StatFs(const std::string&) {
    fuse::StatfsOut out;
    out.Blocks = 1000;
    out.Bfree = 500;
    out.Bavail = 500;
    out.Bsize = 4096;
    out.NameLen = 255;
    return out;
}

}  // namespace cofferix_fuzz
