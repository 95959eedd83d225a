#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace fswatch {

// One inotify event as read: the watch, its mask and the entry's name (raw bytes, may be empty).
struct InotifyEvent {
    int wd = -1;
    std::uint32_t mask = 0;
    QByteArray name;
};

// An inotify instance whose events are read on the thread that made it, when its descriptor is
// readable. Not copyable; closes the descriptor on destruction.
class InotifyHandle {
public:
    explicit InotifyHandle(std::function<void(const InotifyEvent&)> onEvent);
    ~InotifyHandle();
    InotifyHandle(const InotifyHandle&) = delete;
    InotifyHandle& operator=(const InotifyHandle&) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The watch descriptor, or -1 with errno set.
    int addWatch(const QByteArray& path, std::uint32_t mask) const;
    void removeWatch(int wd) const;
    // Reads and delivers every queued event now.
    void drain();

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(const InotifyEvent&)> m_onEvent;
    // Cleared on destruction: a receiver may end the watch while it is told.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace fswatch
