// The syncing process killed (SIGKILL) at random points of its sync, then synced again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "context/LockerData.h"
#include "cxnet/CxNetException.h"
#include "support/SyncChild.h"
#include "support/TwoDevices.h"
#include "sync/journal/Journal.h"
#include "sync/util/filesystem_helper/FilesystemHelper.h"
#include "tests/mount/ScopedMount.h"

namespace {

using e2e::Device;
using e2e::SyncChild;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kFilesPerRound = 6;
constexpr std::uint32_t kStaleTreeWrite = 504409;

class SyncKill : public e2e::TwoDevices {
protected:
    // Adds files and edits earlier ones of this side; `expected` keeps what each path must hold.
    void change(const Device& device, const std::string& side, int round) {
        for (int i = 0; i < kFilesPerRound; ++i) {
            const auto path =
                side + "/r" + std::to_string(round) + "-" + std::to_string(i) + ".txt";
            m_expected[path] = side + " wrote " + path + std::string(64 * i, '.');
            device.write(path, m_expected[path]);
        }
        if (round > 0) {
            const auto edited = side + "/r" + std::to_string(round - 1) + "-0.txt";
            m_before[edited] = m_expected[edited];
            m_expected[edited] += " and edited it in round " + std::to_string(round);
            device.write(edited, m_expected[edited]);
        }
    }

    std::vector<std::string> expectedPaths() const {
        std::vector<std::string> paths;
        for (const auto& [path, content] : m_expected) {
            paths.push_back(path);
        }
        return paths;
    }

    // The first sync after a kill may read the tree before the service has stored the killed
    // child's last tree write: its own write is then refused as stale, and the next sync goes
    // through, as the application's next one does.
    static void settleAfterKill(const Device& device) {
        for (int attempt = 1;; ++attempt) {
            try {
                device.settle();
                return;
            } catch (const cxnet::CxNetException& e) {
                if (e.errorCode() != kStaleTreeWrite || attempt == 3) {
                    throw;
                }
            }
        }
    }

    // Every file under its name with its content, and nothing else. A sync killed after it sent a
    // new file and the tree, but before its journal kept them, leaves the file unrecorded: an
    // edit made before the next sync then meets the remote node as another file, and is kept
    // in a conflict copy beside the earlier version, which keeps the name.
    void expectEveryFile(const Device& device, const std::string& name) {
        auto loading = expectedPaths();
        for (const auto& entry : device.entries()) {
            if (conflictCopy(entry)) {
                loading.push_back(entry);
            }
        }
        device.syncLoading(loading);
        const auto entries = device.entries();
        auto made = e2e::withFolders(expectedPaths());
        for (const auto& [path, content] : m_expected) {
            ASSERT_TRUE(device.exists(path)) << name << " lost " << path;
            const auto held = device.read(path);
            if (held == content) {
                continue;
            }
            const auto before = m_before.find(path);
            ASSERT_TRUE(before != m_before.end() && held == before->second)
                << name << ": " << path << " holds \"" << held << "\"";
            std::vector<std::string> holdingTheEdit;
            for (const auto& entry : entries) {
                if (conflictCopy(entry) == path && device.read(entry) == content) {
                    holdingTheEdit.push_back(entry);
                }
            }
            ASSERT_EQ(holdingTheEdit.size(), 1u)
                << name << ": the edit of " << path << " is in no single conflict copy";
            made.insert(holdingTheEdit.front());
            ++m_editsInConflictCopies;
        }
        std::vector<std::string> unexpected;
        for (const auto& entry : entries) {
            if (!made.contains(entry)) {
                const bool file = std::filesystem::is_regular_file((device / entry).native());
                unexpected.push_back(entry +
                                     (file ? " holding \"" + device.read(entry) + "\"" : ""));
            }
        }
        EXPECT_EQ(unexpected, std::vector<std::string>()) << name << " holds files nobody made";
    }

