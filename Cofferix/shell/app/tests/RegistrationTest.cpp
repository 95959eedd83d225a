/*
 * Holds the services registered at start-up against the expected table, the pending list and the
 * ports, then checks that resolved objects are shared and wired to each other. Most tests read one
 * sealed DependencySet, which registered() builds on first use and keeps for the whole process, so
 * a state changed by one test is visible to the later ones. The death test builds a set of its own
 * from reordered rows. The search for classes of pending entries reads the headers of the source
 * tree instead of a set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <future>
#include <regex>
#include <string>

#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "core/CXCoreClientProtocol.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "dispatch/Queue.h"
#include "foundation/DependencySet.h"
#include "identity/unlock/PerUserStoreFactories.h"
#include "lockers/runtime/Locker.h"
#include "lockers/screens/OffloadedFileOpenHandler.h"
#include "notifications/list/NotificationCenterMessageService.h"
#include "notifications/list/NotificationCenterStatusService.h"
#include "notifications/list/NotificationFilterService.h"
#include "notifications/list/NotificationPendingNewUsersService.h"
#include "notifications/list/NotificationRemovedShareService.h"
#include "notifications/list/NotificationShareInvitesService.h"
#include "notifications/list/NotificationViewModel.h"
#include "notifications/list/NotificationsCreateService.h"
#include "notifications/mqtt/NotifcationCenterConnectionService.h"
#include "organizations/services/OrganizationInviteService.h"
#include "organizations/services/RootFolderService.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/app/LockerSyncRegistration.h"
#include "shell/app/ServiceRegistration.h"
#include "shell/inactivity/SessionEvents.h"

namespace cofferix {
namespace {

// The application's table of entries, in its order.
const std::vector<std::string> kTable = {
    "UserAPIStateListenerServiceProtocol",
    "MqttManagerProtocol",
    "APIErrorHandlerProtocol",
    "APIRequestExecutorProtocol",
    "APIServiceProtocol",
    "ItemsApiComponentProtocol",
    "ShareApiComponentProtocol",
    "UsersApiComponentProtocol",
    "EcpUsersApiComponentProtocol",
    "EcpSettingsApiComponentProtocol",
    "IdentitiesApiComponentProtocol",
    "MainWindowAccessProviderProtocol",
    "ModalViewsCoordinatorProtocol",
    "KeychainServiceProtocol",
    "FolderItemsServiceProtocol",
    "ItemKeychainServiceProtocol",
    "ShareRequestExistingUserPayloadServiceProtocol",
    "ShareRequestNonExistingUserPayloadServiceProtocol",
    "ShareRequestPayloadServiceProtocol",
    "ShareServiceProtocol",
    "FeedbackNetworkingServiceProtocol",
    "SubscriptionStatusServiceProtocol",
    "PrivateKeyDecryptionServiceProtocol",
    "DropboxServiceProtocol",
    "SecretKeyDecryptionServiceProtocol",
    "InactivityServiceProtocol",
    "FeatureRepositoryProtocol",
    "VexoUpdaterType",
    "OSSystemServiceProtocol",
    "RootFolderServiceProtocol",
    "CXCoreLoggerProtocol",
    "CXCoreClientProtocol",
    "CXCoreAccountServiceProtocol",
    "CXCoreQuotaServiceProtocol",
    "CXCoreAddBaseIdentityServiceProtocol",
    "CXCoreAddB2BIdentityServiceProtocol",
    "CXCoreIdentitySetupProtocol",
    "CXCoreDestroyServiceProtocol",
    "CXCoreSyncServiceProtocol",
    "CXCoreCreateLockerServiceProtocol",
    "CXCoreListFilesServiceProtocol",
    "PrivateKeyValidatorServiceProtocol",
    "UserServiceProtocol",
    "CXCoreDeleteLockerServiceProtocol",
    "ShareAnalyticsServiceProtocol",
    "FreshUserLockersCreateServiceProtocol",
    "UserLockersServiceType",
    "CXCoreRenameLockerServiceProtocol",
    "LockersRemoteCheckServiceProtocol",
    "UpdateItemsCloudInformationProtocol",
    "CXCoreForceRevertFilesServiceProtocol",
    "VaultTokenServiceProtocol",
    "FileOpeningServiceProtocol",
    "KeychainApiComponentProtocol",
    "StorageValuesApiComponentProtocol",
    "DecryptCloudKeysProtocol",
    "EncryptKeysWithIdentityKeyChainAndStoreProtocol",
    "GetDecryptedLegacyCloudKeysProtocol",
    "RetrieveLegacyKeychainProtocol",
    "CloudKeysHealerProtocol",
    "CloudKeysRetrieverProtocol",
    "Unlockable",
    "LockServiceProtocol",
    "CloudStorageProviding",
    "OrganizationInviteServiceProtocol",
    "ReadonlyItemServiceProtocol",
    "ReadonlyFileOpenCoordinatorInterface",
    "OpenfileShowInfoModalCoordinatorInterface",
    "NotifcationCenterConnectionServiceProtocol",
    "NotificationFilterServiceProtocol",
    "NotificationRemovedShareServiceProtocol",
    "NotificationPendingNewUsersServiceProtocol",
    "NotificationShareInvitesServiceProtocol",
    "NotificationCenterStatusServiceProtocol",
    "NotificationsCreateServiceProtocol",
    "NotificationCenterMessageServiceProtocol",
    "ShareCommonPayloadProtocol",
    "ShareInviteServiceProtocol",
    "ShareDeleteUserServiceProtocol",
    "ShareUserListServiceProtocol",
    "ShareLeaveServiceProtocol",
    "ShareLeaveLockerViewModelProtocol",
    "ShareEmailValidationServiceProtocol",
    "ReshareNewUsersServiceProtocol",
    "NotificationViewModelProtocol",
    "ShareAcceptViewModelProtocol",
    "ShareDeclineViewModelProtocol",
    "CenterSceneControllerCallbackSetup",
    "LoginServiceProtocol",
    "LogoutServiceProtocol",
    "SyncServiceProtocol",
    "AddFilesToLockerSourceCheckServiceProtocol",
    "NoShareItemsApiComponentProtocol",
    "NoShareFolderItemsServiceProtocol",
    "NoShareUserListServiceProtocol",
    "NoShareFetchUserListViewModelProtocol",
    "LockersMigrationCloudKeysServiceProtocol",
    "LockerMigrationScenarioProtocol",
    "LockerMigrationDownloadScenarioProtocol",
    "LockersSyncStateObserverServiceProtocol",
    "LockersMigrationServiceProtocol",
    "LockersMigrationPermissionsServiceProtocol",
    "LockersMigrationToolbarServiceProtocol",
    "LockersMigrationNotificationPresenterProtocol",
    "LockersMigrationScreenPresenterProtocol",
    "LockersMigrationCenterPanelPresenterProtocol",
    "LockersMigrationActionRemovePresenterProtocol",
    "LockersMigrationActionDownloadPresenterProtocol",
    "LockersMigrationBlockerScreenPresenterProtocol",
    "LockersMigrationCoordinatorProtocol",
};

// Takes lists of std::string and of std::string_view alike, since both compare with the key.
bool contains(const auto& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// One registration for the whole program: the services are process-wide in places (the shared
// settings, the core), as in the application.
DependencySet& registered() {
    // The initialiser runs once, at the first call. The set is never deleted, so its services are
    // not destroyed during static destruction, after main has returned.
    static DependencySet* const set = [] {
        auto* made = new DependencySet;
        registerApplicationServices(*made);
        made->seal();
        return made;
    }();
    return *set;
}

// Compares order as well as content. With a table of A, B, C and B pending, the stored keys must
// contain A before C; a port may stand anywhere between them, and B must not be stored.
TEST(RegistrationTest, StoredAndPendingEntriesTogetherAreTheTableInOrder) {
    // The fixed count catches an entry dropped from or added to the list above by accident; change
    // both together.
    ASSERT_EQ(kTable.size(), 110u);
    const auto& stored = registered().keysInOrder();
    std::vector<std::string> storedEntries;
    for (const std::string& key : stored) {
        // A newly registered service must be named either in kTable or among the ports, or this
        // fails.
        EXPECT_TRUE(contains(kTable, key) || contains(portRegistrations(), key))
            << key << " is neither an entry of the table nor a port";
        EXPECT_FALSE(contains(pendingRegistrations(), key)) << key << " is pending and stored";
        // Ports have no place in the table's order, so they are left out of the comparison.
        if (contains(kTable, key)) {
            storedEntries.push_back(key);
        }
    }
    // Each table entry goes into exactly one of these two lists, in table order.
    std::vector<std::string> expected;
    std::vector<std::string> pendingInTable;
    for (const std::string& key : kTable) {
        (contains(pendingRegistrations(), key) ? pendingInTable : expected).push_back(key);
    }
    EXPECT_EQ(storedEntries, expected);
    // The pending list keeps the table's order and names nothing outside it.
    EXPECT_EQ(pendingInTable, std::vector<std::string>(pendingRegistrations().begin(),
                                                       pendingRegistrations().end()));
    // No key is stored twice.
    std::vector<std::string> sorted = stored;
    // Sorting a copy brings equal keys next to each other, where adjacent_find sees them; the
    // stored order stays untouched.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// Names each missing key on its own, where the test of the order fails with two long lists. It is
// also the check that every port is present: the other test only rejects unknown keys and would
// not notice a missing port.
TEST(RegistrationComplete, EveryEntryOutsideThePendingListAndEveryPortIsStored) {
    const auto& stored = registered().keysInOrder();
    for (const std::string& key : kTable) {
        if (!contains(pendingRegistrations(), key)) {
            EXPECT_TRUE(contains(stored, key)) << key;
        }
    }
    for (const std::string_view port : portRegistrations()) {
        EXPECT_TRUE(contains(stored, port)) << port;
    }
}

// A pending entry waits for its area: the day a class of its name (the protocol's, or the one
// implementing it) appears in the tree, it must be registered instead.
TEST(RegistrationComplete, NoPendingEntryHasAClassInTheTreeYet) {
    // All headers are joined into one text, so that each pending name needs a single search.
    std::string headers;
    // The folders are looked up below the source directory compiled into the test, so the tree
    // must still be there when the test runs.
    for (const char* folder : {"Cofferix", "cx-core", "cx-cloudstorage", "cxsync", "platform"}) {
        QDirIterator files(QStringLiteral(COFFERIX_SOURCE_DIR "/") + folder, {"*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!path.contains(QStringLiteral("/tests/")) && file.open(QIODevice::ReadOnly)) {
                headers += file.readAll().toStdString();
            }
        }
    }
    // A class that is known to exist guards the search: with a wrong path the text would be empty
    // and each negative check below would pass.
    ASSERT_NE(headers.find("class UserLockersHandler"), std::string::npos) << "no headers read";
    for (const std::string_view name : pendingRegistrations()) {
        // Strips one ending, and only at the end of the name: LoginServiceProtocol gives
        // LoginService, VexoUpdaterType gives VexoUpdater, and Unlockable stays as it is.
        const std::string implementing =
            std::regex_replace(std::string(name), std::regex("(Protocol|Interface|Type)$"), "");
        // The word boundary keeps LoginService from matching a longer name such as
        // LoginServiceFactory. A forward declaration matches as well as a definition.
        const std::regex declared("(class|struct) (" + std::string(name) + "|" + implementing +
                                  ")\\b");
        EXPECT_FALSE(std::regex_search(headers, declared)) << name << " has a class: register it";
    }
}

// Both pointers of a comparison are alive at the same time, so equal addresses mean one shared
// object and not a second one built in the place of the first.
TEST(RegistrationTest, AskingTwiceGivesTheSameObject) {
    const DependencySet& set = registered();
    EXPECT_EQ(set.require<MainWindowAccessProviderProtocol>(),
              set.require<MainWindowAccessProviderProtocol>());
    EXPECT_EQ(set.require<SessionEvents>(), set.require<SessionEvents>());
    EXPECT_EQ(set.require<CXCoreClientProtocol>(), set.require<CXCoreClientProtocol>());
}

TEST(RegistrationTest, TheRootFolderPortIsTheRootFolderService) {
    const DependencySet& set = registered();
    const auto service =
        std::dynamic_pointer_cast<RootFolderService>(set.require<RootFolderServiceProtocol>());
    // Without this check two failed casts would compare equal below, null with null.
    ASSERT_NE(service, nullptr);
    // Two keys must lead to one object. Both pointers are cast to the concrete class, because the
    // two interfaces cannot be compared directly.
    EXPECT_EQ(std::dynamic_pointer_cast<RootFolderService>(set.require<RootFolderServicePort>()),
              service);
    EXPECT_NE(set.resolve<OrganizationInviteServiceProtocol>(), nullptr);
}

TEST(RegistrationTest, TheUnlockFindsTheFactoryOfTheCloudFileLists) {
    const auto factory = registered().resolve<CloudFilesListHandlerFactory>();
    ASSERT_NE(factory, nullptr);
    // The factory needs a secret key; a fresh pair serves, since nothing stored earlier has to be
    // decrypted. The result must be checked before its value is taken.
    auto pair = CXIdentityCrypto::generateEd25519KeyPair();
    ASSERT_TRUE(pair.ok());
    EXPECT_NE(
        factory->makeCloudFilesListHandler(QStringLiteral("1"), std::move(pair).value().secretKey),
        nullptr);
}

// Goes one step further than the test of the cloud file lists: the store that the factory makes is
// also written to and read back.
TEST(RegistrationComplete, TheUnlockMakesTheUsersSyncResultsStore) {
    const auto factory = registered().resolve<LockerSyncMetadataStorageFactory>();
    ASSERT_NE(factory, nullptr);
    auto pair = CXIdentityCrypto::generateEd25519KeyPair();
    ASSERT_TRUE(pair.ok());
    const auto store =
        factory->makeSyncMetadataStorage(QStringLiteral("1"), std::move(pair).value().secretKey);
    ASSERT_NE(store, nullptr);
    // A failed result without files, recorded for the id a, must come back as the single entry
    // with a, false and an empty list. The whole list is compared, so the store must begin empty.
    store->update(CXCoreSyncResult(false, {}, {}), QStringLiteral("a"));
    EXPECT_EQ(store->lockersMetadataDefaults(),
              (std::vector<LockerSyncMetadataDefaults>{{QStringLiteral("a"), false, {}}}));
    // The list presents no locker yet.
    EXPECT_FALSE(store->failedFileResults());
}

TEST(RegistrationTest, WithoutAMainWindowTheOffloadedFilesSheetIsNotShown) {
    const auto handler = makeOffloadedFileOpenHandler(registered());
    // The locker gets a real, empty folder that lasts until the end of the test.
    QTemporaryDir folder;
    const auto locker = Locker::create(QUrl::fromLocalFile(folder.path()),
                                       QStringLiteral("0c8f3a52-7b2e-4d3c-9a1f-1234567890ab"),
                                       LockerType::cloud, {});
    handler->openOffloadedFiles({{QStringLiteral("n1"), QUrl::fromLocalFile("/x/a.txt"), true}},
                                locker);
    // The sheet went at once.
    for (const QWidget* widget : QApplication::allWidgets()) {
        EXPECT_NE(widget->objectName(), QStringLiteral("offloadedFileOpenAlert"));
    }
}

TEST(RegistrationTest, TheCoreClientRunsItsCallsOnTheCoreQueue) {
    std::promise<std::string> label;
    // The label is read inside the scheduled call. A call run directly on the test's thread would
    // not report the core queue's label.
    registered().require<CXCoreClientProtocol>()->scheduler().schedule(
        [&label] { label.set_value(dispatch::currentQueueLabel()); });
    // get() blocks until the call has run, so a scheduler that never runs it makes the test hang
    // and not fail.
    EXPECT_EQ(label.get_future().get(), "com.cxcore.queue");
}

TEST(RegistrationDeathTest, AnEntryMovedBeforeOneItLooksUpStopsTheStart) {
    // Works on a copy, so the application's own table keeps its order.
    std::vector<RegistrationRow> rows = registrationTable();
    const auto byName = [&rows](std::string_view name) {
        return std::find_if(rows.begin(), rows.end(),
                            [name](const RegistrationRow& row) { return row.name == name; });
    };
    // The keychain component needs the API service of the API module's routine.
    const auto component = byName("KeychainApiComponentProtocol");
    const auto apiModule = byName("CofferixAPIDependencyModule");
    // Both rows must be found before the rotation, which cannot work with an end iterator.
    ASSERT_NE(component, rows.end());
    ASSERT_NE(apiModule, rows.end());
    // Moves the component directly before the API module and keeps the order of the rest: M, a, b,
    // K becomes K, M, a, b. The range is valid only while the component stands after the module in
    // the table.
    std::rotate(apiModule, component, component + 1);
    // The statement runs in a child process, so its half-filled set never reaches the other tests.
    // The expected text names the missing service, so a death for another reason does not pass.
    EXPECT_DEATH(
        {
            DependencySet set;
            registerDependencies(set, rows);
        },
        "No dependency registered for \"APIServiceProtocol\"");
}

TEST(RegistrationComplete, TheNotificationConnectionServiceIsTheSignInPort) {
    const DependencySet& set = registered();
    const auto service = set.require<NotifcationCenterConnectionServiceProtocol>();
    const auto port = set.require<NotificationCenterConnectionPort>();
    // The two interfaces are separate types, so the cast goes through the object itself; equal
    // pointers show that signing in drives the same service that the notification centre uses.
    EXPECT_EQ(dynamic_cast<NotificationCenterConnectionPort*>(service.get()), port.get());
    // Nothing is configured at start-up, so nothing connects or is connecting.
    EXPECT_FALSE(port->isConnectedOrConnecting());
    // The set is shared by the tests of this process, so this holds only as long as none of them
    // configures the connection.
    EXPECT_FALSE(set.require<MqttManagerProtocol>()->isConfigured());
}

TEST(RegistrationComplete, TheNotificationCentresSourcesAndBookkeepingResolve) {
    const DependencySet& set = registered();
    EXPECT_NE(set.require<NotificationFilterServiceProtocol>(), nullptr);
    EXPECT_NE(set.require<NotificationPendingNewUsersServiceProtocol>(), nullptr);
    EXPECT_NE(set.require<NotificationShareInvitesServiceProtocol>(), nullptr);
    EXPECT_NE(set.require<NotificationCenterStatusServiceProtocol>(), nullptr);
    EXPECT_NE(set.require<NotificationsCreateServiceProtocol>(), nullptr);
    // The hub reaches the one removed-share service, and holds no list before a rebuild.
    const auto hub = set.require<NotificationCenterMessageServiceProtocol>();
    // With a second instance, removals recorded in one service would be missing from the list of
    // the other.
    EXPECT_EQ(hub->removedShareService(), set.require<NotificationRemovedShareServiceProtocol>());
    // The value is an optional: no value means that no list was built yet, which differs from an
    // empty list.
    EXPECT_FALSE(hub->currentMessagesSubject().value().has_value());
    const auto popover = set.require<NotificationViewModelProtocol>();
    // The popover must look at the same hub, and it counts a list not yet built as 0 messages.
    EXPECT_EQ(popover->notificationMessageService(), hub);
    EXPECT_EQ(popover->messageCount(), 0);
}

}  // namespace
}  // namespace cofferix
