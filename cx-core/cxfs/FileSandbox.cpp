/*
 * Makes a uniquely named folder, works on files by paths relative to it, and deletes it with its
 * content on destruction. The constructor tries candidate names until it creates one itself, and
 * m_path then anchors the other operations. File creation and modification share one helper that
 * truncates, writes, closes and then reads the file's record back from the disk. Queries ask the
 * disk anew on each call, as no list of entries is kept.
 */
#include "cxfs/FileSandbox.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "cxfs/FileHandle.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxfs/detail/SystemText.h"
#include "cxlog/Log.h"

namespace cxfs {

namespace {

constexpr std::size_t kReadPieceSize = 4096;

std::uint32_t seedFromDevice() {
    std::random_device device("/dev/urandom");
    return device();
}

std::string generateData(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    // Drawn as int because the distribution is not defined for character types. The range leaves
    // out zero bytes and line breaks, but values above 127 mean the data is generally not valid
    // UTF-8.
    std::uniform_int_distribution<int> distribution(32, 254);
    std::string data(size, '\0');
    for (auto& byte : data) {
        byte = static_cast<char>(static_cast<unsigned char>(distribution(generator)));
    }
    return data;
}

// Folders the owner may not write or search would stop the removal of what lies below them.
void grantOwnerAccess(const std::filesystem::path& folder) {
    // lstat, not stat: a link to a folder is not taken for a folder, so neither permissions nor
    // the walk reach outside the tree.
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return;
    }
    // Must come before the listing, which itself needs read and search permission. Mode 0500
    // becomes 0700 and 0050 becomes 0750: other bits are kept.
    if ((status.st_mode & S_IRWXU) != S_IRWXU) {
        ::chmod(folder.c_str(), (status.st_mode & 07777) | S_IRWXU);
    }
    // Errors just end the walk of this folder; the removal that follows reports what still stands
    // in the way.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        grantOwnerAccess(it->path());
    }
}

}  // namespace

AbsolutePath FileSandbox::generateTemporaryPath(const std::optional<AbsolutePath>& parent,
                                                const std::optional<std::string>& baseName,
                                                unsigned attempt) {
    if (attempt >= kMaxAttempts) {
        throw std::invalid_argument("count should not be higher then 26");
    }
    std::mt19937 generator(seedFromDevice());
    // Starting at 100000 keeps the number at six digits without padding.
    std::uniform_int_distribution<unsigned> distribution(100000, 999999);
    // The sum is printed as a number: attempt 0 with the default name gives, for example,
    // "cxSandbox-97123456", attempt 25 "cxSandbox-122123456".
    const auto name = fmt::format("{}-{}{}", baseName.value_or(kDefaultBaseName), attempt + 97,
                                  distribution(generator));
    const AbsolutePath folder =
        parent ? *parent
               : AbsolutePath(std::filesystem::canonical(std::filesystem::temp_directory_path()));
    // Filename refuses more than one element, so a base name such as "a/b" raises InvalidFilename
    // instead of pointing into a subfolder.
    return folder / Filename(name);
}

FileSandbox::FileSandbox(std::optional<std::string> baseName, std::optional<AbsolutePath> parent) {
    for (unsigned attempt = 0; attempt < kMaxAttempts; ++attempt) {
        auto candidate = generateTemporaryPath(parent, baseName, attempt);
        struct stat status {};
        // Follows links, so a dangling link looks missing here; mkdir then fails with EEXIST and
        // the next attempt is made.
        if (::stat(candidate.utf8().c_str(), &status) == 0) {
            continue;
        }
        // A missing parent also gives ENOENT and passes on to mkdir, which fails and raises
        // CreateDirectoryFailed.
        if (errno != ENOENT) {
            throw FilesystemException(
                FilesystemException::FileInfoFailed,
                fmt::format("failed to get file info (path: '{}', error: '{}')", candidate,
                            detail::errnoText(errno)));
        }
        // Exclusive: a name that appeared since the look counts as taken.
        if (::mkdir(candidate.utf8().c_str(), S_IRWXU) == 0) {
            // Set only once the folder is ours. A default AbsolutePath is "/", and the destructor
            // removes whatever m_path names, so the constructor must either get here or throw, in
            // which case the destructor does not run.
            m_path = std::move(candidate);
            return;
        }
        if (errno != EEXIST) {
            throw FilesystemException(
                FilesystemException::CreateDirectoryFailed,
                fmt::format("Failed to create directory: '{}'. Reason: '{}'", candidate,
                            detail::systemText(errno)));
        }
    }
    throw FilesystemException(
        FilesystemException::CreateDirectoryFailed,
        fmt::format("Failed to create directory: '{}'. Reason: '{}'",
                    parent ? parent->utf8() : std::string("temporary folder"),
                    "every candidate name is taken"));
}

