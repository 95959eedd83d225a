#include "shell/housekeeping/StuckLockers.h"

#include <filesystem>
#include <string_view>

namespace cofferix {

namespace {

bool ownedBy(std::string_view superOptions, uid_t uid) {
    const std::string wanted = "user_id=" + std::to_string(uid);
    while (!superOptions.empty()) {
        const std::size_t comma = superOptions.find(',');
        if (superOptions.substr(0, comma) == wanted) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        superOptions.remove_prefix(comma + 1);
    }
    return false;
}

bool strictlyBelow(const std::filesystem::path& point, const std::string& root) {
    if (root.empty()) {
        return false;
    }
    const std::filesystem::path base = std::filesystem::path(root).lexically_normal();
    const std::filesystem::path relative = point.lexically_relative(base);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

bool endsWithLocker(const std::string& name) {
    static constexpr std::string_view suffix = ".locker";
    return name.size() >= suffix.size() &&
           std::string_view(name).substr(name.size() - suffix.size()) == suffix;
}

}  // namespace

std::vector<std::string> stuckLockerPoints(const std::vector<mountwatch::MountEntry>& table,
                                           uid_t uid, const std::vector<std::string>& roots) {
    std::vector<std::string> points;
    for (const mountwatch::MountEntry& entry : table) {
        const std::filesystem::path point =
            std::filesystem::path(entry.mountPoint).lexically_normal();
        if (entry.fileSystemType != mountwatch::kLockerFileSystemType || !ownedBy(entry.superOptions, uid) ||
            !point.is_absolute() || !endsWithLocker(point.filename().string())) {
            continue;
        }
        for (const std::string& root : roots) {
            if (strictlyBelow(point, root)) {
                points.push_back(entry.mountPoint);
                break;
            }
        }
    }
    return points;
}

}  // namespace cofferix
