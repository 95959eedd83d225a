#include "mountwatch/MountWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <unordered_set>

namespace mountwatch {

MountWatcher::MountWatcher(QObject* parent) : MountWatcher("/proc/self/mountinfo", parent) {}

MountWatcher::MountWatcher(const std::string& tablePath, QObject* parent) : QObject(parent) {
    m_fd = ::open(tablePath.c_str(), O_RDONLY | O_CLOEXEC);
    m_entries = MountInfo::parse(readTable());
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountWatcher::refresh);
    }
}

MountWatcher::~MountWatcher() {
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::string MountWatcher::readTable() const {
    std::string table;
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
        return table;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        table.append(buffer, static_cast<std::size_t>(n));
    }
    return table;
}

bool MountWatcher::lists(const std::string& mountPoint, const std::string& fileSystemType) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const MountEntry& entry) {
        return entry.mountPoint == mountPoint &&
               (fileSystemType.empty() || entry.fileSystemType == fileSystemType);
    });
}

namespace {

// The kernel gives a freed mount id (and a freed device number) to the next mount at once, so
// between two reads one mount can go and another take its id: a mount is its id, its device
// and its point together.
std::string identity(const MountEntry& entry) {
    return std::to_string(entry.mountId) + ' ' + entry.device + ' ' + entry.mountPoint;
}

}  // namespace

void MountWatcher::refresh() {
    std::vector<MountEntry> now = MountInfo::parse(readTable());
    std::unordered_set<std::string> before;
    std::unordered_set<std::string> after;
    for (const MountEntry& entry : m_entries) {
        before.insert(identity(entry));
    }
    for (const MountEntry& entry : now) {
        after.insert(identity(entry));
    }
    const std::vector<MountEntry> previous = std::exchange(m_entries, std::move(now));
    // Gone first, so a point mounted again ends mounted.
    for (const MountEntry& entry : previous) {
        if (!after.contains(identity(entry))) {
            emit volumeUnmounted(QString::fromStdString(entry.mountPoint));
        }
    }
    for (const MountEntry& entry : m_entries) {
        if (!before.contains(identity(entry))) {
            emit volumeMounted(QString::fromStdString(entry.mountPoint),
                               QString::fromStdString(entry.fileSystemType));
        }
    }
}

}  // namespace mountwatch
