#pragma once

#include <SQLiteCpp/Database.h>

#include <memory>
#include <string>

namespace cxcore::icons_db::internal {

// One open icon cache: the database, opened for reading and writing (created when missing) with
// no busy timeout, and its two tables created in one transaction. Not thread safe: the cache's
// mutex guards it. Throws SQLite::Exception.
class Connection {
public:
    explicit Connection(const std::string& utf8Path);

    SQLite::Database& db() noexcept { return *m_db; }

private:
    std::unique_ptr<SQLite::Database> m_db;
};

}  // namespace cxcore::icons_db::internal
