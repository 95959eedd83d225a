#pragma once

#include <SQLiteCpp/Database.h>

namespace cxsync::journal::internal {

// Makes a group of statements one change. Inside a transaction the delayed journal holds, the
// group is a savepoint of it; outside one it is a transaction of its own that takes the write
// lock at once, so that a read of the group followed by its writes never meets an outdated
// snapshot. `release` makes the change (and throws when that fails); leaving the scope without it
// undoes the group. Never throws from the destructor.
class AtomicWrite {
public:
    explicit AtomicWrite(SQLite::Database& db);
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;

    void release();

private:
    SQLite::Database& m_db;
    bool m_ownTransaction = false;
    bool m_released = false;
};

}  // namespace cxsync::journal::internal
