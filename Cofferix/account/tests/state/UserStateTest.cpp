/*
 * Checks the rules that turn stored records into user state: whether the user has usable keys,
 * whether the user is ready, and when listeners and the launch flag fire. Most tests write user,
 * identity and keychain records into the shared settings and a token into the shared keychain
 * store, then ask the state object, which reads them afresh at each call. The launch refresh is a
 * fake whose completion the test calls by hand. The last test instead builds the dependency set
 * and checks that its parts are wired to one another.
 */
#include <gtest/gtest.h>

#include "ShellFakes.h"
#include "StoredRecords.h"
#include "account/AccountStateModule.h"
#include "account/records/User.h"
#include "account/subscription/SubscriptionStatusService.h"
#include "account/token/VaultTokenService.h"
#include "account/user/UserService.h"
#include "account/user/UserState.h"
#include "api/APIErrorHandler.h"
#include "api/APIService.h"
#include "api/components/CofferixAPIDependencyModule.h"
#include "api/testing/RecordingDoubles.h"
#include "core/CXCoreClient.h"
#include "core/testing/FakeCore.h"
#include "foundation/AppDependencies.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ScriptedFolderItemsService.h"

namespace accounttest {
namespace {

using namespace cofferix;
using Json = nlohmann::json;

// Keeps each initial completion; the test ends the launch refresh through it.
class HeldUserService final : public UserServiceProtocol {
public:
    void startUpdatingUserData(AccountCompletion initialCompletion) override {
        completions.push_back(std::move(initialCompletion));
    }
    // Never completes, so only the completion given to startUpdatingUserData can end a launch
    // refresh.
    void fetchCurrentUser(AccountCompletion) override {}
    std::vector<AccountCompletion> completions;
};

// The fixture has the same name as the class it tests, which is why the real one is written with
// its namespace throughout.
class UserState : public ::testing::Test {
public:
    UserState()
        : m_userService(std::make_shared<HeldUserService>()),
          m_dialogs(std::make_shared<cofferix::testing::RecordingDialogPresenter>()),
          m_state(m_userService, m_dialogs, PersistentStorage::shared(),
                  KeychainStringStore::shared(), m_log.logger()) {}

    // Readiness needs a token as well as a verified user with keys. Putting one in place here lets
    // each test vary the stored records alone.
    void SetUp() override {
        KeychainStringStore::shared().saveString(KeychainValueKey::token, QStringLiteral("t"));
    }
    // Writes all three settings on every call. Passing no identity or keychain clears that
    // setting, so nothing is left over from the record stored before.
    void storeUser(bool verified, std::optional<Json> identity, std::optional<Json> keychain) {
        auto& settings = *PersistentStorage::shared();
        settings.set(defaultsKeys::currentUserData, bytes(userJson(1, verified)));
        settings.set(defaultsKeys::currentUserIdentityData,
                     identity ? std::optional(bytes(*identity)) : std::nullopt);
        settings.set(defaultsKeys::currentUserKeychainData,
                     keychain ? std::optional(bytes(*keychain)) : std::nullopt);
    }

