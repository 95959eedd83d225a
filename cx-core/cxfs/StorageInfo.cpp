#include "cxfs/StorageInfo.h"

#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <fmt/format.h>

#include "cxfs/FilesystemException.h"
#include "cxfs/detail/SystemText.h"

namespace cxfs {

namespace {

[[noreturn]] void raiseVolumeInfo(const AbsolutePath& path, const std::string& detail) {
    throw FilesystemException(FilesystemException::VolumeInfoFailed,
                              fmt::format("Failed to retrieve volume info '{}'. Error: '{}'", path,
                                          detail));
}

// The mount table escapes blanks, tabs, newlines and backslashes as three octal digits.
std::string unescapeMountField(std::string_view field) {
    std::string result;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            result += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 3)), nullptr, 8));
            i += 3;
        } else {
            result += field[i];
        }
    }
    return result;
}

bool isAtOrBelow(std::string_view path, std::string_view mountPoint) {
    if (mountPoint == "/") {
        return true;
    }
    return path.substr(0, mountPoint.size()) == mountPoint &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The type of the mount that holds the resolved path: the longest mount point above it, the
// later line when one point carries several mounts (the last one is on top).
std::optional<std::string> mountTypeOf(const std::string& resolved) {
    std::ifstream table("/proc/self/mountinfo");
    if (!table) {
        return std::nullopt;
    }
    std::optional<std::string> type;
    std::size_t bestLength = 0;
    std::string line;
    while (std::getline(table, line)) {
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        if (!(fields >> id >> parent >> device >> root >> mountPoint)) {
            continue;
        }
        while (fields >> field && field != "-") {
        }
        std::string fsType;
        if (!(fields >> fsType)) {
            continue;
        }
        const auto point = unescapeMountField(mountPoint);
        if (isAtOrBelow(resolved, point) && point.size() >= bestLength) {
            bestLength = point.size();
            type = fsType;
        }
    }
    return type;
}

std::string lowerCase(std::string text) {
    for (auto& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

StorageInfo::StorageInfo(AbsolutePath path) : m_path(std::move(path)) { doStat(); }

void StorageInfo::refresh() { doStat(); }

void StorageInfo::doStat() {
    struct statvfs status {};
    if (::statvfs(m_path.utf8().c_str(), &status) != 0) {
        raiseVolumeInfo(m_path, detail::systemText(errno));
    }
    m_readOnly = (status.f_flag & ST_RDONLY) != 0;
    m_blockSize = status.f_frsize;

    char resolved[PATH_MAX];
    if (::realpath(m_path.utf8().c_str(), resolved) == nullptr) {
        raiseVolumeInfo(m_path, detail::systemText(errno));
    }
    const auto type = mountTypeOf(resolved);
    if (!type) {
        raiseVolumeInfo(m_path, "no mount holds the path");
    }
    m_fileSystemType = lowerCase(*type);

    // Free and available are both what an unprivileged writer may still use.
    m_bytesTotal = static_cast<std::uint64_t>(status.f_blocks) * status.f_frsize;
    m_bytesAvailable = static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    m_bytesFree = m_bytesAvailable;
}

bool isHidden(const AbsolutePath& path) {
    const auto name = path.filename().utf8();
    return !name.empty() && name.front() == '.';
}

bool hideFile(const AbsolutePath& path) { return isHidden(path); }

bool unhideFile(const AbsolutePath& path) {
    const auto name = path.filename().utf8();
    return !name.empty() && name.front() != '.';
}

}  // namespace cxfs
