#include "cxfs/Path.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "cxfs/FilesystemException.h"

namespace cxfs {

namespace {

// The names of a path text, without the root and without empty elements.
std::vector<std::string_view> names(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('/', pos), text.size());
        if (end > pos) {
            result.push_back(text.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return result;
}

bool hasRoot(std::string_view text) { return !text.empty() && text.front() == '/'; }

bool hasZeroByte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Elements as the path grammar counts them: the root, the names, and an empty last element when
// the text ends in "/" after a name.
std::size_t elementCount(std::string_view text) {
    const auto parts = names(text);
    std::size_t count = parts.size() + (hasRoot(text) ? 1 : 0);
    if (!parts.empty() && text.back() == '/') {
        ++count;
    }
    return count;
}

// Existing leading parts resolved on disk, the rest lexically; nullopt when resolving fails
// for another reason than a missing entry.
std::optional<std::string> weaklyCanonical(const std::filesystem::path& absolute) {
    std::error_code ec;
    auto resolved = std::filesystem::weakly_canonical(absolute, ec);
    if (ec) {
        return std::nullopt;
    }
    return detail::lexicallyNormal(resolved.native());
}

// The canonical path expressed relative to the canonical root: ".." for every element of the
// root not shared, then the rest of the path; "." when both are equal.
std::optional<std::string> relativeText(const std::filesystem::path& path,
                                        const std::filesystem::path& root) {
    const auto canonicalPath = weaklyCanonical(path);
    const auto canonicalRoot = weaklyCanonical(root);
    if (!canonicalPath || !canonicalRoot) {
        return std::nullopt;
    }
    const auto pathNames = names(*canonicalPath);
    const auto rootNames = names(*canonicalRoot);
    std::size_t common = 0;
    while (common < pathNames.size() && common < rootNames.size() &&
           pathNames[common] == rootNames[common]) {
        ++common;
    }
    std::string result;
    auto append = [&result](std::string_view name) {
        if (!result.empty()) {
            result += '/';
        }
        result += name;
    };
    for (std::size_t i = common; i < rootNames.size(); ++i) {
        append("..");
    }
    for (std::size_t i = common; i < pathNames.size(); ++i) {
        append(pathNames[i]);
    }
    return result.empty() ? std::string(".") : result;
}

// The part of `path` below `root` when the texts already show it and no element of that part is
// a symbolic link: resolving both on disk relates them alike then, at one lstat per element of
// the part instead of resolving every element of both. nullopt where only resolving can tell.
// With `lastIsNoLink` the last element is not looked at.
std::optional<std::string> belowWithoutLinks(const std::string& path, const std::string& root,
                                             bool lastIsNoLink) {
    if (path == root) {
        return std::string();
    }
    std::size_t start = 0;
    if (root == "/") {
        start = 1;
    } else if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/') {
        start = root.size() + 1;
    } else {
        return std::nullopt;
    }
    // Each leading part is looked at through one copy, cut short by a terminator in its place.
    std::string prefix = path;
    for (std::size_t end = path.find('/', start);; end = path.find('/', end + 1)) {
        if (end == std::string::npos && lastIsNoLink) {
            break;
        }
        if (end != std::string::npos) {
            prefix[end] = '\0';
        }
        struct stat status {};
        const int result = ::lstat(prefix.c_str(), &status);
        const int error = errno;
        if (end != std::string::npos) {
            prefix[end] = '/';
        }
        if (result != 0) {
            if (error == ENOENT || error == ENOTDIR) {
                break;  // the rest does not exist: resolving takes it by its text too
            }
            return std::nullopt;
        }
        if (S_ISLNK(status.st_mode)) {
            return std::nullopt;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return path.substr(start);
}

bool climbsOut(std::string_view relative) {
    const auto parts = names(relative);
    return parts.empty() ? relative.empty() : parts.front() == "..";
}

std::filesystem::path fromCurrentFolder(const RelativePath& path) {
    std::error_code ec;
    auto base = std::filesystem::current_path(ec);
    if (ec) {
        return path.native();
    }
    return path.empty() ? base : base / path.native();
}

}  // namespace

std::string toUtf8(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path toPlatformPath(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

namespace detail {

std::string lexicallyNormal(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const bool root = hasRoot(text);
    std::vector<std::string_view> kept;
    for (auto name : names(text)) {
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!(root && kept.empty())) {
                kept.push_back(name);
            }
            continue;
        }
        kept.push_back(name);
    }
    if (!root && kept.empty()) {
        return ".";
    }
    std::string result = root ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += kept[i];
    }
    return result;
}

std::string joinPaths(const std::string& left, const std::string& right) {
    if (right.empty()) {
        return left;
    }
    if (left.empty()) {
        return right;
    }
    return left == "/" ? left + right : left + '/' + right;
}

std::string lastElement(const std::string& normalText) {
    if (normalText == "/") {
        return {};
    }
    const auto slash = normalText.rfind('/');
    return slash == std::string::npos ? normalText : normalText.substr(slash + 1);
}

std::string parentText(const std::string& normalText) {
    const auto slash = normalText.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : normalText.substr(0, slash);
}

}  // namespace detail

// --- AbsolutePath ---

AbsolutePath::AbsolutePath() : AbsolutePath(std::string_view("/")) {}
AbsolutePath::AbsolutePath(std::filesystem::path native) : BasePath(native.native()) {}
AbsolutePath::AbsolutePath(std::string_view utf8) : BasePath(utf8) {}
AbsolutePath::AbsolutePath(const std::string& utf8) : AbsolutePath(std::string_view(utf8)) {}
AbsolutePath::AbsolutePath(const char* utf8) : AbsolutePath(std::string_view(utf8)) {}

std::string AbsolutePath::normalize(std::string_view text) { return _normalize(text); }

void AbsolutePath::validate(const std::string& text) {
    if (!hasRoot(text) || hasZeroByte(text)) {
        throw FilesystemException(FilesystemException::InvalidAbsolutePath,
                                  fmt::format("Invalid absolute path '{}'", text));
    }
}

AbsolutePath AbsolutePath::parent() const {
    return utf8() == "/" ? *this : AbsolutePath(detail::parentText(utf8()));
}

// --- RelativePath ---

RelativePath::RelativePath(std::string_view utf8) : BasePath(utf8) {}
RelativePath::RelativePath(const std::string& utf8) : RelativePath(std::string_view(utf8)) {}
RelativePath::RelativePath(const char* utf8) : RelativePath(std::string_view(utf8)) {}
RelativePath::RelativePath(const Filename& name) : RelativePath(name.utf8()) {}

std::string RelativePath::normalize(std::string_view text) {
    auto result = _normalize(text);
    return result == "." ? std::string() : result;
}

void RelativePath::validate(const std::string& text) {
    if (text.empty()) {
        return;
    }
    std::string_view reason;
    if (hasRoot(text)) {
        reason = "";
    } else if (climbsOut(text)) {
        reason = "starts with '..'";
    } else if (hasZeroByte(text)) {
        reason = "contains a zero byte";
    } else {
        return;
    }
    throw FilesystemException(FilesystemException::InvalidRelativePath,
                              fmt::format("Invalid relative path '{}' ({})", text, reason));
}

namespace {

template <typename PathType>
RelativePath relateOrRaise(const std::optional<std::string>& relative, const PathType& path,
                           const PathType& root) {
    if (!relative || climbsOut(*relative)) {
        throw FilesystemException(
            FilesystemException::RelativePathNotBelowRoot,
            fmt::format("relative path can not be created, because root '{}' is not part of "
                        "path '{}'.",
                        root, path));
    }
    return RelativePath(*relative);
}

}  // namespace

RelativePath RelativePath::create(const AbsolutePath& path, const AbsolutePath& root) {
    // The sync relates every entry it queues to the locker folder: resolving both on disk each
    // time costs a look-up per element of each, through the locker's mount.
    if (auto below = belowWithoutLinks(path.utf8(), root.utf8(), false)) {
        return RelativePath(*below);
    }
    return relateOrRaise(relativeText(path.native(), root.native()), path, root);
}

RelativePath RelativePath::createForEntry(const AbsolutePath& path, const AbsolutePath& root) {
    // Looking at the entry again costs a status request through the mount for each file the sync
    // has just hashed, since reading it made the kernel's copy of its times stale.
    if (auto below = belowWithoutLinks(path.utf8(), root.utf8(), true)) {
        return RelativePath(*below);
    }
    return create(path, root);
}

RelativePath RelativePath::create(const RelativePath& path, const RelativePath& root) {
    return relateOrRaise(relativeText(fromCurrentFolder(path), fromCurrentFolder(root)), path,
                         root);
}

bool RelativePath::isDescendantOrSelf(const RelativePath& candidate) const {
    const auto relative = relativeText(fromCurrentFolder(candidate), fromCurrentFolder(*this));
    return relative && !climbsOut(*relative);
}

RelativePath RelativePath::parent() const { return RelativePath(detail::parentText(utf8())); }

// --- Filename ---

Filename::Filename(std::string_view utf8) : BasePath(utf8) {}
Filename::Filename(const std::string& utf8) : Filename(std::string_view(utf8)) {}
Filename::Filename(const char* utf8) : Filename(std::string_view(utf8)) {}

void Filename::validate(const std::string& text) {
    if (text.empty()) {
        return;
    }
    std::string_view reason;
    if (elementCount(text) > 1) {
        reason = "";
    } else if (hasRoot(text)) {
        reason = "root path is not a filename";
    } else if (text == "." || text == "..") {
        reason = "'.' and '..' are no filenames";
    } else if (hasZeroByte(text)) {
        reason = "contains a zero byte";
    } else {
        return;
    }
    throw FilesystemException(FilesystemException::InvalidFilename,
                              fmt::format("Invalid filename '{}'. ({})", text, reason));
}

// --- convertPath ---

RelativePath convertPath(std::string_view text) {
    static constexpr std::string_view kFractionSlash = "\xE2\x81\x84";  // U+2044
    static constexpr std::string_view kOneDotLeader = "\xE2\x80\xA4";   // U+2024
    std::string converted(text);
    if (!converted.empty() && converted.front() == '/') {
        converted.replace(0, 1, kFractionSlash);
    }
    for (std::size_t i = 0; i < converted.size(); ++i) {
        if (converted[i] == '.' && (i == 0 || converted[i - 1] == '/')) {
            converted.replace(i, 1, kOneDotLeader);
        }
    }
    return RelativePath(converted);
}

}  // namespace cxfs