    // The path a conflict copy was named after; none for any other entry.
    static std::optional<std::string> conflictCopy(const std::string& entry) {
        const cxfs::RelativePath path(entry);
        const auto [base, counter] = cxsync::removeConflictExtension(path.filename());
        if (!counter) {
            return std::nullopt;
        }
        return (path.parent() / base).utf8();
    }

    std::map<std::string, std::string> m_expected;
    // What an edited file held before its edit.
    std::map<std::string, std::string> m_before;
    // Counted on each device.
    int m_editsInConflictCopies = 0;
};

TEST_F(SyncKill, KilledAnywhereThenSyncedAgainLosesNoFileOfEitherSide) {
    auto& laptop = m_laptop;
    const auto& desktop = m_desktop;
    const auto seed = std::random_device()();
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // One sync of the child left alone measures how long a round's sync takes.
    change(laptop, "laptop", 0);
    change(desktop, "desktop", 0);
    desktop.settle();
    laptop.unmount();
    auto started = Clock::now();
    {
        SyncChild child(laptop, 1);
        ASSERT_TRUE(child.wait());
    }
    const auto span = std::max<long>(
        50, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());

    int killedMidSync = 0;
    int killsNeedingAbort = 0;
    for (int round = 1; round <= kRounds; ++round) {
        laptop.mount();
        if (round == 1) {
            // The desktop's files come with their content from now on, so a kill can also land
            // in a download.
            laptop.syncLoading({"desktop"});
        }
        change(laptop, "laptop", round);
        laptop.unmount();
        change(desktop, "desktop", round);
        settleAfterKill(desktop);

        SyncChild child(laptop, 1);
        ASSERT_EQ(child.nextLine(), "syncing");
        const auto delay = std::uniform_int_distribution<long>(0, span)(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        child.kill();
        killsNeedingAbort += child.neededAbort();
        // The dead server's mount is gone, not left hanging: the mount point answers again.
        EXPECT_FALSE(lockerfs_test::isMounted(laptop.place().mountPoint.string()));
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_directory(laptop.place().mountPoint, error)) << error;
        bool synced = false;
        while (const auto line = child.nextLine()) {
            synced = synced || *line == "synced";
        }
        killedMidSync += !synced;
    }
    RecordProperty("killed_mid_sync", killedMidSync);
    RecordProperty("kills_needing_abort", killsNeedingAbort);
    std::printf(
        "seed %u: %d of %d syncs killed before their end (kills within %ld ms); %d killed "
        "children hung on their own mount until it was aborted\n",
        seed, killedMidSync, kRounds, span, killsNeedingAbort);

    laptop.mount();
    settleAfterKill(laptop);
    settleAfterKill(desktop);
    expectEveryFile(laptop, "laptop");
    expectEveryFile(desktop, "desktop");
    EXPECT_EQ(laptop.entries(), desktop.entries());
    RecordProperty("edits_in_conflict_copies", m_editsInConflictCopies);
    std::printf("seed %u: %d conflict copies held an edit, over both devices\n", seed,
                m_editsInConflictCopies);
}

// The states a kill leaves at its worst moments, made by hand.
class KilledSyncLeft : public e2e::TwoDevices {
protected:
    std::shared_ptr<cxsync::journal::Journal> journalOf(const Device& device) const {
        return device.context()->getJournal();
    }
    cxsync::journal::FileRecord recordOf(const Device& device, const std::string& path) const {
        const auto record = journalOf(device)->get_file_record(cxfs::RelativePath(path));
        if (!record) {
            throw std::runtime_error(path + " has no record");
        }
        return *record;
    }