    apitest::LogCapture m_log;
    std::shared_ptr<HeldUserService> m_userService;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs;
    // Declared last because members are built in this order and the state takes the log, the user
    // service and the dialogs in its constructor.
    cofferix::UserState m_state;
};

}  // namespace

// Keys and readiness are checked apart, since a user can have keys and still not be ready.
TEST_F(UserState, KeysAndReadinessFromTheStoredUser) {
    struct Row {
        const char* name;
        bool stored;
        bool verified;
        std::optional<Json> identity;
        std::optional<Json> keychain;
        bool hasKeys;
        bool ready;
    };
    const Json withKey = identityJson(Json::array({identityKeysJson(true)}));
    const Json withoutKey = identityJson(Json::array({identityKeysJson(false)}));
    const Json legacy = keychainJson("guid-1", true);
    // An identity counts only if its keys include the encrypted private key, while a legacy record
    // counts by itself. The last row separates the two answers: an unverified user has keys but is
    // not ready.
    const std::vector<Row> rows{
        {"no stored user", false, true, {}, {}, false, false},
        {"identity with an encrypted private key", true, true, withKey, {}, true, true},
        {"identity keys without a private key", true, true, withoutKey, {}, false, false},
        {"a legacy key record", true, true, {}, legacy, true, true},
        {"neither", true, true, {}, {}, false, false},
        {"unverified with keys", true, false, withKey, {}, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            storeUser(row.verified, row.identity, row.keychain);
        } else {
            // Removing the user record is enough: without it, neither keys nor readiness can be
            // true.
            PersistentStorage::shared()->set(defaultsKeys::currentUserData, std::nullopt);
        }
        EXPECT_EQ(m_state.userHasKeys(), row.hasKeys);
        EXPECT_EQ(m_state.isUserReady(), row.ready);
    }
    // The record's own rule takes any identity keys; the screens use the stricter one above.
    storeUser(true, withoutKey, {});
    // The same stored record gives two answers: true from the record, false from the state object.
    // Swapping one check for the other would change what a user without a private key is allowed
    // to reach.
    EXPECT_TRUE(currentUser(*PersistentStorage::shared())->hasKeys());
    EXPECT_FALSE(m_state.userHasKeys());
    // No vault token: never ready.
    storeUser(true, withKey, {});
    // Everything else for readiness is in place at this point, so the missing token alone makes
    // the answer false.
    KeychainStringStore::shared().remove(KeychainValueKey::token);
    EXPECT_FALSE(m_state.isUserReady());
}

TEST_F(UserState, ReadyListenersRunAtTheFirstCompleteCheckAndNotAgain) {
    std::vector<std::string> runs;
    m_state.userBecameReadyListeners.push_back([&] { runs.push_back("first"); });
    m_state.userBecameReadyListeners.push_back([&] { runs.push_back("second"); });

    // Each of these three calls lacks one thing, and none may use up the listeners: they have to
    // be there still when the conditions are finally met.
    m_state.notifyUserBecameReady();  // nothing stored
    storeUser(false, identityJson(Json::array({identityKeysJson(true)})), {});
    m_state.notifyUserBecameReady();  // unverified
    storeUser(true, {}, {});
    m_state.notifyUserBecameReady();  // no keys
    EXPECT_TRUE(runs.empty());

    storeUser(true, identityJson(Json::array({identityKeysJson(true)})), {});
    m_state.notifyUserBecameReady();
    // The second call finds the same ready user but an empty list, so each listener has run once,
    // in the order it was added.
    m_state.notifyUserBecameReady();
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(m_state.userBecameReadyListeners.empty());
}

TEST_F(UserState, TheLaunchRefreshEndsWithAppIsReady) {
    m_state.start();
    // Asserted, not expected, because the next lines take the front of this vector, which is
    // undefined when it is empty.
    ASSERT_EQ(m_userService->completions.size(), 1u);
    EXPECT_FALSE(m_state.appIsReady());
    m_userService->completions.front()(std::nullopt);
    EXPECT_TRUE(m_state.appIsReady());
    EXPECT_TRUE(m_dialogs->alerts.empty());
    EXPECT_EQ(m_log.count("Refreshed user data on app launch"), 1u);
}

// On failure the app becomes ready only when the user presses the alert's button, not when the
// refresh ends. The alert has a title taken from the error, no subtitle and a single button, so
// there is just one way on.
TEST_F(UserState, AFailedLaunchRefreshShowsOneAlertAndStillSetsAppIsReady) {
    m_state.start();
    ASSERT_EQ(m_userService->completions.size(), 1u);
    const CommonError failure = CommonError::failedToUpdateUser();
    m_userService->completions.front()(failure);
    ASSERT_EQ(m_dialogs->alerts.size(), 1u);
    const auto& alert = m_dialogs->alerts.front();
    EXPECT_EQ(alert.content.title, failure.errorDescription());
    EXPECT_FALSE(alert.content.subtitle);
    EXPECT_TRUE(alert.content.firstButtonTitle);
    EXPECT_FALSE(alert.content.secondButtonTitle);
    EXPECT_EQ(m_log.count("Couldnt update user on app launch: " +
                          failure.errorDescription().toStdString()),
              1u);
    // Still false while the alert is open; the button callback below is what sets it.
    EXPECT_FALSE(m_state.appIsReady());
    alert.onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(m_state.appIsReady());
}

TEST_F(UserState, LockListenersRunEveryTimeUnlockListenersOnce) {
    std::vector<std::string> events;
    m_state.lockLockerActionListeners.push_back([&] { events.push_back("lock listener"); });
    m_state.unlockLockerActionListeners.push_back([&] { events.push_back("unlock listener"); });
    // The publishers are a second route for the same events, and unlike the unlock listeners their
    // subscribers are kept after the first event.
    const auto locks = m_state.lockLockerActionListenersPublisher.asObservable().subscribe(
        [&](const rx::Unit&) { events.push_back("lock published"); });
    const auto unlocks = m_state.unlockLockerActionListenersPublisher.asObservable().subscribe(
        [&](const rx::Unit&) { events.push_back("unlock published"); });

    for (int i = 0; i < 2; ++i) {
        m_state.notifyUnlockLockerAction();
        m_state.notifyLockLockerAction();
    }
    // Round one gives four events and round two three, because the unlock listener is dropped
    // after its first run. The order is mirrored: unlocking publishes before it runs the
    // listeners, locking runs the listeners before it publishes.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "unlock published", "unlock listener", "lock listener", "lock published",
                          "unlock published", "lock listener", "lock published"}));
    // The subscriptions write to a local vector, while the publishers belong to the fixture and
    // outlive this body, so both are ended here.
    locks.dispose();
    unlocks.dispose();
}

}  // namespace accounttest

