#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cxfs/FileInfo.h"
#include "cxfs/Path.h"

namespace cxfs {

// A freshly made, uniquely named folder (mode 0700: it may hold decrypted content) that is removed
// with everything in it when the sandbox ends. It never takes over a folder it did not create.
// Used by one thread at a time.
class FileSandbox {
public:
    static constexpr unsigned kMaxAttempts = 26;
    static constexpr const char* kDefaultBaseName = "cxSandbox";

    // Creates <parent>/<base name>-<97 + attempt><six random digits>; the parent defaults to the
    // system's temporary folder with links resolved. Raises FilesystemException when no candidate
    // can be created (also when all 26 are taken) or when the base name holds a "/".
    explicit FileSandbox(std::optional<std::string> baseName = std::nullopt,
                         std::optional<AbsolutePath> parent = std::nullopt);
    // Removes the folder; a failure is logged and does not escape.
    ~FileSandbox();

    FileSandbox(const FileSandbox&) = delete;
    FileSandbox& operator=(const FileSandbox&) = delete;

    AbsolutePath path() const { return m_path; }

    // Create or truncate the file (its folder must exist), write, close, then read its record;
    // a file that could not be written shows in the record (code 13 when it is missing).
    FileInfo createFile(const RelativePath& path, std::optional<std::string> text = std::nullopt);
    FileInfo createFile(const RelativePath& path, std::size_t size);  // generateNonRandomData
    FileInfo createRandomFile(const RelativePath& path, std::size_t size);
    FileInfo modifyFile(const RelativePath& path, const std::string& text);
    FileInfo modifyFileRandomly(const RelativePath& path, std::size_t size);
    FileInfo createDirectory(const RelativePath& path);
    std::uintmax_t remove(const RelativePath& path);
    AbsolutePath rename(const RelativePath& from, const RelativePath& to);

    // The whole content; empty when the file cannot be opened.
    std::vector<std::byte> read(const RelativePath& path) const;
    bool isEmpty() const;
    bool contains(const RelativePath& path) const;  // links followed
    bool containsFile(const RelativePath& path) const;
    bool containsDirectory(const RelativePath& path) const;
    // Every entry below the folder, recursively, in the order the system lists them.
    std::vector<AbsolutePath> list() const;
    std::size_t entryCount() const;
    std::string debugList() const;

    // Bytes drawn uniformly from 32 to 254; the non-random form is seeded with the size, so equal
    // sizes give equal content.
    static std::string generateRandomData(std::size_t size);
    static std::string generateNonRandomData(std::size_t size);

    // The candidate of one attempt (0 to 25); raises std::invalid_argument above 25.
    static AbsolutePath generateTemporaryPath(const std::optional<AbsolutePath>& parent,
                                              const std::optional<std::string>& baseName,
                                              unsigned attempt);

private:
    FileInfo writeFile(const RelativePath& path, const std::string& content);

    AbsolutePath m_path;
};

}  // namespace cxfs
