// Locker create, delete and rename over a scripted core, with the delete's folder check on real
// folders.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "StreamRecorder.h"
#include "api/testing/RecordingDoubles.h"
#include "common/CommonError.h"
#include "core/CXCoreClient.h"
#include "core/CXCoreDeleteLockerService.h"
#include "core/CXCoreRenameLockerService.h"
#include "core/CXCoreSessionServices.h"
#include "core/testing/BackgroundItemRemoval.h"
#include "core/testing/CountingReconciler.h"
#include "core/testing/FakeCore.h"
#include "dispatch/MainQueue.h"

namespace {

using namespace cofferix;
using coretest::failure;
using coretest::FakeCore;
using coretest::onlyValue;
using coretest::StreamRecorder;
namespace fs = std::filesystem;

// Runs the create, delete and rename services on a scripted core and reads its call log. The
// delete tests lay out folders under a temporary home, run the delete to its one value, then look
// at the removal count, the log and the disk, because the container's parent is dealt with apart
// from the core's delete. Their rows cover parents that may go, parents in the wrong place and
// parents that are mount points. This input serves the create tests; its secrets have 32, 32 and
// 64 bytes, lengths that return in the recorded properties.
LockerCreateProperties properties(bool remote) {
    return LockerCreateProperties{"8a1e5bd4-0c1f-4d0e-9b7a-3f1c2d4e5f60",
                                  "Photos",
                                  remote,
                                  CXSecretBytes(std::vector<std::uint8_t>(32, 1)),
                                  CXSecretBytes(std::vector<std::uint8_t>(32, 2)),
                                  CXSecretBytes(std::vector<std::uint8_t>(64, 3))};
}

TEST(CreateLocker, SendsVersionThreeCryptoOneNotDeleted) {
    // Only remoteLocker may differ between the two runs.
    for (const bool remote : {true, false}) {
        auto core = std::make_shared<FakeCore>();
        CXCoreCreateLockerService service(std::make_shared<CXCoreClient>(core));
        EXPECT_TRUE(onlyValue(service.createLocker(properties(remote))).has_value());
        // Compares the whole map, so an added or missing property fails too. A secret appears here
        // as its length, not its bytes.
        EXPECT_EQ(core->lastProperties(), (std::map<std::string, std::string>{
                                              {"name", "Photos"},
                                              {"itemId", "8a1e5bd4-0c1f-4d0e-9b7a-3f1c2d4e5f60"},
                                              {"version", "3"},
                                              {"remoteLocker", remote ? "true" : "false"},
                                              {"deleted", "false"},
                                              {"containerEncryptionSecretKey", "32"},
                                              {"containerSingingSecretKey", "64"},
                                              {"volumeKey", "32"},
                                              {"cryptoVersion", "1"}}));
    }
}

// The code has no error type of its own, so the type falls back to unknown while the message "odd"
// is kept.
TEST(CreateLocker, ErrorOfTheRecordWithUnlistedCodeIsUnknown) {
    auto core = std::make_shared<FakeCore>();
    core->failNext("lockerCreateFromProperties", {CXErrorInfo(707004, "odd")});
    CXCoreCreateLockerService service(std::make_shared<CXCoreClient>(core));
    EXPECT_EQ(failure(service.createLocker(properties(true))),
              coretest::executionError(CXCoreErrorType::unknown, "odd"));
}

using coretest::CountingReconciler;

// The real background removal, counted; or one that fails.
class RecordingRemoval final : public ItemRemovalPort {
public:
    void removeItemsInBackground(QStringList paths,
                                 std::function<void(std::optional<QString>)> completion) override {
        // Counted on request, before any work, so a count of 0 means that the service never asked
        // for a removal.
        ++m_calls;
        if (m_fail) {
            // Posted to the main queue, so the failure arrives after this call has returned. It
            // leaves m_done at 0; a test of this path has to wait for the log line instead.
            dispatch::main().async(
                [completion] { completion(QStringLiteral("Permission denied")); });
            return;
        }
        BackgroundItemRemoval().removeItemsInBackground(
            std::move(paths), [this, completion](std::optional<QString> failure) {
                // Raised once the real removal has reported, so a test that sees 1 can look at the
                // disk. The callback counts through this object, which must therefore live until
                // the removal is done.
                ++m_done;
                completion(std::move(failure));
            });
    }
    // Atomic, so the waiting test can read the counts whichever thread raises them.
    std::atomic<int> m_calls = 0;
    std::atomic<int> m_done = 0;
    // Set it before the delete starts; it is read when the removal is requested.
    bool m_fail = false;
};

// Holds the service by shared pointer so that a test can drop it while a stream made from it lives
// on. The service gets the same reconciler and removal objects that the tests keep, which is how
// their counts become visible.
class DeleteLocker : public testing::Test {
protected:
    DeleteLocker() {
        // The temporary folder is passed as the home, so the rules about the cloud folder apply to
        // paths under it.
        service = std::make_shared<CXCoreDeleteLockerService>(
            client,
            CXCoreDeleteLockerService::Collaborators{
                reconciler, std::make_shared<SyncHiddenNamesFilter>(), removal},
            m_home.path(), m_log.logger());
    }