    // Both devices end with exactly these files, holding these contents.
    void expectOnBoth(const std::map<std::string, std::string>& files) const {
        std::vector<std::string> paths;
        for (const auto& [path, content] : files) {
            paths.push_back(path);
        }
        for (const auto* device : {&m_laptop, &m_desktop}) {
            const auto name = device == &m_laptop ? "laptop" : "desktop";
            EXPECT_EQ(device->entries(), paths) << name;
            device->syncLoading(paths);
            for (const auto& [path, content] : files) {
                EXPECT_EQ(device->read(path), content) << name << ": " << path;
            }
        }
    }
};

// A sync killed after it sent a new file and the tree, before its journal kept them: the file
// carries its node's identity, but no record ties the two.
TEST_F(KilledSyncLeft, AnUnrecordedSentFileThatIsLeftAloneIsRecordedAgain) {
    m_laptop.write("notes.txt", "first");
    m_laptop.settle();
    const auto sent = recordOf(m_laptop, "notes.txt");
    journalOf(m_laptop)->delete_file_record(sent, true);

    m_laptop.settle();
    m_desktop.settle();
    EXPECT_EQ(recordOf(m_laptop, "notes.txt").node_id, sent.node_id);
    expectOnBoth({{"notes.txt", "first"}});
}

// The edit meets the remote node as another file: the node keeps the name, the edit goes to
// every device as a conflict copy.
TEST_F(KilledSyncLeft, AnUnrecordedSentFileEditedBeforeTheNextSyncKeepsTheEditInAConflictCopy) {
    m_laptop.write("notes.txt", "first");
    m_laptop.settle();
    journalOf(m_laptop)->delete_file_record(recordOf(m_laptop, "notes.txt"), true);
    m_laptop.write("notes.txt", "first and the edit");

    m_laptop.settle();
    m_desktop.settle();
    expectOnBoth({{"notes.txt", "first"}, {"notes_conflict.txt", "first and the edit"}});
}

// An onload killed after it swapped the content in, before the record took the new local id:
// the other device's next change replaces that version, which is no edit of this device.
TEST_F(KilledSyncLeft, AnOnloadSwappedInButNotRecordedIsReplacedByTheNextRemoteChange) {
    m_desktop.write("plan.txt", "first");
    m_desktop.settle();
    m_laptop.settle();
    const auto placeholder = recordOf(m_laptop, "plan.txt").inode;
    m_laptop.syncLoading({"plan.txt"});
    ASSERT_EQ(m_laptop.read("plan.txt"), "first");
    ASSERT_NE(recordOf(m_laptop, "plan.txt").inode, placeholder);
    journalOf(m_laptop)->update_file_record_local_id(cxfs::RelativePath("plan.txt"), placeholder);

    m_desktop.write("plan.txt", "second");
    m_desktop.settle();
    m_laptop.settle();
    m_desktop.settle();
    expectOnBoth({{"plan.txt", "second"}});
}

// The other device's files arrive as placeholders; a sync killed while it makes them leaves no
// empty file without its attribute, which the next sync would take for the user's own and send
// to the other device as an empty conflict copy.
TEST_F(SyncKill, KilledWhileMakingPlaceholdersSendsNoEmptyCopyToTheOtherDevice) {
    constexpr int kFiles = 60;
    auto& laptop = m_laptop;
    const auto& desktop = m_desktop;
    std::vector<std::string> expected{"desktop"};
    for (int i = 0; i < kFiles; ++i) {
        const auto path = "desktop/f" + std::to_string(i) + ".txt";
        m_expected[path] = "desktop wrote " + path + std::string(97 * i, '.');
        desktop.write(path, m_expected[path]);
        expected.push_back(path);
    }
    std::sort(expected.begin(), expected.end());
    desktop.settle();
    laptop.unmount();

    for (const int delay : {0, 5, 15, 40, 100, 250}) {
        SyncChild child(laptop, 1);
        ASSERT_EQ(child.nextLine(), "syncing");
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        child.kill();
    }
    laptop.mount();
    settleAfterKill(laptop);
    settleAfterKill(desktop);

    EXPECT_EQ(desktop.entries(), expected);
    EXPECT_EQ(laptop.entries(), expected);
    for (const auto& [path, content] : m_expected) {
        EXPECT_EQ(desktop.read(path), content) << path;
        if (!laptop.offloaded(path)) {
            EXPECT_EQ(laptop.read(path), content) << path;
        }
    }
    expectEveryFile(laptop, "laptop");
}

}  // namespace
