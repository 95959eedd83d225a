/*
 * Supplies numbered test values and a fixture that opens one journal file in a temporary folder.
 * The builders turn a small number into IDs, checksums, keys and records, so a test can rebuild an
 * expected value from the same number instead of keeping it. The fixture opens its journal on
 * first use, and its raw helpers reach the same file over a short-lived second connection.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SQLiteCpp/Database.h>

#include <fmt/format.h>

#include "support/TempDir.h"
#include "sync/journal/Journal.h"
#include "sync/journal/internal/Codec.h"
#include "sync/journal/internal/ProcessShmVfs.h"

namespace cxsync::test {

using cxtest::TempDir;

// The number fills the last twelve digits in decimal, so nodeId(7) ends in 000000000007.
inline cxuuid::NodeID nodeId(int n) {
    return journal::internal::uuidFromText<cxuuid::NodeID>(
        fmt::format("00000000-0000-4000-8000-{:012d}", n));
}
inline cxuuid::CloudFileID cloudId(int n) {
    return journal::internal::uuidFromText<cxuuid::CloudFileID>(
        fmt::format("c0000000-0000-4000-8000-{:012d}", n));
}
inline cxuuid::LockerID lockerId() {
    return journal::internal::uuidFromText<cxuuid::LockerID>(
        "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");
}
// Decimal digits are read as hex text: sha1(42) has the last byte 0x42, not 42.
inline Sha1 sha1(int n) { return journal::internal::sha1FromHex(fmt::format("{:040d}", n)); }

// Every number-based field moves with n: n = 1 gives size 101, local ID 1001 and time 1700000001.
// Records built from different numbers therefore differ in all of these.
inline journal::FileRecord fileRecord(const std::string& path, int n) {
    return journal::FileRecord::createFile(cxfs::RelativePath(path), nodeId(n), FileSize(100 + n),
                                           LocalFileId(1000 + n), 1700000000 + n, sha1(n),
                                           RemoteUrl(cloudId(n)));
}
inline journal::FileRecord directoryRecord(const std::string& path, int n) {
    return journal::FileRecord(cxfs::RelativePath(path), nodeId(n), FileSize(0),
                               LocalFileId(1000 + n), 1700000000 + n, NodeType::directory,
                               std::nullopt, std::nullopt);
}

// Key bytes count up from the seed and wrap at 256, while the two masks keep iv and tag different:
// seed 1 gives 0x5b and 0xa4.
inline FileKey fileKey(std::uint8_t seed) {
    FileKey key;
    for (std::size_t i = 0; i < key.key.size(); ++i) {
        key.key[i] = static_cast<std::uint8_t>(seed + i);
    }
    key.iv.fill(static_cast<std::uint8_t>(seed ^ 0x5a));
    key.tag.fill(static_cast<std::uint8_t>(seed ^ 0xa5));
    return key;
}

// A journal file in a fresh folder, and a second plain connection to look at or plant rows.
class JournalFixture : public ::testing::Test {
protected:
    cxfs::AbsolutePath file() const { return cxfs::AbsolutePath((m_dir / "journal.db").string()); }

    // After m_journal.reset() the next call opens the same file again, which is how tests exercise
    // a reopen.
    journal::Journal& journal() {
        if (!m_journal) {
            m_journal = std::make_unique<journal::Journal>(file(), lockerId());
        }
        return *m_journal;
    }

    // Runs a statement on a connection of its own (the journal's own is not reachable), through
    // the journal's VFS: its write-ahead-log index lives in this process's memory.
    void raw(const std::string& statement) {
        // Opening the journal first makes sure the file exists, as the connection below is opened
        // without OPEN_CREATE.
        journal();
        SQLite::Database db(file().utf8(), SQLite::OPEN_READWRITE, 5000,
                            journal::internal::processShmVfs());
        db.exec(statement);
    }
    long long rawCount(const std::string& table) {
        journal();
        SQLite::Database db(file().utf8(), SQLite::OPEN_READONLY, 5000,
                            journal::internal::processShmVfs());
        return db.execAndGet("SELECT count(*) FROM " + table).getInt64();
    }

    // Declared before m_journal, so the journal is destroyed first and its folder afterwards.
    TempDir m_dir;
    std::unique_ptr<journal::Journal> m_journal;
};

}  // namespace cxsync::test
