#include "sync/journal/DelayedJournal.h"

#include <sqlite3.h>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include "cxlog/Log.h"
#include "sync/CxSyncException.h"
#include "sync/journal/internal/Connection.h"

namespace cxsync::journal {
namespace {
constexpr std::string_view kDelayedJournalLog = "delayedJournal";
constexpr std::uint32_t kCommitFailed = 1;
}  // namespace

DelayedJournal::DelayedJournal(const cxfs::AbsolutePath& file, const cxuuid::LockerID& lockerId)
    : Journal(file, lockerId) {}

DelayedJournal::~DelayedJournal() {
    if (m_transaction) {
        cxlog::log(cxlog::Level::debug, kDelayedJournalLog,
                   "Delayed changes weren't commited to the journal. Changes will be rollback.");
        std::lock_guard lock(mutex());
        m_transaction.reset();
    }
}

void DelayedJournal::initDelay() {
    std::lock_guard lock(mutex());
    auto& db = connection().db();
    if (m_transaction && sqlite3_get_autocommit(db.getHandle()) != 0) {
        // A failed commit that SQLite already rolled back: drop the holder now, before a new
        // BEGIN, or its ROLLBACK would end the new transaction.
        m_transaction.reset();
    }
    // IMMEDIATE: with the write lock taken up front, a read inside the delay followed by a write
    // can never find its snapshot outdated by the other connection.
    m_transaction =
        std::make_unique<SQLite::Transaction>(db, SQLite::TransactionBehavior::IMMEDIATE);
}

void DelayedJournal::commitDelayedChanges() {
    cxlog::log(cxlog::Level::debug, kDelayedJournalLog, "Commiting delayed changes");
    std::lock_guard lock(mutex());
    if (!m_transaction) {
        cxlog::log(cxlog::Level::debug, kDelayedJournalLog,
                   "Transaction not initialized. Commit skipped");
        return;
    }
    try {
        m_transaction->commit();
    } catch (const SQLite::Exception& error) {
        cxlog::log(cxlog::Level::debug, kDelayedJournalLog, "Failed to commit changes. Error: {}",
                   error.getErrorStr());
        throw CxSyncException(kCommitFailed, fmt::format("Failed to commit delayed changes. Error: '{}'",
                                                         error.getErrorStr()));
    }
    m_transaction.reset();
}

void DelayedJournal::rollbackDelayedChanges() {
    cxlog::log(cxlog::Level::debug, kDelayedJournalLog, "Rollbacking delayed changes");
    std::lock_guard lock(mutex());
    m_transaction.reset();
}

}  // namespace cxsync::journal
