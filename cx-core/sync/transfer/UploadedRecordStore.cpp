/*
 * Queues records between hold() and release() and otherwise passes them straight to the journal,
 * all under one mutex that stays locked during the journal writes, so a concurrent store() cannot
 * slip in between kept records.
 */
#include "transfer/UploadedRecordStore.h"

#include <utility>

#include "sync/journal/Journal.h"

namespace cxcore::sync {

UploadedRecordStore::UploadedRecordStore(std::shared_ptr<cxsync::journal::Journal> journal)
    : m_journal(std::move(journal)) {}

void UploadedRecordStore::store(const cxsync::journal::UploadedRecord& record) {
    std::lock_guard lock(m_mutex);
    if (m_held) {
        m_kept.push_back(record);
        return;
    }
    m_journal->setUploadedRecord(record);
}

void UploadedRecordStore::hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void UploadedRecordStore::release() {
    std::lock_guard lock(m_mutex);
    m_held = false;
    writeKeptLocked();
}

// The caller already holds m_mutex, which is not recursive.
void UploadedRecordStore::writeKeptLocked() {
    while (!m_kept.empty()) {
        m_journal->setUploadedRecord(m_kept.front());
        // Erased only after the write has returned, so a record whose write throws stays first in
        // the queue.
        m_kept.erase(m_kept.begin());
    }
}

bool UploadedRecordStore::held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

std::vector<cxsync::journal::UploadedRecord> UploadedRecordStore::kept() const {
    std::lock_guard lock(m_mutex);
    return m_kept;
}

}  // namespace cxcore::sync
