#include "sync/journal/internal/AtomicWrite.h"

namespace cxsync::journal::internal {

AtomicWrite::AtomicWrite(SQLite::Database& db) : m_db(db) {
    m_db.exec("SAVEPOINT journal_write");
}

AtomicWrite::~AtomicWrite() {
    if (!m_released) {
        m_db.tryExec("ROLLBACK TO journal_write");
        m_db.tryExec("RELEASE journal_write");
    }
}

void AtomicWrite::release() {
    m_db.exec("RELEASE journal_write");
    m_released = true;
}

}  // namespace cxsync::journal::internal
