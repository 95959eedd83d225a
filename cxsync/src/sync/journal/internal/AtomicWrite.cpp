/*
 * Opens a transaction or savepoint on construction; the destructor undoes it unless release
 * succeeded, so a COMMIT that throws is still rolled back.
 */
#include "sync/journal/internal/AtomicWrite.h"

#include <sqlite3.h>

namespace cxsync::journal::internal {

AtomicWrite::AtomicWrite(SQLite::Database& db)
    : m_db(db), m_ownTransaction(sqlite3_get_autocommit(db.getHandle()) != 0) {
    m_db.exec(m_ownTransaction ? "BEGIN IMMEDIATE" : "SAVEPOINT journal_write");
}

AtomicWrite::~AtomicWrite() {
    if (m_released) {
        return;
    }
    if (m_ownTransaction) {
        m_db.tryExec("ROLLBACK");
    } else {
        // ROLLBACK TO leaves the savepoint open, so RELEASE must follow to remove it.
        m_db.tryExec("ROLLBACK TO journal_write");
        m_db.tryExec("RELEASE journal_write");
    }
}

void AtomicWrite::release() {
    m_db.exec(m_ownTransaction ? "COMMIT" : "RELEASE journal_write");
    m_released = true;
}

}  // namespace cxsync::journal::internal
