#pragma once

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "cxfs/Flags.h"
#include "cxfs/Path.h"

namespace cxfs {

enum class AccessFlag : std::uint32_t {
    Read = 1,
    Write = 2,             // also takes the exclusive lock
    WriteAttributes = 8,   // marks handles that change extended attributes
    ReadAttributes = 16,   // marks handles that only read status and attributes
};
template <>
inline constexpr bool kIsFlagEnum<AccessFlag> = true;
using AccessFlags = Flags<AccessFlag>;

enum class CreationFlag : std::uint32_t {
    OpenExisting = 0,     // the entry must exist
    CreateNew = 1,        // the name must not exist
    CreateTemporary = 2,  // as CreateNew, then the name is removed at once
};

enum class ExtraFlag : std::uint32_t {
    None = 0,            // the entry must not be a folder
    AllowDirectory = 1,  // the entry may be a folder
};

// An open descriptor bound to the path it was opened from; closes it when destroyed. Never follows
// a symbolic link in the last element, creates files only exclusively (mode 0700, the umask
// applies) and, for Write, holds an exclusive advisory lock that refuses every other writer of
// the file while the handle lives. Movable, not copyable; a moved-from handle is closed.
// Every failure raises FilesystemException.
class FileHandle {
public:
    FileHandle(AbsolutePath path, AccessFlags access, CreationFlag creation, ExtraFlag extra);
    ~FileHandle();

    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    const AbsolutePath& path() const noexcept { return m_path; }
    bool isOpen() const noexcept { return m_open; }
    // The descriptor; raises HandleClosed (22) when the handle is not open.
    int descriptor() const;
    explicit operator int() const { return descriptor(); }

    // The same as the constructor. Without access flags only OpenExisting is allowed and the
    // entry itself is opened (a symbolic link is not followed but opened as a link). Raises codes
    // 10 to 17 and 20.
    [[nodiscard]] static FileHandle createHandle(AbsolutePath path, AccessFlags access,
                                                 CreationFlag creation, ExtraFlag extra);

private:
    // A bare descriptor never leaves the class: only a handle closes it on every way out.
    static int openDescriptor(const AbsolutePath& path, AccessFlags access, CreationFlag creation,
                              ExtraFlag extra);
    void close() noexcept;

    AbsolutePath m_path;
    int m_descriptor = -1;
    bool m_open = false;
};

}  // namespace cxfs

// A handle prints as its path.
template <>
struct fmt::formatter<cxfs::FileHandle> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(const cxfs::FileHandle& handle, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(handle.path().utf8(), ctx);
    }
};
