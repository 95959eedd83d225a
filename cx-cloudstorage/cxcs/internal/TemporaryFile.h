#pragma once

#include <filesystem>

namespace cxcs::internal {

// A file that exists only while an operation runs: removed when this goes, unless kept. Removal
// failures are logged, never thrown.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : m_path(std::move(path)) {}
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Moves the file over the target (same file system) and keeps it there. Throws
    // std::filesystem::filesystem_error.
    void renameTo(const std::filesystem::path& target);

private:
    std::filesystem::path m_path;
    bool m_kept = false;
};

}  // namespace cxcs::internal
