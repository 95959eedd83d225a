#pragma once

#include <SQLiteCpp/Database.h>

namespace cxsync::journal::internal {

// Makes a group of statements one change. A savepoint rather than BEGIN, so that the group nests
// inside a transaction the delayed journal holds and is atomic on its own outside one.
// `release` makes the change (and throws when that fails); leaving the scope without it undoes
// the group. Never throws from the destructor.
class AtomicWrite {
public:
    explicit AtomicWrite(SQLite::Database& db);
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;

    void release();

private:
    SQLite::Database& m_db;
    bool m_released = false;
};

}  // namespace cxsync::journal::internal
