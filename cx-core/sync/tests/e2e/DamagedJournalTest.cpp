// A device whose journal a killed sync left with a torn cipher block syncs again.
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/CipherFile.h"
#include "support/TwoDevices.h"
#include "sync/common/HiddenDirectories.h"
#include "sync/journal/Journal.h"
#include "sync/journal/internal/Connection.h"

namespace {

using e2e::Device;

struct DamageCase {
    const char* name;
    // The database's first block, or a block of the write-ahead log left by the last sync.
    bool database;
};

class DamagedJournalSync : public e2e::TwoDevices, public testing::WithParamInterface<DamageCase> {
protected:
    std::string journalOf(const Device& device) const {
        return (cxsync::common::createJournalsDirectory(device.root()) /
                cxsync::journal::Journal::generateDbName(device.locker()))
            .utf8();
    }

    void write(const Device& device, const std::string& path, const std::string& content) {
        device.write(path, content);
        m_files[path] = content;
    }

    // Tears the block while the device's volume is down, so that no page of it stays cached.
    void tear(Device& device, const std::string& file, std::uint64_t block) {
        const auto cipher = cxsync::test::cipherFileOf(device.place().cipher, file);
        device.unmount();
        cxsync::test::tearCipherBlock(cipher, block);
        device.mount();
    }

    std::vector<std::string> expectedEntries() const {
        const auto entries = e2e::withFolders(filePaths());
        return {entries.begin(), entries.end()};
    }

    std::vector<std::string> filePaths() const {
        std::vector<std::string> paths;
        for (const auto& [path, content] : m_files) {
            paths.push_back(path);
        }
        return paths;
    }

    std::map<std::string, std::string> m_files;
};

TEST_P(DamagedJournalSync, SyncsAgainWithNoFileLostAndNoConflictCopy) {
    write(m_laptop, "laptop/notes.txt", "the laptop's notes");
    write(m_laptop, "laptop/deep/plan.txt", "the laptop's plan");
    m_laptop.settle();
    write(m_desktop, "desktop/loaded.txt", "loaded on the laptop");
    m_desktop.settle();
    m_laptop.settle();
    m_laptop.syncLoading({"desktop/loaded.txt"});
    write(m_desktop, "desktop/report.txt", "the desktop's report");
    write(m_desktop, "desktop/todo.txt", "the desktop's list");
    m_desktop.settle();

    // The desktop's new files come in as placeholders. A kill leaves that sync's commits only in
    // the write-ahead log, as another connection that stays open does.
    const auto journal = journalOf(m_laptop);
    auto holder = cxsync::journal::internal::openJournalDatabase(journal);
    m_laptop.sync();
    ASSERT_TRUE(m_laptop.offloaded("desktop/report.txt"));
    ASSERT_FALSE(m_laptop.offloaded("desktop/loaded.txt"));
    ASSERT_EQ(sqlite3_db_config(holder->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr),
              SQLITE_OK);
    holder.reset();
    ASSERT_TRUE(std::filesystem::exists(journal + "-wal"));

    if (GetParam().database) {
        // What the log held is in the database now; the database's first block is torn.
        cxsync::journal::internal::openJournalDatabase(journal);
        ASSERT_FALSE(std::filesystem::exists(journal + "-wal"));
        tear(m_laptop, journal, 0);
    } else {
        tear(m_laptop, journal + "-wal", 1);
    }

    m_laptop.settle();
    m_desktop.settle();
    m_laptop.settle();
    EXPECT_TRUE(
        std::filesystem::exists(journal + (GetParam().database ? ".damaged" : "-wal.damaged")));

    // Placeholders stay placeholders: none is taken for an empty file of the laptop's own.
    EXPECT_TRUE(m_laptop.offloaded("desktop/report.txt"));
    EXPECT_TRUE(m_laptop.offloaded("desktop/todo.txt"));
    const auto expected = expectedEntries();
    EXPECT_EQ(m_laptop.entries(), expected);
    EXPECT_EQ(m_desktop.entries(), expected);
    for (const auto* device : {&m_laptop, &m_desktop}) {
        const auto name = device == &m_laptop ? "laptop" : "desktop";
        device->syncLoading(filePaths());
        EXPECT_EQ(device->entries(), expected) << name;
        for (const auto& [path, content] : m_files) {
            EXPECT_EQ(device->read(path), content) << name << ": " << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedJournalSync,
                         testing::Values(DamageCase{"LogBlock", false},
                                         DamageCase{"DatabaseBlock", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
