/*
 * Keeps one shared Entry per open inode in a map, counted up by Register and down by Unregister
 * under the table mutex.
 */
#include "internal/openfiletable/OpenFileTable.h"

#include "internal/tlog/Log.h"

namespace cryptfs::openfiletable {

std::shared_ptr<Entry> Table::Register(QIno qi) {
    std::lock_guard lock(m_mutex);
    auto& entry = m_entries[qi];
    if (!entry) {
        entry = std::make_shared<Entry>(m_writeOpCount);
    }
    entry->refCount++;
    return entry;
}

void Table::Unregister(QIno qi) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(qi);
    if (it == m_entries.end()) {
        tlog::Fatal("openfiletable: Unregister of unknown inode dev={} ino={}", qi.Dev, qi.Ino);
    }
    // Erasing drops only the map's reference: a caller still holding the pointer keeps the old
    // Entry, while the next Register makes a new one.
    if (--it->second->refCount == 0) {
        m_entries.erase(it);
    }
}

size_t Table::CountOpenFiles() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

Table& table() {
    static Table* t = new Table();  // used until the process ends
    return *t;
}

}  // namespace cryptfs::openfiletable
