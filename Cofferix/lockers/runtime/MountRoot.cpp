/*
 * Chooses the folder below which lockers are mounted and clears old mount points out of it. The
 * settings yield an ordered list of normalized candidates; choose() judges each, creates it where
 * needed and judges it again, and the first to pass wins. path() runs that choice once and shares
 * the result between threads, and prepare() starts from it. Cleaning compares names with the mount
 * table before touching anything on disk, so both sides must spell paths the same way.
 */
#include "lockers/runtime/MountRoot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include "VexoLogger/Logger.h"
#include "foundation/DeploymentConfig.h"

namespace cofferix {

namespace {

constexpr std::string_view kLockerSuffix = ".locker";
constexpr const char* kVolumesBelow = "/Cofferix/Volumes";

// The size check comes first because a shorter name would make the subtraction wrap round and
// substr() throw. The bare name ".locker" counts as a match.
bool endsWithLocker(std::string_view name) {
    return name.size() >= kLockerSuffix.size() &&
           name.substr(name.size() - kLockerSuffix.size()) == kLockerSuffix;
}

// mkdir -p with mode 0700 for what it makes; an existing folder is left as it is.
bool makeFolders(const std::filesystem::path& path) {
    std::filesystem::path made;
    // Each round adds one component: "/a/b" tries "/", then "/a", then "/a/b". EEXIST is also what
    // mkdir reports for a plain file, so success here doesn't prove that the last component is a
    // folder; choose() checks that afterwards.
    for (const auto& part : path) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

}  // namespace

MountRoot::Settings MountRoot::Settings::fromEnvironment() {
    Settings settings;
    settings.configured = DeploymentConfig::current().lockersMountRoot;
    settings.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    settings.cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    // A variable that is set but empty is treated like one that is missing.
    if (settings.cacheHome.isEmpty()) {
        settings.cacheHome = QDir::homePath() + QStringLiteral("/.cache");
    }
    settings.uid = ::getuid();
    return settings;
}

MountRoot::MountRoot(Settings settings, vexo::Logger& logger)
    : m_settings(std::move(settings)), m_logger(logger) {}

std::vector<std::string> MountRoot::lockerMountRoots() const {
    std::vector<std::string> roots;
    if (!m_settings.configured.isEmpty()) {
        roots.push_back(m_settings.configured.toStdString());
    }
    if (!m_settings.runtimeDir.isEmpty()) {
        roots.push_back(m_settings.runtimeDir.toStdString() + kVolumesBelow);
    }
    if (!m_settings.cacheHome.isEmpty()) {
        roots.push_back(m_settings.cacheHome.toStdString() + kVolumesBelow);
    }
    for (std::string& root : roots) {
        // "/run/x/../y/" becomes "/run/y": lexically_normal() resolves the dots without touching
        // the disk, and the loop below drops the trailing slash it leaves. A lone "/" stays.
        root = std::filesystem::path(root).lexically_normal().string();
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
    }
    return roots;
}

bool MountRoot::acceptable(const std::string& candidate, uid_t uid, std::string& why) {
    const std::filesystem::path path(candidate);
    if (!path.is_absolute()) {
        why = "not an absolute path";
        return false;
    }
    // Whole components are tested, so "/a/x.locker/b" is refused while "/a/x.lockers/b" passes.
    for (const auto& part : path) {
        if (endsWithLocker(part.native())) {
            why = "inside a locker folder";
            return false;
        }
    }
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
        // A missing folder is fine, since choose() makes it next. Other errors refuse the
        // candidate and leave `why` empty.
        return errno == ENOENT;
    }
    if (S_ISLNK(info.st_mode)) {
        why = "a symbolic link";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = "not a folder";
        return false;
    }
    if (info.st_uid != uid) {
        why = "owned by another user";
        return false;
    }
    return true;
}

std::optional<std::string> MountRoot::choose() const {
    for (const std::string& candidate : lockerMountRoots()) {
        std::string why;
        if (!acceptable(candidate, m_settings.uid, why)) {
            m_logger.error("Refused locker mount root " + candidate + ": " + why);
            continue;
        }
        if (!makeFolders(candidate)) {
            m_logger.error("Refused locker mount root " + candidate + ": " + std::strerror(errno));
            continue;
        }
        // Made now or found: judged again, since the walk may have met something new.
        if (!acceptable(candidate, m_settings.uid, why) || ::chmod(candidate.c_str(), 0700) != 0) {
            // An empty `why` means that lstat() or chmod() failed, so errno supplies the text.
            m_logger.error("Refused locker mount root " + candidate + ": " +
                           (why.empty() ? std::string(std::strerror(errno)) : why));
            continue;
        }
        return candidate;
    }
    m_logger.error("No usable locker mount root");
    return std::nullopt;
}

std::optional<std::string> MountRoot::path() const {
    // A failed choice is kept as well: once every candidate was refused, later calls return
    // nullopt without trying again.
    std::call_once(m_chosen, [this] { m_path = choose(); });
    return m_path;
}

void MountRoot::prepare() const {
    const std::optional<std::string> root = path();
    if (!root) {
        return;
    }
    std::unordered_set<std::string> listed;
    for (const mountwatch::MountEntry& entry : m_settings.mountTable()) {
        // Normalized like the root, so that the lookup of `full` below compares equal spellings.
        listed.insert(std::filesystem::path(entry.mountPoint).lexically_normal().string());
    }
    const int rootFd = ::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0) {
        return;
    }
    // closedir() closes the descriptor it was given, so it gets a duplicate; rootFd is still
    // needed for the calls below. The names are collected first, so no folder is removed while the
    // listing is being read.
    DIR* folder = ::fdopendir(::dup(rootFd));
    std::vector<std::string> names;
    while (folder) {
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (folder) {
        ::closedir(folder);
    }
    for (const std::string& name : names) {
        const std::string full = *root + "/" + name;
        // A listed point may be a dead mount: touching it could hang.
        if (listed.contains(full)) {
            continue;
        }
        struct stat info {};
        // The link itself is examined, not its target, so links and plain files are left alone.
        if (::fstatat(rootFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode)) {
            continue;
        }
        if (::unlinkat(rootFd, name.c_str(), AT_REMOVEDIR) == 0) {
            m_logger.debug("Removed leftover mount point " + full);
            continue;
        }
        // Kept for the log line, because openat() and fchmod() may change errno.
        const int error = errno;
        if (error == ENOTEMPTY || error == EEXIST) {
            const int fd =
                ::openat(rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                (void)::fchmod(fd, 0500);
                ::close(fd);
            }
        }
        m_logger.debug("Kept leftover mount point " + full + ": " + std::strerror(error));
    }
    ::close(rootFd);
}

}  // namespace cofferix
