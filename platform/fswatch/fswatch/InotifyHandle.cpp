/*
 * Wraps one inotify descriptor: a socket notifier calls drain() when it is readable, and drain()
 * splits what it reads into events for the callback. The callback may destroy the handle, which a
 * shared flag lets drain() notice.
 */
#include "fswatch/InotifyHandle.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace fswatch {

InotifyHandle::InotifyHandle(std::function<void(const InotifyEvent&)> onEvent)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_onEvent(std::move(onEvent)) {
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
}

InotifyHandle::~InotifyHandle() {
    *m_alive = false;
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

int InotifyHandle::addWatch(const QByteArray& path, std::uint32_t mask) const {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    return ::inotify_add_watch(m_fd, path.constData(), mask);
}

void InotifyHandle::removeWatch(int wd) const {
    if (m_fd >= 0) {
        ::inotify_rm_watch(m_fd, wd);
    }
}

void InotifyHandle::drain() {
    // Own copy of the flag, since the member is gone if the callback destroys this object.
    const std::shared_ptr<bool> alive = m_alive;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The descriptor does not block, so an empty queue ends the loop here with EAGAIN.
        if (n <= 0) {
            return;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event header;
            // Copied out rather than cast, as the bytes are a plain char buffer.
            std::memcpy(&header, buffer + at, sizeof header);
            InotifyEvent event;
            event.wd = header.wd;
            event.mask = header.mask;
            if (header.len > 0) {
                const char* name = buffer + at + sizeof(inotify_event);
                // The name is padded with NULs; names themselves hold any byte but NUL and '/'.
                event.name = QByteArray(name, static_cast<int>(::strnlen(name, header.len)));
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + header.len);
            m_onEvent(event);
            // From here on m_fd and m_onEvent may no longer exist; the remaining events are
            // dropped.
            if (!*alive) {
                return;
            }
        }
    }
}

}  // namespace fswatch
