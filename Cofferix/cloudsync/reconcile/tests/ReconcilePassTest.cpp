/*
 * Runs complete reconcile passes against a scripted cloud list and checks the lockers on disk and
 * in the handler's list afterwards. One ScriptedItems object plays both the service and the cache,
 * and the reconciler, the instructions handler and the retriever share it, so they see the same
 * items. Passes finish through queues, so a test starts one, runs the main queue until the
 * completion has come, and only then looks at the outcome. The last fixture tests the creation of
 * local configs alone, without a pass around it.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "ReconcileFixture.h"
#include "cloudsync/disk/LocallyStoredLockersRetrieverService.h"
#include "cloudsync/reconcile/CloudLockersListReconciler.h"
#include "cloudsync/reconcile/CloudLockersLocalConfigCreationHandler.h"
#include "dispatch/MainQueue.h"
#include "lockers/testing/Uuids.h"
#include "rx/DisposeBag.h"

namespace reconciletest {
namespace {

using cofferix::CloudLocker;
using cofferix::FolderItemsResult;
using cofferix::LockerInfo;
using lockerstest::kUuidA;
using lockerstest::kUuidB;
using Type = CloudLocker::InstructionType;

// The items cache over a scripted service: each fetch answers on the queue it is given.
class ScriptedItems final : public cofferix::FolderItemsStorageProtocol {
public:
    // Builds a new list on each call, so one taken before a fetch keeps its contents when the
    // cache is replaced.
    std::shared_ptr<const std::vector<api::LockerItem>> items() const override {
        return std::make_shared<const std::vector<api::LockerItem>>(cached);
    }
    std::shared_ptr<const std::vector<std::string>> undecodedItemIds() const override {
        return std::make_shared<const std::vector<std::string>>();
    }
    std::optional<api::LockerItem> folderItem() const override { return std::nullopt; }
    // Finds nothing even for an id that is in cached; the items can be reached only through
    // items().
    std::optional<api::LockerItem> item(std::string_view) const override { return std::nullopt; }
    // Counts the request, runs the hook, updates the cache and posts the answer to the given
    // queue, in that order. When the completion runs after a success, items() already returns the
    // new list.
    void fetchAndSaveToStorage(bool withDeletedItems, dispatch::Queue* queue,
                               cofferix::FolderItemsCompletion completion) override {
        ++fetches;
        withDeleted.push_back(withDeletedItems);
        // The hook runs after the request is counted and before the answer is built, so a test can
        // change the disk or the response in the middle of a fetch.
        if (onFetch) {
            onFetch();
        }
        FolderItemsResult result =
            failure ? FolderItemsResult(failure) : FolderItemsResult(response);
        // A failed fetch leaves the earlier items in the cache.
        if (!failure) {
            cached = response.items;
        }
        queue->async([completion = std::move(completion), result] { completion(result); });
    }
    void emptyItems() override { cached.clear(); }

    std::vector<api::LockerItem> cached;
    api::CofferixItems response;
    std::exception_ptr failure;
    std::function<void()> onFetch;
    // Atomic because a test may read the count while a fetch runs on another thread.
    std::atomic<int> fetches{0};
    std::vector<bool> withDeleted;
};

class ReconcilePasses : public ReconcileTest {
protected:
    void SetUp() override {
        ReconcileTest::SetUp();
        // The lines below dereference cloud, so they must not run after a base set-up that was
        // skipped or failed.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The same cache as the program's: the reconciler's and the handler's.
        instructionsHandler = std::make_shared<cofferix::ReconcileInstructionsHandler>(
            cofferix::ReconcileInstructionsHandler::Collaborators{.directoryProvider = cloud.get(),
                                                                  .folderItems = scripted,
                                                                  .removal = removal,
                                                                  .settings = settings,
                                                                  .logger = &log.logger()});
        auto analytics = std::make_shared<cofferix::CloudLockersListReconcilerAnalytics>(
            nullptr, [](const cofferix::TrackableEvent&) {});
        // Switched off before the first pass, since this tracker was built with a null retriever.
        analytics->shouldSendEvents = false;
        // Decryption is a lookup by item id: an item made by v3Item opens, and one without an
        // entry throws. The map is read through this without a lock, so fill it before a pass is
        // started.
        const auto decrypt = [this](const api::LockerItem& item, const CXSecretBytes&) {
            const auto value = values.find(item.id);
            if (value == values.end()) {
                throw std::runtime_error("does not open");
            }
            return CXSecretBytes::fromText(value->second);
        };
        reconciler = cofferix::CloudLockersListReconciler::create(
            {.keyGate = gate,
             .settings = settings,
             .folderItems = scripted,
             .directoryProvider = cloud.get(),
             .lockersRetrieverFromDir = cofferix::LocallyStoredLockersRetrieverService::create(
                 {settings, scripted,
                  std::make_shared<cofferix::CurrentLockersListInCloudDirProvider>(*cloud),
                  decrypt}),
             .instructionsHandler = instructionsHandler,
             .decryptItem = decrypt,
             .analyticsTracker = analytics,
             .logger = &log.logger()});
        // The passes update the list of this handler, the same one that listedUuids reads.
        reconciler->attach(handler);
    }

    // An item of the response whose value opens to a current-generation locker.
    api::LockerItem v3Item(const QString& id, const std::string& name) {
        api::LockerItem item;
        item.id = id.toStdString();
        item.type = "folder";
        // Also registers the value under the item's id; without that entry the item would not
        // open. The caller still has to put the returned item into the response.
        values[item.id] = nlohmann::json{
            {"item_id", item.id},
            {"name", name},
            {"shard_url", "shards/" + item.id},
            {"config_version", "3.0.0"},
            {"crypto_version", 1},
            {"keys",
             {{"container_encryption_secret_key", "ZW5j"},
              {"container_signing_secret_key", "c2ln"},
              {"volume_key",
               "dm9s"}}}}.dump();
        return item;
    }

    // One pass; true when its completion ran on the main thread.
    bool pass() {
        bool done = false;
        bool onMain = false;
        reconciler->reconcile([&] {
            done = true;
            onMain = dispatch::isMainThread();
        });
        // Runs the main queue instead of blocking on it: a completion meant for the main thread
        // could not arrive while that thread slept. The wait also keeps done and onMain alive for
        // the callback that refers to them.
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
        return onMain;
    }

    // Keeps the order of the handler's list, so a comparison of several uuids depends on that
    // order too.
    std::vector<QString> listedUuids() const {
        std::vector<QString> uuids;
        for (const auto& locker : handler->userLockers()) {
            uuids.push_back(locker->uuid());
        }
        return uuids;
    }

    std::shared_ptr<ScriptedItems> scripted = std::make_shared<ScriptedItems>();
    std::map<std::string, std::string> values;
    std::shared_ptr<cofferix::CloudLockersListReconciler> reconciler;
};

TEST_F(ReconcilePasses, APassWhileLockedSendsNothingUntilTheUnlock) {
    bool done = false;
    reconciler->reconcile([&] { done = true; });
    // Gives a pass that started too early the chance to show itself before the counts are checked.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(scripted->fetches, 0);
    EXPECT_FALSE(done);
    gate->unlock(key);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done; }));
    EXPECT_EQ(scripted->fetches, 1);
    // The single request asks for deleted items as well.
    EXPECT_EQ(scripted->withDeleted, std::vector<bool>{true});
    // Two start lines go with one fetch, so a start line in the log does not mean that a request
    // went out.
    EXPECT_EQ(logged("Reconcile: Start reconcile process  reconcileID: "), 2u);
}

TEST_F(ReconcilePasses, WithoutAUserTheCompletionComesWithoutARequest) {
    // The gate is opened all the same, so it is the missing user and not the lock that keeps the
    // request from being made.
    settings->set(cofferix::defaultsKeys::currentUserData, std::nullopt);
    gate->unlock(key);
    EXPECT_TRUE(pass());
    EXPECT_EQ(scripted->fetches, 0);
}

TEST_F(ReconcilePasses, AFailedFetchEndsThePassOnTheMainThreadChangingNothing) {
    const QUrl folder = placeCloudLocker(QStringLiteral("a/Kept.locker"), kUuidA);
    scripted->failure = std::make_exception_ptr(std::runtime_error("status 500"));
    gate->unlock(key);
    EXPECT_TRUE(pass());
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile()));
    // The kept folder is on disk but not listed: a pass that fails at the fetch does not update
    // the list from the disk either.
    EXPECT_TRUE(handler->userLockers().empty());
    EXPECT_EQ(logged("Reconcile: + error occured during fetching items from cloud: status 500"),
              1u);
}

TEST_F(ReconcilePasses, TwoCallsGiveTwoPassesOneAfterTheOtherEachEndingAfterTheListsUpdate) {
    scripted->response.items = {v3Item(kUuidA, "Remote")};
    std::vector<std::string> order;
    scripted->onFetch = [&] { order.push_back("fetch"); };
    gate->unlock(key);
    int done = 0;
    // Both calls are made before the main queue gets to run. Passes that overlapped would give
    // fetch, fetch, done, done instead of the order expected below.
    for (int i = 0; i < 2; ++i) {
        reconciler->reconcile([&] {
            order.push_back("done");
            // Checked inside the completion, since the list has to be up to date by the time the
            // caller is told.
            EXPECT_EQ(listedUuids(), std::vector<QString>{kUuidA});
            ++done;
        });
    }
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fetch", "done", "fetch", "done"}));
    EXPECT_TRUE(
        QFileInfo::exists(userFolder() + "/" + kUuidA + "/Remote.locker/encrypted/_locker.config"));
    // The second pass gets the same response but meets the locker made by the first. Trying to
    // create it again would log a failure here.
    EXPECT_EQ(logged("Failed to create config cloud locker id: "), 0u);
}

TEST_F(ReconcilePasses, ALockerMadeBetweenTheFetchAndTheDiskReadSurvivesAnOlderOneGoes) {
    const QUrl older = placeCloudLocker(QStringLiteral("old/Older.locker"), kUuidB);
    // The response is empty, so neither locker is known to the cloud and age decides. This config
    // file is dated an hour back, well before the fetch, and its locker goes; the other one is
    // written during the fetch and stays.
    std::filesystem::last_write_time(
        (older.toLocalFile() + "/encrypted/_locker.config").toStdString(),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Set by the hook in the middle of the fetch, so it holds a path only once the pass has ended.
    QUrl made;
    scripted->onFetch = [&] {
        made = placeCloudLocker(QStringLiteral("new/Made here.locker"), kUuidA);
    };
    gate->unlock(key);
    EXPECT_TRUE(pass());
    EXPECT_TRUE(QFileInfo::exists(made.toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(older.toLocalFile()));
    EXPECT_EQ(listedUuids(), std::vector<QString>{kUuidA});
}

TEST_F(ReconcilePasses, AStoredLockerWithoutAVersionTakesNoPartButIsListed) {
    const QUrl folder = placeCloudLocker(QStringLiteral("x/Unopened.locker"), kUuidA);
    // The item has an id but no entry in values, so decrypt throws for it and the stored locker
    // gets no version from it.
    scripted->cached = {api::LockerItem{}};
    scripted->cached.front().id = kUuidA.toStdString();
    // The response lists the item, which does not open: no delete, no create.
    scripted->response.items = scripted->cached;
    gate->unlock(key);
    EXPECT_TRUE(pass());
    EXPECT_TRUE(QFileInfo::exists(folder.toLocalFile()));
    EXPECT_EQ(listedUuids(), std::vector<QString>{kUuidA});
    // Counts the lockers whose item could be opened: the response holds one item and the count is
    // still 0.
    EXPECT_EQ(logged("Reconcile: + retrieved cloud lockers 0 +  "), 1u);
}

TEST_F(ReconcilePasses, TheObservableEmitsOncePerSubscriptionAndNeverCompletes) {
    gate->unlock(key);
    // Hides the fixture's map of the same name; in this test it counts the emissions.
    int values = 0;
    bool ended = false;
    // Declared after the variables its callbacks refer to, so it is destroyed before them.
    rx::DisposeBag bag;
    bag.insert(reconciler->reconcileObservable().subscribe([&](const rx::Unit&) { ++values; },
                                                           [&](const rx::Error&) { ended = true; },
                                                           [&] { ended = true; }));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return values == 1; }));
    // Lets the work queue and then the main queue finish what they already hold, so a second value
    // or an end still on its way would arrive before the last checks.
    queue.sync([] {});
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(values, 1);
    EXPECT_FALSE(ended);
}

// The local configs of new cloud lockers, with the cache of the fixture.
class LocalConfigsOfCloudLockers : public ReconcileTest {
protected:
    // Turns the handler's asynchronous answer into a return value. An empty result means that no
    // answer came during the wait, which differs from false, the answer that not all configs were
    // made.
    std::optional<bool> configs(const std::vector<CloudLocker>& lockers) {
        std::optional<bool> result;
        auto handler = std::make_shared<cofferix::CloudLockersLocalConfigCreationHandler>(
            *cloud, std::make_shared<cofferix::CurrentLockersListInCloudDirProvider>(*cloud), items,
            log.logger());
        // The block refers to locals of this function, which is why the function has to wait for
        // the answer before it returns.
        queue.async([&] {
            handler->configs(lockers, QStringLiteral("42"), key, queue, [&](bool allMade) {
                // The answer is passed on to the main queue, so result is written and read on the
                // same thread and needs no lock.
                dispatch::main().async([&result, allMade] { result = allMade; });
            });
        });
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return result.has_value(); }));
        return result;
    }
    static api::LockerItem item(const QString& id) {
        api::LockerItem made;
        made.id = id.toStdString();
        made.type = "folder";
        return made;
    }
};

TEST_F(LocalConfigsOfCloudLockers, AnEmptyListIsTrueWithoutAFetch) {
    // With nothing to make, nothing has failed, so the answer is true.
    EXPECT_EQ(configs({}), true);
    EXPECT_EQ(items->fetches, 0);
}

TEST_F(LocalConfigsOfCloudLockers, OneMissingItemMakesOneFetchAndTheFileNamesTheLowerCasedId) {
    items->m_items = {item(kUuidA)};
    // In this fixture's cache onFetch is the list that a fetch brings, not a hook. The second item
    // is found only there, and with its id in upper case, so it has to be matched to the
    // lower-case instruction without regard to case.
    items->onFetch = {item(kUuidB.toUpper())};
    EXPECT_EQ(configs({instruction(kUuidA.toStdString(), "First", Type::create),
                       instruction(kUuidB.toStdString(), "Second", Type::create)}),
              true);
    EXPECT_EQ(items->fetches, 1);
    const QByteArray written =
        fileContent(userFolder() + "/" + kUuidB + "/Second.locker/encrypted/_locker.config");
    EXPECT_EQ(nlohmann::json::parse(written.toStdString(), nullptr, false),
              (nlohmann::json{{"GUID", kUuidB.toStdString()}}));
}

TEST_F(LocalConfigsOfCloudLockers, AFirstFailureDoesNotStopTheSecondAndAPresentLockerIsLeftAlone) {
    // Lies under another parent, with another name and the uuid in upper case, so only the id,
    // compared without regard to case, can show that the locker is already present.
    const QUrl present = placeCloudLocker(QStringLiteral("p/Present.locker"), kUuidA.toUpper());
    items->m_items.push_back(item(kUuidB));
    // The first fails because its locker exists, the second because no item is found, and the
    // third succeeds. One failure is enough for false, yet the lockers after it are still made.
    EXPECT_EQ(configs({instruction(kUuidA.toStdString(), "Again", Type::create),
                       instruction("0e3b2c4d-0000-4000-8000-00000000000c", "NoItem", Type::create),
                       instruction(kUuidB.toStdString(), "Second", Type::create)}),
              false);
    EXPECT_TRUE(QFileInfo::exists(present.toLocalFile()));
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/" + kUuidA + "/Again.locker"));
    EXPECT_TRUE(
        QFileInfo::exists(userFolder() + "/" + kUuidB + "/Second.locker/encrypted/_locker.config"));
    EXPECT_EQ(logged("Failed to create config cloud locker id: " + kUuidA.toStdString() +
                     ", error: Error - item already exists"),
              1u);
    EXPECT_EQ(logged("Failed to create config cloud locker id: "
                     "0e3b2c4d-0000-4000-8000-00000000000c, error: Error - item not found"),
              1u);
}

}  // namespace
}  // namespace reconciletest
