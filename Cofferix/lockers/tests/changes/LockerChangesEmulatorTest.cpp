// The rename flow and the deletion's view model with the real core library and the emulator.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>

#include "api/testing/EmulatorAccount.h"
#include "client/RealCore.h"
#include "core/CXCoreDeleteLockerService.h"
#include "core/CXCoreRenameLockerService.h"
#include "core/CXCoreSessionServices.h"
#include "core/testing/BackgroundItemRemoval.h"
#include "core/testing/CountingReconciler.h"
#include "cxinterface/CXCxcoreInterface.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/changes/LockerRenameFlow.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ItemContainerConfig.h"
#include "lockers/runtime/Locker.h"
#include "lockers/testing/RuntimeHarness.h"
#include "rx/DisposeBag.h"

namespace {

using namespace cofferix;
namespace fs = std::filesystem;

// Fixture for tests that go through the signed-in core client to the emulator. A test signs in
// first, then creates its locker in the core with createLocker and its folder on disk with
// lockerFolder. The two share only the id, so the same string has to go to both.
class LockerChangesAtTheEmulator : public clienttest::RealCore {
protected:
    // A new cloud locker "Photos" in the core and its folder below `parent`.
    QString createLocker() {
        // Without braces, because this exact text is later compared with the core's itemId, names
        // the locker's parent folder and is written into its config.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto box = CXIdentityCrypto::generateX25519KeyPair();
        auto signing = CXIdentityCrypto::generateEd25519KeyPair();
        EXPECT_TRUE(box.ok() && signing.ok());
        // Two flags, so that the wait below also stops when the stream fails or completes without
        // a value. The check of `made` then reports the failure at once, rather than after a
        // timeout.
        bool made = false;
        bool ended = false;
        m_bag.insert(
            CXCoreCreateLockerService(m_client)
                .createLocker({id, QStringLiteral("Photos"), true,
                               CXIdentityCrypto::randomBytes(32), std::move(box).value().secretKey,
                               std::move(signing).value().secretKey})
                .subscribe([&](const CXLockerCreateRes& res) { made = !res.error; },
                           [&](const rx::Error&) { ended = true; }, [&] { ended = true; }));
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return made || ended; }));
        EXPECT_TRUE(made);
        return id;
    }
    // The core's current properties of the locker. A locker that is absent and one that is still
    // listed but flagged as deleted both give nullopt, so a deletion test need not know which of
    // the two the core does.
    static std::optional<CXLockerProperties> listed(const QString& id) {
        const auto lockers = CXCxcoreInterface::get()->lockerList();
        for (const auto& locker : lockers.lockers) {
            if (locker.properties.itemId == id.toStdString() && !locker.properties.deleted) {
                return locker.properties;
            }
        }
        return std::nullopt;
    }
    // Builds <home>/Cofferix/.cloud/user-1/<id>/Photos.locker. The folder named by the id holds
    // nothing but this locker, and it is the parent the deletion test expects to disappear.
    QUrl lockerFolder(const QString& home, const QString& id) {
        const QString folder = home + QStringLiteral("/Cofferix/.cloud/user-1/") + id +
                               QStringLiteral("/Photos.locker");
        // Creates the missing parents too, and has to come before the config is written into the
        // folder.
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/encrypted")));
        ConfigReaderWriter(QUrl::fromLocalFile(folder))
            .writeToDisk(ItemContainerConfig{id.toStdString()});
        return QUrl::fromLocalFile(folder);
    }

    // The answered requests of this account to its items with `method`, from the emulator's log
    // (which keeps the user id as text).
    int itemRequests(const std::string& method) const {
        // The prefix narrows the log to item requests; method, user and status are filtered below.
        const auto answer = apitest::emulatorCall(
            "GET", QStringLiteral("/_emulator/requests?path_prefix=/v2/users/identities/items"));
        int count = 0;
        for (const auto& logged : answer.body.value("requests", nlohmann::json::array())) {
            // The user id is turned into a JSON string before the comparison, since a JSON number
            // 7 does not equal the string "7". An entry without a user id yields null and is not
            // counted, nor is an answer with status 300 or above.
            count += logged.value("method", "") == method &&
                             logged.value("user_id", nlohmann::json()) ==
                                 nlohmann::json(std::to_string(m_account.userId)) &&
                             logged.value("status", 0) < 300
                         ? 1
                         : 0;
        }
        return count;
    }

    // Holds the subscriptions while the main loop runs, so that a stream is not dropped before it
    // has delivered.
    rx::DisposeBag m_bag;
};