FileSandbox::~FileSandbox() {
    try {
        // The usual case needs no walk: permissions are changed only after a first removal failed.
        // That failure is logged at error level when its exception is built, even if the second
        // try succeeds.
        try {
            removeAll(m_path);
        } catch (const FilesystemException&) {
            grantOwnerAccess(m_path.native());
            removeAll(m_path);
        }
    } catch (const std::exception& e) {
        cxlog::log(cxlog::Level::warning, "cxfs", "sandbox '{}' was not removed: {}",
                   m_path.utf8(), e.what());
    }
}

FileInfo FileSandbox::writeFile(const RelativePath& path, const std::string& content) {
    const auto target = m_path / path;
    {
        std::ofstream out(target.native(), std::ios::out | std::ios::trunc);
        out << content;
    }
    return FileInfo::fromPath(target);
}

FileInfo FileSandbox::createFile(const RelativePath& path, std::optional<std::string> text) {
    return writeFile(path, text.value_or(std::string()));
}

FileInfo FileSandbox::createFile(const RelativePath& path, std::size_t size) {
    // Writing the same size again gives the same bytes, so this does not change the content of a
    // file made this way; modifyFileRandomly draws a new seed.
    return writeFile(path, generateNonRandomData(size));
}

FileInfo FileSandbox::createRandomFile(const RelativePath& path, std::size_t size) {
    return writeFile(path, generateRandomData(size));
}

FileInfo FileSandbox::modifyFile(const RelativePath& path, const std::string& text) {
    return writeFile(path, text);
}

FileInfo FileSandbox::modifyFileRandomly(const RelativePath& path, std::size_t size) {
    return writeFile(path, generateRandomData(size));
}

FileInfo FileSandbox::createDirectory(const RelativePath& path) {
    return cxfs::createDirectory(m_path / path);
}

// Takes folders with content too, and gives 0 when nothing was there.
std::uintmax_t FileSandbox::remove(const RelativePath& path) { return removeAll(m_path / path); }

AbsolutePath FileSandbox::rename(const RelativePath& from, const RelativePath& to) {
    auto target = m_path / to;
    // An existing file at the target is replaced.
    cxfs::rename(m_path / from, target);
    return target;
}

std::vector<std::byte> FileSandbox::read(const RelativePath& path) const {
    std::vector<std::byte> content;
    try {
        const FileHandle handle(m_path / path, AccessFlag::Read, CreationFlag::OpenExisting,
                                ExtraFlag::None);
        std::byte piece[kReadPieceSize];
        // Ends at the first read of 0 bytes: 10000 bytes arrive as 4096, 4096 and 1808 when each
        // read is full.
        while (const auto count = cxfs::read(handle, piece)) {
            content.insert(content.end(), piece, piece + count);
        }
    } catch (const FilesystemException&) {
        // Drops pieces already read when a later read fails, so the result is never a partial
        // file.
        content.clear();
    }
    return content;
}

bool FileSandbox::isEmpty() const {
    std::error_code ec;
    // The call on the left fills ec before it is tested. False can therefore also mean that the
    // folder could not be read.
    return std::filesystem::is_empty(m_path.native(), ec) && !ec;
}

bool FileSandbox::contains(const RelativePath& path) const {
    std::error_code ec;
    // False for a dangling link, although list() does name it.
    return std::filesystem::exists((m_path / path).native(), ec);
}

bool FileSandbox::containsFile(const RelativePath& path) const {
    std::error_code ec;
    return std::filesystem::is_regular_file((m_path / path).native(), ec);
}

bool FileSandbox::containsDirectory(const RelativePath& path) const {
    std::error_code ec;
    return std::filesystem::is_directory((m_path / path).native(), ec);
}

std::vector<AbsolutePath> FileSandbox::list() const {
    std::vector<AbsolutePath> entries;
    std::error_code ec;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    // Links to folders are listed but not entered. An error during the walk ends it, and the
    // entries found so far are returned.
    for (std::filesystem::recursive_directory_iterator it(m_path.native(), options, ec), end;
         !ec && it != end; it.increment(ec)) {
        entries.emplace_back(it->path());
    }
    return entries;
}

std::size_t FileSandbox::entryCount() const { return list().size(); }

std::string FileSandbox::debugList() const {
    std::string text;
    for (const auto& entry : list()) {
        text += entry.utf8();
        text += ", ";
    }
    return text;
}

std::string FileSandbox::generateRandomData(std::size_t size) {
    return generateData(size, seedFromDevice());
}

std::string FileSandbox::generateNonRandomData(std::size_t size) {
    return generateData(size, static_cast<std::uint32_t>(size));
}

}  // namespace cxfs
