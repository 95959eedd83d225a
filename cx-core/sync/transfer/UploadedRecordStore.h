#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "sync/journal/Records.h"

namespace cxsync::journal {
class Journal;
}

namespace cxcore::sync {

// Where a push leaves its uploaded-object records. While the delayed journal holds its write
// transaction (the local phase of a sync), a write on the direct journal would wait for it and
// then fail, so records are kept in memory until the delay ends and written then.
//
// Thread-safe. Journal errors (SQLite::Exception) come from store() outside a delay and from
// release(); records that could not be written stay kept for the next release().
class UploadedRecordStore {
public:
    explicit UploadedRecordStore(std::shared_ptr<cxsync::journal::Journal> journal);

    void store(const cxsync::journal::UploadedRecord& record);
    // The delayed journal's transaction begins: records are kept from now on.
    void hold();
    // The transaction ended (committed or rolled back): every kept record is written, in order.
    void release();

    bool held() const;
    std::vector<cxsync::journal::UploadedRecord> kept() const;

private:
    void writeKeptLocked();

    std::shared_ptr<cxsync::journal::Journal> m_journal;
    mutable std::mutex m_mutex;
    bool m_held = false;
    std::vector<cxsync::journal::UploadedRecord> m_kept;
};

}  // namespace cxcore::sync
