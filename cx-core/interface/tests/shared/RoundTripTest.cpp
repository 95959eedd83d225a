// A user's whole path through the interface against the emulator: session, identity, a cloud
// locker synced from one folder and into another, renamed and deleted.
#include <algorithm>
#include <mutex>

#include "shared/SharedInterface.h"
#include "support/TempDir.h"

namespace {

using sharedtest::SharedInterface;

void writeWithFolders(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    cxtest::writeFile(path, content);
}

// Records the completed transfers; on the first one it tries a second sync of the same locker,
// which must be refused while this one runs.
class Listener : public CXProgressListener {
public:
    Listener(std::shared_ptr<CXCxcoreInterface> core, std::string lockerId, std::string folder)
        : m_core(std::move(core)), m_lockerId(std::move(lockerId)), m_folder(std::move(folder)) {}

    void onComplete(const CXProgressReport& report) override {
        const bool first = [&] {
            const std::lock_guard lock(m_mutex);
            completed.push_back(report);
            return completed.size() == 1;
        }();
        if (first) {
            secondSync = m_core->lockerSyncNoLoad(m_lockerId, m_folder, nullptr).error;
        }
    }
    void onProgress(std::int32_t) override {}
    void onReport(const CXProgressReport& report) override {
        const std::lock_guard lock(m_mutex);
        reports.push_back(report);
    }

    std::mutex m_mutex;
    std::vector<CXProgressReport> completed;
    std::vector<CXProgressReport> reports;
    std::optional<CXErrorInfo> secondSync;

private:
    std::shared_ptr<CXCxcoreInterface> m_core;
    std::string m_lockerId;
    std::string m_folder;
};

const CXFileInfo* task(const CXSyncResult& result, const std::string& path) {
    const auto found = std::find_if(result.files.begin(), result.files.end(),
                                    [&](const auto& file) { return file.path.ends_with(path); });
    return found == result.files.end() ? nullptr : &*found;
}

std::optional<CXLockerInfo> listed(const CXCxcoreInterface& core, const std::string& id) {
    const auto lockers = core.lockerList();
    EXPECT_FALSE(lockers.error.has_value()) << lockers.error->message;
    for (const auto& locker : lockers.lockers) {
        if (locker.properties.itemId == id) {
            return locker;
        }
    }
    return std::nullopt;
}

TEST_F(SharedInterface, RoundTrip) {
    signIn();
    const auto created = core->lockerCreate("Trip", 3, true, 1);
    ASSERT_FALSE(created.error.has_value()) << created.error->message;
    ASSERT_TRUE(created.locker.has_value());
    const auto id = created.locker->properties.itemId;
    ASSERT_TRUE(listed(*core, id).has_value());

    cxtest::TempDir first;
    cxtest::TempDir second;
    writeWithFolders(first.path() / "notes.txt", "hello");
    writeWithFolders(first.path() / "docs" / "plan.md", "the plan");
    const auto listener = std::make_shared<Listener>(core, id, first.path().string());
    const auto up = core->lockerSyncNoLoad(id, first.path().string(), listener);
    ASSERT_FALSE(up.error.has_value()) << up.error->message;
    const auto* uploaded = task(up, "notes.txt");
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->action, CXActionType::AddLocalTask);
    EXPECT_FALSE(uploaded->error.has_value());
    ASSERT_NE(task(up, "plan.md"), nullptr);
    EXPECT_FALSE(up.treeEtag.empty());

    // Each uploaded file completed once, at 100 percent; the sync tried meanwhile was refused.
    ASSERT_EQ(listener->completed.size(), 2u);
    for (const auto& report : listener->completed) {
        EXPECT_DOUBLE_EQ(report.progressPercent, 100.0);
        EXPECT_EQ(report.action, CXActionType::AddLocalTask);
    }
    ASSERT_TRUE(listener->secondSync.has_value());
    EXPECT_EQ(listener->secondSync->code, 704008);

    const auto down = core->lockerSyncNoLoad(id, second.path().string(), nullptr);
    ASSERT_FALSE(down.error.has_value()) << down.error->message;
    const auto* downloaded = task(down, "notes.txt");
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ(downloaded->action, CXActionType::UpdateRemoteTask);
    // New files arrive offloaded; onloading one brings its content.
    const auto placeholder = core->getFileInfo((second.path() / "notes.txt").string());
    EXPECT_TRUE(placeholder.offloaded);
    EXPECT_EQ(placeholder.size, 5);
    ASSERT_TRUE(placeholder.vexoId.has_value());
    EXPECT_EQ(placeholder.vexoId->lockerId, id);
    const auto loaded =
        core->lockerSyncLoad(id, second.path().string(), nullptr, {placeholder.vexoId->nodeId}, {});
    ASSERT_FALSE(loaded.syncResult.error.has_value()) << loaded.syncResult.error->message;
    EXPECT_EQ(loaded.onloadSuccessful, std::vector<std::string>{placeholder.vexoId->nodeId});
    EXPECT_TRUE(loaded.onloadIgnored.empty());
    EXPECT_EQ(cxtest::readFile(second.path() / "notes.txt"), "hello");
    EXPECT_FALSE(core->getFileInfo((second.path() / "notes.txt").string()).offloaded);
    EXPECT_TRUE(core->getFileInfo((second.path() / "docs" / "plan.md").string()).offloaded);

    // Nothing left to do on either side.
    const auto again = core->lockerSyncNoLoad(id, first.path().string(), nullptr);
    ASSERT_FALSE(again.error.has_value()) << again.error->message;
    EXPECT_TRUE(again.files.empty());
    EXPECT_TRUE(again.syncCompleted);

    // The owner's copy is never forced back: the journal exists now, so the role decides.
    const auto forced = core->lockerSyncForce(id, first.path().string(), nullptr, {"notes.txt"});
    ASSERT_TRUE(forced.error.has_value());
    EXPECT_EQ(forced.error->code, 704006);
    const auto reverted = core->forceRevertFiles(id, first.path().string(), {"notes.txt"});
    ASSERT_TRUE(reverted.error.has_value());
    EXPECT_EQ(reverted.error->code, 704006);
    EXPECT_TRUE(reverted.files.empty());
    EXPECT_EQ(cxtest::readFile(first.path() / "notes.txt"), "hello");
    // With the journal in place, a revert without a session stops at the session.
    core->destroy();
    sharedtest::expectError(core->forceRevertFiles(id, first.path().string(), {"notes.txt"}).error,
                            701006, sharedtest::kAccountError);
    signIn();

    // A pin state beyond 32 bits is refused, not narrowed to "pinned".
    const auto pinned = core->setPinState(id, second.path().string(), {placeholder.vexoId->nodeId},
                                          static_cast<CXVexoPinState>((std::int64_t{1} << 32) + 1));
    ASSERT_TRUE(pinned.error.has_value());
    EXPECT_EQ(pinned.error->code, 701010);
    EXPECT_TRUE(pinned.successful.empty());
    const auto unpinned = core->setPinState(id, second.path().string(),
                                            {placeholder.vexoId->nodeId}, CXVexoPinState::unpinned);
    ASSERT_FALSE(unpinned.error.has_value()) << unpinned.error->message;
    EXPECT_EQ(unpinned.successful, std::vector<std::string>{placeholder.vexoId->nodeId});

    EXPECT_FALSE(core->lockerRename(id, "Trip renamed").has_value());
    const auto renamed = listed(*core, id);
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->properties.name, "Trip renamed");

    EXPECT_FALSE(core->lockerDelete(id).has_value());
    EXPECT_FALSE(listed(*core, id).has_value());
}

}  // namespace