namespace accounttest {

using namespace cofferix;

TEST_F(UserState, TheSharedInstanceIsTheOneOfTheDependencySet) {
    apitest::LogCapture log;
    const auto handler = std::make_shared<APIErrorHandler>(
        std::make_shared<UserAPIStateListenerService>(), log.logger());
    const auto service = APIService::create(nullptr, handler);
    const auto client = std::make_shared<CXCoreClient>(std::make_shared<coretest::FakeCore>());
    // Supplies the services the account module builds on, then lets the module add its own. The
    // handler and client are kept outside the set so that their delegates can be checked
    // afterwards.
    dependencyResolver().registerDependencies([&](DependencySet& set) {
        set.store<APIErrorHandlerProtocol>(handler);
        set.store<APIServiceProtocol>(service);
        set.store<FolderItemsStorageProtocol>(FolderItemsStorageRepository::create(
            std::make_shared<userstoretest::ScriptedFolderItemsService>(), log.logger()));
        set.store<DialogPresenter>(m_dialogs);
        AccountStateModule::registerModule(set, client);
    });
    const auto shared = cofferix::UserState::shared();
    ASSERT_TRUE(shared);
    // A second call must return the same object; two instances would each have their own listeners
    // and ready flag.
    EXPECT_EQ(cofferix::UserState::shared(), shared);
    const auto tokens = dependencyResolver().resolve<VaultTokenService>();
    // One token service has to serve both the API error handler and the core client. If each had
    // its own, the comparison with the resolved instance would fail for at least one of them.
    EXPECT_EQ(handler->tokenRenewalDelegate(), tokens);
    EXPECT_EQ(client->tokenRenewDelegate(), tokens);
    EXPECT_TRUE(dependencyResolver().resolve<UserServiceProtocol>());
    EXPECT_TRUE(dependencyResolver().resolve<SubscriptionStatusServiceProtocol>());
}

}  // namespace accounttest
