#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "sync/journal/DelayedJournal.h"

namespace cxcore::sync {

// The delayed journal of a sync context. While a delay is active it holds the journal file's
// write lock, so a write through the direct journal (the record of a fresh upload, made by the
// push in the middle of the local phase) would wait for it and then fail. Such records are
// therefore handed to this journal: written through the direct journal at once when no delay
// is active, kept in memory while one is, and written as soon as it ends, committed or rolled
// back (the uploads happened either way).
//
// Thread safety: as the delayed journal; the kept records have a lock of their own.
class SyncDelayedJournal : public cxsync::journal::DelayedJournal {
public:
    SyncDelayedJournal(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId,
                       std::shared_ptr<cxsync::journal::Journal> direct);
    // Ends a delay still active (rolled back) and writes the kept records; failures are logged.
    ~SyncDelayedJournal() override;

    void initDelay() override;
    // After a successful commit the kept records are written; a commit that fails keeps the
    // delay, and the records, until a rollback or the destructor.
    void commitDelayedChanges() override;
    void rollbackDelayedChanges() override;

    // Throws SQLite::Exception when written at once and the write fails. A record kept for later
    // that then fails to be written is logged ("sync", warning) and lost: it only saves a later
    // upload of the same content.
    void storeUploadedRecord(const cxsync::journal::UploadedRecord& record);
    // The records waiting for the delay to end, in the order they came.
    std::vector<cxsync::journal::UploadedRecord> pendingUploadedRecords() const;

private:
    void writePending() noexcept;

    std::shared_ptr<cxsync::journal::Journal> m_direct;
    mutable std::mutex m_pendingMutex;
    bool m_delaying = false;
    std::vector<cxsync::journal::UploadedRecord> m_pending;
};

}  // namespace cxcore::sync
