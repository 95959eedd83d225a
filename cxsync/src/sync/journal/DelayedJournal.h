#pragma once

#include <memory>

#include "sync/journal/Journal.h"

namespace SQLite {
class Transaction;
}

namespace cxsync::journal {

// A journal that can hold one transaction open across many operations, so that a batch of
// writes becomes visible, or is discarded, as a whole. Without initDelay it behaves as the
// plain journal. A held transaction is never committed implicitly.
class DelayedJournal : public Journal {
public:
    DelayedJournal(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId);
    // Rolls back a transaction still held.
    ~DelayedJournal() override;

    // Begins holding a transaction; later writes of this instance join it. It takes the write
    // lock of the file at once, waiting for the other connection's transaction as a write does.
    // Throws SQLite::Exception when a delay is already active (it stays active).
    virtual void initDelay();
    // Makes the delayed writes permanent. Without a delay it only logs. Throws CxSyncException
    // type 1 when the commit fails; the transaction then stays held until a rollback or the
    // destructor.
    virtual void commitDelayedChanges();
    // Discards the delayed writes; without a delay it only logs.
    virtual void rollbackDelayedChanges();

private:
    std::unique_ptr<SQLite::Transaction> m_transaction;
};

}  // namespace cxsync::journal
