#pragma once

#include <sys/stat.h>

#include <atomic>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace cryptfs::openfiletable {

// The identity of a backing inode; hard links share it.
struct QIno {
    uint64_t Dev = 0;
    uint64_t Ino = 0;

    static QIno FromStat(const struct stat& st) {
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }
    auto operator<=>(const QIno&) const = default;
};

// A reader-writer lock whose exclusive acquisition counts one more write operation.
// Also offers the standard lock names, for std::unique_lock and std::shared_lock.
class countingMutex {
public:
    explicit countingMutex(std::atomic<uint64_t>& counter) : m_counter(counter) {}

    void Lock() {
        m_lock.lock();
        m_counter.fetch_add(1);
    }
    void Unlock() { m_lock.unlock(); }
    void RLock() { m_lock.lock_shared(); }
    void RUnlock() { m_lock.unlock_shared(); }

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    void lock_shared() { RLock(); }
    void unlock_shared() { RUnlock(); }

private:
    std::shared_mutex m_lock;
    std::atomic<uint64_t>& m_counter;
};

// What every open handle of one inode shares. Lock order: ContentLock, then IDLock.
struct Entry {
    explicit Entry(std::atomic<uint64_t>& writeOps) : ContentLock(writeOps) {}

    int refCount = 0;  // under the table lock only
    countingMutex ContentLock;
    // The file ID of the header, or empty until read or created. Written under ContentLock
    // exclusive, or under ContentLock shared together with IDLock.
    std::vector<uint8_t> ID;
    std::mutex IDLock;
};

// Open inodes and the count of exclusive content operations. Thread-safe; the table lock is
// held only for the map and count changes, never while a content lock is taken.
class Table {
public:
    // The inode's entry, created on first use; counts one more handle.
    std::shared_ptr<Entry> Register(QIno qi);
    // Counts one handle less; the entry (and its cached ID) goes with the last one.
    void Unregister(QIno qi);
    // Distinct inodes with open handles.
    size_t CountOpenFiles() const;
    uint64_t WriteOpCount() const { return m_writeOpCount.load(); }

private:
    std::atomic<uint64_t> m_writeOpCount{0};
    mutable std::mutex m_mutex;
    std::map<QIno, std::shared_ptr<Entry>> m_entries;
};

// The process-wide table.
Table& table();
inline std::shared_ptr<Entry> Register(QIno qi) {
    return table().Register(qi);
}
inline void Unregister(QIno qi) {
    table().Unregister(qi);
}
inline size_t CountOpenFiles() {
    return table().CountOpenFiles();
}
inline uint64_t WriteOpCount() {
    return table().WriteOpCount();
}

}  // namespace cryptfs::openfiletable