    fs::path home() const { return m_home.path().toStdString(); }
    // A locker's own folder lies two levels below .cloud: user-1, then the locker id. For id
    // "8a1e5bd4" the parent is Cofferix/.cloud/user-1/8a1e5bd4 under the home.
    fs::path userFolder() const { return home() / "Cofferix" / ".cloud" / "user-1"; }
    // The folder of locker `id` with the given entries (a name ending in "/" is a folder).
    fs::path lockerParent(const std::string& id, const std::vector<std::string>& entries) {
        const auto parent = userFolder() / id;
        fs::create_directories(parent);
        for (const auto& entry : entries) {
            if (entry.ends_with('/')) {
                fs::create_directories(parent / entry);
            } else {
                // The temporary stream closes at the end of the statement, so the file is complete
                // on disk before the delete runs.
                std::ofstream(parent / entry) << "x";
            }
        }
        return parent;
    }
    // Only names the container and creates nothing, so a parent made without entries is really
    // empty.
    static QUrl containerIn(const fs::path& parent) {
        return QUrl::fromLocalFile(QString::fromStdString((parent / "Photos.locker").string()));
    }
    // Runs the delete to its one value; it never completes.
    void deleteAndExpectOneValue(const QUrl& container) {
        StreamRecorder<rx::Unit> recorder(service->deleteLocker("locker-id", container));
        // A failed assertion leaves this helper only; the checks of the calling test still run.
        ASSERT_TRUE(recorder.waitValues(1));
        // Lets work already queued on the main queue run, so that a second value or an end waiting
        // there would be seen by the checks below.
        dispatch::testing::drainMainQueue();
        EXPECT_EQ(recorder.values().size(), 1u);
        EXPECT_FALSE(recorder.ended());
        // A delete that succeeded reconciles exactly once, whatever becomes of the parent folder.
        EXPECT_EQ(reconciler->m_reconciles, 1);
    }
    // The delete gives its value without vouching for the removal, so a test must wait here before
    // it expects the folder to be gone.
    void waitForRemoval() {
        ASSERT_TRUE(dispatch::testing::runMainUntil([this] { return removal->m_done == 1; }));
    }

