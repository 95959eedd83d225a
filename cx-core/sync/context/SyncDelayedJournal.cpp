#include "context/SyncDelayedJournal.h"

#include <exception>
#include <utility>

#include "SyncLog.h"
#include "cxlog/Log.h"

namespace cxcore::sync {

SyncDelayedJournal::SyncDelayedJournal(const cxfs::AbsolutePath& file,
                                       const cxuuid::LockerID& lockerId,
                                       std::shared_ptr<cxsync::journal::Journal> direct)
    : DelayedJournal(file, lockerId), m_direct(std::move(direct)) {}

SyncDelayedJournal::~SyncDelayedJournal() {
    bool delaying = false;
    {
        std::lock_guard lock(m_pendingMutex);
        delaying = m_delaying;
    }
    if (delaying) {
        // The base would roll back only after this body; the kept records need the lock now.
        try {
            DelayedJournal::rollbackDelayedChanges();
        } catch (const std::exception& error) {
            cxlog::log(cxlog::Level::warning, kSyncLog, "Failed to end the journal delay: {}",
                       error.what());
        }
    }
    writePending();
}

void SyncDelayedJournal::initDelay() {
    // Under the records' lock: a direct write under way finishes before the delay takes the
    // write lock, and none starts after it.
    std::lock_guard lock(m_pendingMutex);
    DelayedJournal::initDelay();
    m_delaying = true;
}

void SyncDelayedJournal::commitDelayedChanges() {
    DelayedJournal::commitDelayedChanges();
    writePending();
}

void SyncDelayedJournal::rollbackDelayedChanges() {
    DelayedJournal::rollbackDelayedChanges();
    writePending();
}

void SyncDelayedJournal::storeUploadedRecord(const cxsync::journal::UploadedRecord& record) {
    std::lock_guard lock(m_pendingMutex);
    if (m_delaying) {
        m_pending.push_back(record);
        return;
    }
    m_direct->setUploadedRecord(record);
}

std::vector<cxsync::journal::UploadedRecord> SyncDelayedJournal::pendingUploadedRecords() const {
    std::lock_guard lock(m_pendingMutex);
    return m_pending;
}

void SyncDelayedJournal::writePending() noexcept {
    std::lock_guard lock(m_pendingMutex);
    m_delaying = false;
    std::vector<cxsync::journal::UploadedRecord> pending;
    pending.swap(m_pending);
    if (pending.empty()) {
        return;
    }
    // All in one commit: the journal lies inside the locker's mount, where each commit costs
    // several writes and a sync of the file. One by one only when the group fails, so that one
    // bad record does not lose the others.
    try {
        m_direct->write_atomically([&] {
            for (const auto& record : pending) {
                m_direct->setUploadedRecord(record);
            }
        });
        return;
    } catch (const std::exception&) {
    }
    for (const auto& record : pending) {
        try {
            m_direct->setUploadedRecord(record);
        } catch (const std::exception& error) {
            cxlog::log(cxlog::Level::warning, kSyncLog,
                       "Failed to store the record of uploaded object '{}': {}",
                       record.cloudId.toString(), error.what());
        }
    }
}

}  // namespace cxcore::sync
