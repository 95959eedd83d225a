// The facade's syncs for real: a cloud locker of the emulator, synchronised between two locker
// folders of one account, one of them a mounted locker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "cxutils/ProgressListener.h"
#include "support/Emulator.h"
#include "support/FacadeUser.h"
#include "support/FolderListing.h"
#include "support/LockerFolder.h"
#include "support/Members.h"
#include "support/TempDir.h"

namespace {

using cxcore::ActionType;
using cxcore::SyncResult;
using cxsync::test::LockerFolder;
using cxsync::test::Volume;
using facadetest::coreError;
using facadetest::createdId;
using facadetest::expectError;
using facadetest::FacadeUser;

// "<path> <action>" of every file entry, in the result's order, failed ones marked.
std::vector<std::string> entries(const SyncResult& result) {
    std::vector<std::string> out;
    for (const auto& file : result.files) {
        out.push_back(file.path + " " + std::to_string(static_cast<int>(file.action)) +
                      (file.error ? " failed: " + file.error->message : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

SyncResult synced(FacadeUser& user, const std::string& id, const LockerFolder& folder) {
    auto result = user.core->lockerSyncNoLoad(id, folder.root().utf8(), nullptr);
    EXPECT_FALSE(result.error.has_value()) << result.error->message;
    EXPECT_TRUE(result.syncCompleted);
    return result;
}

std::string contentOf(const LockerFolder& folder, const std::string& path) {
    return cxtest::readFile((folder / path).native());
}

std::string action(ActionType type) {
    return std::to_string(static_cast<int>(type));
}

// Received files arrive offloaded; pinning the named ones (by the node ids the sync reported)
// brings their content in with the next sync.
void pin(FacadeUser& user, const std::string& id, const LockerFolder& folder,
         const SyncResult& received, const std::vector<std::string>& paths) {
    std::vector<std::string> nodeIds;
    for (const auto& file : received.files) {
        if (std::find(paths.begin(), paths.end(), file.path) != paths.end()) {
            nodeIds.push_back(file.id);
        }
    }
    ASSERT_EQ(nodeIds.size(), paths.size());
    const auto loaded = user.core->lockerSyncLoad(id, folder.root().utf8(), nullptr, nodeIds, {});
    ASSERT_FALSE(loaded.syncResult.error.has_value()) << loaded.syncResult.error->message;
    std::sort(nodeIds.begin(), nodeIds.end());
    auto successful = loaded.onloadSuccessful;
    std::sort(successful.begin(), successful.end());
    EXPECT_EQ(successful, nodeIds);
    EXPECT_TRUE(loaded.onloadIgnored.empty());
    EXPECT_TRUE(loaded.offloadSuccessful.empty());
    EXPECT_TRUE(loaded.offloadIgnored.empty());
}

// Files made, changed, renamed and removed on either side reach the other one through the
// cloud; the tree etag moves only when something was sent.
TEST(FacadeSyncEndToEnd, TwoFoldersOfOneAccount) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Both ways", 3, true, 1));
    LockerFolder mounted(Volume::Mounted);
    LockerFolder plain(Volume::Ext4);
    const auto add = action(ActionType::AddLocalTask);
    const auto update = action(ActionType::UpdateRemoteTask);

    mounted.writeFile("docs/a.txt", "alpha");
    mounted.writeFile("b.txt", "beta");
    const auto first = synced(owner, id, mounted);
    EXPECT_EQ(entries(first),
              (std::vector<std::string>{"b.txt " + add, "docs " + add, "docs/a.txt " + add}));
    EXPECT_FALSE(first.treeEtag.empty());

    const auto fetched = synced(owner, id, plain);
    EXPECT_EQ(entries(fetched), (std::vector<std::string>{"b.txt " + update, "docs " + update,
                                                          "docs/a.txt " + update}));
    EXPECT_EQ(fetched.treeEtag, first.treeEtag);
    EXPECT_EQ(
        cxsync::test::listLocker(plain.root()),
        (std::vector<std::string>{"b.txt placeholder", "docs dir", "docs/a.txt placeholder"}));
    pin(owner, id, plain, fetched, {"b.txt", "docs/a.txt"});
    EXPECT_EQ(cxsync::test::listLocker(plain.root()),
              (std::vector<std::string>{"b.txt file", "docs dir", "docs/a.txt file"}));
    EXPECT_EQ(contentOf(plain, "docs/a.txt"), "alpha");
    EXPECT_EQ(contentOf(plain, "b.txt"), "beta");

    // Back the other way: a change and a new file.
    plain.writeFile("b.txt", "beta, changed");
    plain.writeFile("c.txt", "gamma");
    const auto changed = synced(owner, id, plain);
    EXPECT_EQ(
        entries(changed),
        (std::vector<std::string>{"b.txt " + action(ActionType::ModifyLocalTask), "c.txt " + add}));
    EXPECT_NE(changed.treeEtag, first.treeEtag);
    const auto back = synced(owner, id, mounted);
    EXPECT_EQ(entries(back), (std::vector<std::string>{"b.txt " + update, "c.txt " + update}));
    pin(owner, id, mounted, back, {"b.txt", "c.txt"});
    EXPECT_EQ(contentOf(mounted, "b.txt"), "beta, changed");
    EXPECT_EQ(contentOf(mounted, "c.txt"), "gamma");

    // A rename on the mounted side, a removal on the plain one.
    std::filesystem::rename((mounted / "docs/a.txt").native(),
                            (mounted / "docs/renamed.txt").native());
    EXPECT_FALSE(synced(owner, id, mounted).files.empty());
    std::filesystem::remove((plain / "c.txt").native());
    EXPECT_FALSE(synced(owner, id, plain).files.empty());
    synced(owner, id, mounted);
    const auto expected =
        std::vector<std::string>{"b.txt file", "docs dir", "docs/renamed.txt file"};
    EXPECT_EQ(cxsync::test::listLocker(mounted.root()), expected);
    EXPECT_EQ(cxsync::test::listLocker(plain.root()), expected);
    EXPECT_EQ(contentOf(plain, "docs/renamed.txt"), "alpha");

    // Nothing left to do on either side.
    const auto quiet = synced(owner, id, plain);
    EXPECT_TRUE(quiet.files.empty());
    const auto quietToo = synced(owner, id, mounted);
    EXPECT_TRUE(quietToo.files.empty());
    EXPECT_EQ(quietToo.treeEtag, quiet.treeEtag);

    // Renamed and removed as a locker: the folders stay, the next sync finds no locker.
    EXPECT_FALSE(owner.core->lockerRename(id, "Renamed").has_value());
    EXPECT_FALSE(synced(owner, id, plain).error.has_value());
    EXPECT_FALSE(owner.core->lockerDelete(id).has_value());
    expectError(owner.core->lockerSyncNoLoad(id, plain.root().utf8(), nullptr).error, 702002,
                coreError(2002, "Locker with id: " + id + " not found"));
    EXPECT_EQ(cxsync::test::listLocker(plain.root()), expected);
}

// Only a read-only member may force its copy back; the owner's forced sync changes nothing.
TEST(FacadeSyncEndToEnd, OwnerMayNotForce) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Owned", 3, true, 1));
    LockerFolder folder(Volume::Ext4);
    folder.writeFile("shared.txt", "from the owner");
    const auto before = owner.user.requestCount();
    expectError(
        owner.core->lockerSyncForce(id, folder.root().utf8(), nullptr, {"shared.txt"}).error,
        704006, coreError(4006, "Sync is supported only in locker read-only mode"));
    EXPECT_EQ(cxtest::readFile((folder / "shared.txt").native()), "from the owner");
    // The context's tree read alone: nothing uploaded, no tree written.
    EXPECT_EQ(owner.user.requests(before), (std::vector<std::string>{lockerstest::kGet}));
    const auto plain = synced(owner, id, folder);
    EXPECT_EQ(entries(plain),
              (std::vector<std::string>{"shared.txt " + action(ActionType::AddLocalTask)}));
}

// A read-only member's forced sync and revert throw away what the member added and take in the
// owner's files; nothing of the member reaches the owner.
TEST(FacadeSyncEndToEnd, ReadOnlyMemberForcesItsCopyBack) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Read only", 3, true, 1));
    LockerFolder ownerFolder(Volume::Ext4);
    ownerFolder.writeFile("shared.txt", "from the owner");
    synced(owner, id, ownerFolder);

    FacadeUser member;
    e2e::shareLocker(owner.user, member.user, cxuuid::LockerID::fromString(id),
                     cxcore::ShareRole::readonly);
    member.signInWithIdentity();
    LockerFolder memberFolder(Volume::Mounted);
    const auto received = synced(member, id, memberFolder);
    EXPECT_EQ(entries(received),
              (std::vector<std::string>{"shared.txt " + action(ActionType::UpdateRemoteTask)}));

    memberFolder.writeFile("mine.txt", "added by the member");
    const auto forced =
        member.core->lockerSyncForce(id, memberFolder.root().utf8(), nullptr, {"mine.txt"});
    EXPECT_FALSE(forced.error.has_value()) << forced.error->message;
    EXPECT_EQ(cxsync::test::listLocker(memberFolder.root()),
              (std::vector<std::string>{"shared.txt placeholder"}));

    memberFolder.writeFile("again.txt", "added once more");
    const auto reverted =
        member.core->forceRevertFiles(id, memberFolder.root().utf8(), {"again.txt"});
    ASSERT_FALSE(reverted.error.has_value()) << reverted.error->message;
    ASSERT_EQ(reverted.files.size(), 1u);
    EXPECT_EQ(reverted.files[0].path, "again.txt");
    EXPECT_FALSE(reverted.files[0].error.has_value()) << reverted.files[0].error->message;
    EXPECT_EQ(cxsync::test::listLocker(memberFolder.root()),
              (std::vector<std::string>{"shared.txt placeholder"}));

    EXPECT_TRUE(synced(owner, id, ownerFolder).files.empty());
    EXPECT_EQ(cxsync::test::listLocker(ownerFolder.root()),
              (std::vector<std::string>{"shared.txt file"}));
}

// Holds the first transfer it hears of until the test lets it go.
class BlockingListener : public cxcore::ProgressListener {
public:
    void onComplete(cxcore::ProgressReport) override { block(); }
    void onProgress(std::int32_t) override {}
    void onReport(cxcore::ProgressReport) override { block(); }

    // Also called when the sync ends, so a sync that reports nothing cannot hang the test.
    void entered() {
        std::call_once(m_entered, [this] { m_inside.set_value(); });
    }
    void waitInside() { m_inside.get_future().wait(); }
    void release() { m_release.set_value(); }

private:
    void block() {
        if (!m_blocked.exchange(true)) {
            entered();
            m_released.wait();
        }
    }

    std::once_flag m_entered;
    std::promise<void> m_inside;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::atomic<bool> m_blocked{false};
};

// While one sync of a locker runs, every other writer of its journal is turned away at once;
// another locker syncs meanwhile, and the locker is free again once the sync is done.
TEST(FacadeSyncConcurrency, SecondWriterOfALockerIsRefused) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Busy", 3, true, 1));
    const auto otherId = createdId(owner.core->lockerCreate("Other", 3, true, 1));
    LockerFolder folder(Volume::Ext4);
    LockerFolder otherFolder(Volume::Ext4);
    folder.writeFile("big.txt", std::string(4096, 'x'));
    const auto path = folder.root().utf8();

    auto listener = std::make_shared<BlockingListener>();
    std::optional<SyncResult> first;
    std::thread running([&] {
        first = owner.core->lockerSyncNoLoad(id, path, listener);
        listener->entered();
    });
    listener->waitInside();

    const auto busy = coreError(4008, "Sync of locker '" + id + "' is already running");
    expectError(owner.core->lockerSyncNoLoad(id, path, nullptr).error, 704008, busy);
    expectError(owner.core->lockerSyncLoad(id, path, nullptr, {}, {}).syncResult.error, 704008,
                busy);
    expectError(owner.core->lockerSyncForce(id, path, nullptr, {}).error, 704008, busy);
    expectError(owner.core->forceRevertFiles(id, path, {"big.txt"}).error, 704008, busy);
    expectError(owner.core->setPinState(id, path, {}, cxcore::VexoPinState::pinned).error, 704008,
                busy);
    const auto other = owner.core->lockerSyncNoLoad(otherId, otherFolder.root().utf8(), nullptr);
    EXPECT_FALSE(other.error.has_value()) << other.error->message;

    listener->release();
    running.join();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->error.has_value()) << first->error->message;
    EXPECT_EQ(entries(*first),
              (std::vector<std::string>{"big.txt " + action(cxcore::ActionType::AddLocalTask)}));
    const auto after = owner.core->lockerSyncNoLoad(id, path, nullptr);
    EXPECT_FALSE(after.error.has_value()) << after.error->message;
    EXPECT_TRUE(after.files.empty());
}