    // Declared first and so destroyed last: the service and its helpers are gone before the
    // temporary folder is deleted.
    QTemporaryDir m_home;
    apitest::LogCapture m_log;
    std::shared_ptr<FakeCore> core = std::make_shared<FakeCore>();
    // Built from the core, which must stay declared above it.
    std::shared_ptr<CXCoreClient> client = std::make_shared<CXCoreClient>(core);
    std::shared_ptr<CountingReconciler> reconciler = std::make_shared<CountingReconciler>();
    std::shared_ptr<RecordingRemoval> removal = std::make_shared<RecordingRemoval>();
    std::shared_ptr<CXCoreDeleteLockerService> service;
};

struct ParentRow {
    // Becomes part of the test name, so it must be unique in its suite and hold only letters,
    // digits or underscores.
    const char* label;
    // What lies beside the container when the delete runs.
    std::vector<std::string> entries;
    bool removed;
};

class ParentFolder : public DeleteLocker, public testing::WithParamInterface<ParentRow> {};

// The first four rows hold nothing or only names that the filter hides; one other entry is enough
// to keep the folder, as "Other.locker" does beside .DS_Store. The extension counts only after a
// name: ".part.cx~sync" is hidden, but ".cx~sync" alone is not.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParentFolder,
    testing::Values(ParentRow{"Empty", {}, true}, ParentRow{"OnlyDsStore", {".DS_Store"}, true},
                    ParentRow{"SyncLeftovers", {".cxsync/", "._sync_1", "._sync_2"}, true},
                    ParentRow{"SyncExtension", {".part.cx~sync"}, true},
                    ParentRow{"SecondLocker", {".DS_Store", "Other.locker/"}, false},
                    ParentRow{"VisibleFile", {"notes.txt"}, false},
                    ParentRow{"OtherDotName", {".other"}, false},
                    ParentRow{"DotNameWithoutExtension", {".cx~sync"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(ParentFolder, IsRemovedOnlyWithNothingVisibleLeft) {
    const auto parent = lockerParent("8a1e5bd4", GetParam().entries);
    deleteAndExpectOneValue(containerIn(parent));
    // Removing the folder is no business of the core, which sees the delete and nothing else.
    EXPECT_EQ(core->operations(), std::vector<std::string>{"lockerDelete"});
    if (GetParam().removed) {
        waitForRemoval();
        EXPECT_FALSE(fs::exists(parent));
        // Only the locker's folder goes; the user's folder stays even though it is now empty.
        EXPECT_TRUE(fs::exists(userFolder()));
    } else {
        // A folder that stays is never handed to the removal, so there is nothing to wait for.
        EXPECT_EQ(removal->m_calls, 0);
        EXPECT_TRUE(fs::exists(parent));
    }
}

TEST_F(DeleteLocker, UnlistableParentIsLeftAndTheDeleteStillEmits) {
    fs::create_directories(userFolder());
    std::ofstream(userFolder() / "not-a-folder") << "x";
    // The container's parent is a regular file here, so its entries cannot be listed. That must
    // neither fail the delete nor lead to a removal.
    deleteAndExpectOneValue(containerIn(userFolder() / "not-a-folder"));
    EXPECT_EQ(removal->m_calls, 0);
    EXPECT_TRUE(fs::is_regular_file(userFolder() / "not-a-folder"));
}

// Folders that are no locker's own folder under the cloud folder, each empty but for hidden
// names: never removed, always logged.
struct MisplacedRow {
    const char* label;
    // Makes the layout in the home folder and an outside folder; answers the container.
    std::function<fs::path(const fs::path& home, const fs::path& outside)> layout;
};

class MisplacedParent : public DeleteLocker, public testing::WithParamInterface<MisplacedRow> {};

// Each layout breaks the pattern .cloud/user/locker in one way: the parent is too high, too deep,
// or reached through a link at one of the three levels. Contents alone would let each of them go,
// so it is the place that must keep them.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MisplacedParent,
    testing::Values(MisplacedRow{"UserFolder",
                                 [](const fs::path& home, const fs::path&) {
                                     const auto user = home / "Cofferix/.cloud/user-2";
                                     fs::create_directories(user);
                                     // A hidden name only, so that a visible entry is not what
                                     // saves the folder.
                                     std::ofstream(user / ".DS_Store") << "x";
                                     return user / "Photos.locker";
                                 }},
                    MisplacedRow{"CloudFolder",
                                 [](const fs::path& home, const fs::path&) {
                                     fs::create_directories(home / "Cofferix/.cloud");
                                     return home / "Cofferix/.cloud/Photos.locker";
                                 }},
                    MisplacedRow{"Home",
                                 [](const fs::path& home, const fs::path&) {
                                     std::ofstream(home / ".DS_Store") << "x";
                                     return home / "Photos.locker";
                                 }},
                    MisplacedRow{"ThreeLevelsDown",
                                 [](const fs::path& home, const fs::path&) {
                                     // The parent is "b", three levels below .cloud (user-1, a, b)
                                     // where a locker's folder has two.
                                     fs::create_directories(home / "Cofferix/.cloud/user-1/a/b");
                                     return home / "Cofferix/.cloud/user-1/a/b/Photos.locker";
                                 }},
                    MisplacedRow{"ParentIsALink",
                                 [](const fs::path& home, const fs::path& outside) {
                                     // The depth is right in this row; only the last step leads
                                     // out of the home.
                                     fs::create_directories(home / "Cofferix/.cloud/user-1");
                                     fs::create_directory_symlink(
                                         outside, home / "Cofferix/.cloud/user-1/8a1e5bd4");
                                     return home / "Cofferix/.cloud/user-1/8a1e5bd4/Photos.locker";
                                 }},
                    MisplacedRow{"UserFolderIsALink",
                                 [](const fs::path& home, const fs::path& outside) {
                                     fs::create_directories(home / "Cofferix/.cloud");
                                     // The target needs a real locker folder, or the path through
                                     // the link would not exist and the parent would stay for that
                                     // reason instead.
                                     fs::create_directories(outside / "8a1e5bd4");
                                     fs::create_directory_symlink(outside,
                                                                  home / "Cofferix/.cloud/user-1");
                                     return home / "Cofferix/.cloud/user-1/8a1e5bd4/Photos.locker";
                                 }},
                    MisplacedRow{"CloudFolderIsALink",
                                 [](const fs::path& home, const fs::path& outside) {
                                     fs::create_directories(home / "Cofferix");
                                     fs::create_directories(outside / "user-1/8a1e5bd4");
                                     fs::create_directory_symlink(outside,
                                                                  home / "Cofferix/.cloud");
                                     return home / "Cofferix/.cloud/user-1/8a1e5bd4/Photos.locker";
                                 }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(MisplacedParent, IsLeftInPlaceAndLogged) {
    // Lives until the end of the test, so links into it still resolve during the checks.
    QTemporaryDir outside;
    const auto container = GetParam().layout(home(), outside.path().toStdString());
    const auto parent = fs::path(container).parent_path();
    deleteAndExpectOneValue(QUrl::fromLocalFile(QString::fromStdString(container.string())));
    EXPECT_EQ(removal->m_calls, 0);
    // exists() follows links, so in the link rows this needs both the link and its target to be
    // there still.
    EXPECT_TRUE(fs::exists(parent));
    EXPECT_TRUE(fs::exists(outside.path().toStdString()));
    EXPECT_EQ(m_log.count("Locker parent is left in place"), 1u);
}

// A locker folder that is a mount point of its own is never removed: a file system of its own,
// or a bind mount of the same one (same device, so only the mount table tells), whose name the
// table escapes.
struct MountRow {
    const char* label;
    // Used as the folder name. The blank in the second row is written as \040 in the mount table,
    // so a plain text comparison would miss it.
    std::string id;
    // Answers as mount(2) does: 0 on success, otherwise errno tells why.
    std::function<int(const fs::path& parent)> mount;
};

// GoogleTest finds this by argument lookup and prints the label in place of the row's raw bytes.
void PrintTo(const MountRow& row, std::ostream* out) {
    *out << row.label;
}

class MountPointParent : public DeleteLocker, public testing::WithParamInterface<MountRow> {};

INSTANTIATE_TEST_SUITE_P(Mounts, MountPointParent,
                         testing::Values(MountRow{"Tmpfs", "8a1e5bd4",
                                                  [](const fs::path& parent) {
                                                      return ::mount("cofferix-test",
                                                                     parent.c_str(), "tmpfs", 0,
                                                                     "size=1m");
                                                  }},
                                         MountRow{"BindMountOntoItselfWithABlank", "8a1e 5bd4",
                                                  [](const fs::path& parent) {
                                                      // Source and target are the same folder, so the
                                                      // device number does not change and cannot give the
                                                      // mount away.
                                                      return ::mount(parent.c_str(), parent.c_str(),
                                                                     nullptr, MS_BIND, nullptr);
                                                  }}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(MountPointParent, IsLeftAndLogged) {
    const auto parent = lockerParent(GetParam().id, {});
    // Mounting needs rights that an ordinary user lacks; the test is then skipped, not failed.
    if (GetParam().mount(parent) != 0) {
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);
    }
    // Runs when the test body ends, also after a failed check, and before the fixture deletes the
    // temporary home, which would otherwise meet a live mount. MNT_DETACH takes the mount out of
    // the tree even while something still uses it.
    struct Unmount {
        fs::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{parent};
    // Written after mounting, so it lands in the mounted file system. As a hidden name it would
    // not keep the folder, which leaves the mount as the only reason to stay.
    std::ofstream(parent / ".DS_Store") << "x";
    deleteAndExpectOneValue(containerIn(parent));
    EXPECT_EQ(removal->m_calls, 0);
    EXPECT_TRUE(fs::exists(parent / ".DS_Store"));
    EXPECT_EQ(m_log.count("Locker parent is left in place"), 1u);
}

TEST_F(DeleteLocker, FailedRemovalIsLoggedAndTheDeleteSucceeds) {
    removal->m_fail = true;
    const auto parent = lockerParent("8a1e5bd4", {".DS_Store"});
    deleteAndExpectOneValue(containerIn(parent));
    // The removal fails after the delete has given its value, so the main loop has to run until
    // the line, with the removal's own text in it, is logged.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [this] { return m_log.count("Failed to delete locker parent: Permission denied") == 1; }));
    EXPECT_TRUE(fs::exists(parent));
}

TEST_F(DeleteLocker, FailedCoreDeleteLeavesTheFolderAndReconcilesNothing) {
    core->failNext("lockerDelete", {CXErrorInfo(702046, "no permission")});
    // Empty and in the right place: after a successful delete this folder would be removed.
    const auto parent = lockerParent("8a1e5bd4", {});
    EXPECT_EQ(failure(service->deleteLocker("locker-id", containerIn(parent))),
              CXCoreError::fromErrorInfo(CXErrorInfo(702046, "no permission")));
    EXPECT_EQ(reconciler->m_reconciles, 0);
    EXPECT_EQ(removal->m_calls, 0);
    EXPECT_TRUE(fs::exists(parent));
}

TEST_F(DeleteLocker, WithoutInterfaceObjectNothingIsRemoved) {
    // A second service over a client with no core, sharing the fixture's reconciler so that a
    // stray reconcile would still be counted.
    auto absent = std::make_shared<CXCoreDeleteLockerService>(
        std::make_shared<CXCoreClient>(nullptr),
        CXCoreDeleteLockerService::Collaborators{
            reconciler, std::make_shared<SyncHiddenNamesFilter>(), removal},
        m_home.path(), m_log.logger());
    const auto parent = lockerParent("8a1e5bd4", {});
    EXPECT_EQ(failure(absent->deleteLocker("locker-id", containerIn(parent))),
              CXCoreError::clientNotInitialised());
    EXPECT_EQ(reconciler->m_reconciles, 0);
    EXPECT_TRUE(fs::exists(parent));
}

TEST_F(DeleteLocker, ServiceGoneAfterTheCoreCallEndsQuietly) {
    const auto parent = lockerParent("8a1e5bd4", {});
    const auto stream = service->deleteLocker("locker-id", containerIn(parent));
    // The stream does not keep the service alive. On subscription the core delete still runs, but
    // with the service gone no value follows, the stream just completes, and the empty parent
    // stays.
    service.reset();
    StreamRecorder<rx::Unit> recorder(stream);
    ASSERT_TRUE(recorder.waitEnd());
    EXPECT_TRUE(recorder.completed());
    EXPECT_TRUE(recorder.values().empty());
    EXPECT_EQ(core->count("lockerDelete"), 1);
    EXPECT_TRUE(fs::exists(parent));
}

// A flow that renames through the core only, as the registered one does after the move.
class CoreOnlyFlow final : public LockerRenameFlowPort {
public:
    rx::Observable<rx::Unit> renameLocker(
        const LockerRenameRequest&, std::function<rx::Observable<rx::Unit>()> coreRename) override {
        // coreRename only builds the stream; a flow that never calls it leaves the locker's name
        // in the core as it was.
        return coreRename();
    }
};

TEST(RenameLocker, WithoutTheFlowFailsAndRenamesNothing) {
    auto core = std::make_shared<FakeCore>();
    CXCoreRenameLockerService service(std::make_shared<CXCoreClient>(core));
    // Recorded by hand because failure() accepts core errors only, and this one is a CommonError.
    StreamRecorder<rx::Unit> recorder(service.renameLocker({"id", "New", true, {}, {}, {}}));
    ASSERT_TRUE(recorder.waitEnd());
    ASSERT_TRUE(recorder.error().has_value());
    EXPECT_TRUE(rx::errorAs<CommonError>(*recorder.error()).has_value());
    EXPECT_TRUE(core->calls().empty());
}

TEST(RenameLocker, FlowGetsTheClientsCoreRename) {
    auto core = std::make_shared<FakeCore>();
    CXCoreRenameLockerService service(std::make_shared<CXCoreClient>(core),
                                      std::make_shared<CoreOnlyFlow>());
    EXPECT_TRUE(onlyValue(service.renameLocker({"id", "New", true, {}, {}, {}})).has_value());
    ASSERT_EQ(core->calls().size(), 1u);
    EXPECT_EQ(core->calls()[0].operation, "lockerRename");
    // Only the id and the new name go to the core; the rest of the request is for the flow.
    EXPECT_EQ(core->calls()[0].arguments, (std::vector<std::string>{"id", "New"}));
    EXPECT_EQ(core->calls()[0].queueLabel, "com.cxcore.queue");
}

}  // namespace
