// The syncing process killed (SIGKILL) at random points of its sync, then synced again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/SyncChild.h"
#include "support/TwoDevices.h"
#include "tests/mount/ScopedMount.h"

namespace {

using e2e::Device;
using e2e::SyncChild;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kFilesPerRound = 6;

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

    void expectEveryFile(const Device& device, const std::string& name) const {
        device.syncLoading(expectedPaths());
        for (const auto& [path, content] : m_expected) {
            ASSERT_TRUE(device.exists(path)) << name << " lost " << path;
            EXPECT_EQ(device.read(path), content) << name << ": " << path;
        }
    }

    std::map<std::string, std::string> m_expected;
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
        desktop.settle();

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
    laptop.settle();
    desktop.settle();
    expectEveryFile(laptop, "laptop");
    expectEveryFile(desktop, "desktop");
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
    laptop.settle();
    desktop.settle();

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