TEST_F(LockerChangesAtTheEmulator, ARenameMovesTheFolderAndRenamesTheItem) {
    signIn();
    const QString id = createLocker();
    const QUrl old = lockerFolder(scratchFolder("home"), id);
    // Swaps only the last path component, so .../<id>/Photos.locker becomes
    // .../<id>/Holiday.locker and the move stays inside one parent folder.
    const QUrl renamed = QUrl::fromLocalFile(QFileInfo(old.toLocalFile()).path() +
                                             QStringLiteral("/Holiday.locker"));
    // No collaborators and no attached list: here the flow has only the folder to move and the
    // service's rename to run.
    const auto flow = std::make_shared<LockerRenameFlow>(LockerRenameFlow::Collaborators{});
    CXCoreRenameLockerService service(m_client, flow);
    // Unset while the rename is running, true on a value, false on an error. The wait ends on
    // either outcome and the check after it tells them apart.
    std::optional<bool> renamedEverywhere;
    m_bag.insert(service.renameLocker({id, QStringLiteral("Holiday"), true, old, renamed, {}})
                     .subscribe([&](const rx::Unit&) { renamedEverywhere = true; },
                                [&](const rx::Error&) { renamedEverywhere = false; }));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return renamedEverywhere.has_value(); }));
    EXPECT_TRUE(*renamedEverywhere);
    // The subfolder made by lockerFolder has to be there under the new name, which shows that the
    // folder was moved and not created afresh.
    EXPECT_TRUE(QFileInfo::exists(renamed.toLocalFile() + QStringLiteral("/encrypted")));
    EXPECT_FALSE(QFileInfo::exists(old.toLocalFile()));
    const auto properties = listed(id);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->name, std::optional<std::string>("Holiday"));
    // An answered PUT shows that the new name went to the emulator and not just into the core's
    // own list.
    EXPECT_GE(itemRequests("PUT"), 1);
}

TEST_F(LockerChangesAtTheEmulator, ACloudLockerIsGoneInTheCloudAndItsEmptyParentRemoved) {
    signIn();
    const QString id = createLocker();
    // Without this, the later check that the locker is no longer listed would also pass for one
    // that had never been listed.
    ASSERT_TRUE(listed(id));
    const QString home = scratchFolder("home");
    const QUrl folder = lockerFolder(home, id);
    auto& log = vexo::appLogger();
    const auto deletion = std::make_shared<CXCoreDeleteLockerService>(
        m_client,
        CXCoreDeleteLockerService::Collaborators{std::make_shared<coretest::CountingReconciler>(),
                                                 std::make_shared<SyncHiddenNamesFilter>(),
                                                 std::make_shared<BackgroundItemRemoval>()},
        home, log);
    // The view model looks the locker up among these items and stops with an alert when it finds
    // none, so an item with the same id has to be present.
    const auto items = std::make_shared<lockerstest::MemoryFolderItems>();
    api::LockerItem item;
    item.id = id.toStdString();
    item.type = "folder";
    items->m_items.push_back(item);
    const auto locker = Locker::create(folder, id, LockerType::cloud, LockerCollaborators{});
    const auto model = std::make_shared<LockerDeletionViewModel>(
        LockerDeletionViewModel::Collaborators{nullptr,
                                               items,
                                               std::make_shared<BackgroundItemRemoval>(),
                                               [deletion](const QString& itemId, const QUrl& url) {
                                                   // The closure owns a copy of the shared pointer,
                                                   // which keeps the service alive for as long as the
                                                   // model can call it.
                                                   return deletion->deleteLocker(itemId, url);
                                               },
                                               {},
                                               &log},
        locker, false);
    int deletedHere = 0;
    model->onDelete = [&](Locker&) { ++deletedHere; };
    bool inTheCloud = false;
    // Subscribed before the deletion starts, so that a completion delivered early is not missed.
    m_bag.insert(
        model->onCompleteObservable().subscribe([&](const rx::Unit&) { inTheCloud = true; }));
    // The outer optional says whether the callback has come, the inner one whether it brought an
    // error. A success is therefore a set outer value holding an empty inner one.
    std::optional<std::optional<CommonError>> result;
    model->deleteLocker([&](const std::optional<CommonError>& error) { result = error; });
    // Waits for the completion in the cloud, not for the callback. The callback is expected to
    // have run by then, which the next assertion checks.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return inTheCloud; }));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(deletedHere, 1);
    EXPECT_FALSE(listed(id));
    EXPECT_GE(itemRequests("DELETE"), 1);
    const QString parent = QFileInfo(folder.toLocalFile()).path();
    // The parent is removed in the background and may outlast the completion, so its absence is
    // waited for instead of checked once.
    EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return !QFileInfo::exists(parent); }));
}

}  // namespace