// Sign-out and a new session while a sync is held inside a stalled upload: both return at
// once, the sync ends on the session it started with (an error record, or complete), and the
// next session's sync brings the files up.
TEST(FacadeSyncConcurrency, DestroyAndNewSessionWhileASyncIsStalled) {
    FacadeUser owner;
    owner.signInWithIdentity();
    const auto id = createdId(owner.core->lockerCreate("Stalled", 3, true, 1));
    LockerFolder folder(Volume::Ext4);
    folder.writeFile("held.txt", std::string(64 * 1024, 'h'));
    const auto path = folder.root().utf8();
    const auto& emulator = cxtest::Emulator::instance();
    owner.user.fault(
        {{"method", "PUT"}, {"path_prefix", "/storage/uploads/"}, {"stall_seconds", 3}});

    std::optional<SyncResult> held;
    std::atomic<bool> ended{false};
    std::thread running([&] {
        held = owner.core->lockerSyncNoLoad(id, path, nullptr);
        ended = true;
    });
    // Held once the upload reached the stalled answer.
    const auto stalled = [&] {
        const auto rules = emulator.controlGet("/_emulator/faults");
        for (const auto& rule : rules["faults"]) {
            if (rule.value("user_id", "") == owner.user.userId && rule["hits"].get<int>() > 0) {
                return true;
            }
        }
        return false;
    };
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polled gently: a busy loop of control calls would hold up the sync's own requests.
    while (!stalled() && std::chrono::steady_clock::now() < waitUntil) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!stalled()) {
        running.join();
        FAIL() << "the upload never stalled";
    }

    EXPECT_FALSE(owner.core->destroy().has_value());
    EXPECT_FALSE(owner.signIn().has_value());
    // Neither waited for the sync, which is still held in the stalled upload.
    EXPECT_FALSE(ended);
    running.join();
    ASSERT_TRUE(held.has_value());
    const bool failedSomewhere =
        held->error.has_value() ||
        std::any_of(held->files.begin(), held->files.end(),
                    [](const auto& file) { return file.error.has_value(); });
    EXPECT_TRUE(failedSomewhere || held->syncCompleted);

    emulator.controlDelete("/_emulator/faults?user_id=" + owner.user.userId);
    const auto identity = owner.addIdentity();
    ASSERT_FALSE(identity.has_value()) << identity->message;
    const auto after = owner.core->lockerSyncNoLoad(id, path, nullptr);
    EXPECT_FALSE(after.error.has_value()) << after.error->message;
    EXPECT_TRUE(after.syncCompleted);
    if (failedSomewhere) {
        EXPECT_EQ(
            entries(after),
            (std::vector<std::string>{"held.txt " + action(cxcore::ActionType::AddLocalTask)}));
    }
    EXPECT_TRUE(synced(owner, id, folder).files.empty());
}

}  // namespace
