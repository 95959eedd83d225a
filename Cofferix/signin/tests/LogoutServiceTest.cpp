/*
 * Signs out through LogoutService and checks both what is removed locally and what reaches the
 * emulator. SetUp() stores the account's two tokens and its user data, then builds a service whose
 * callbacks append to m_steps, so the order of effects can be compared as a list. The local part
 * is finished when logout() returns or the confirmation is answered, and is checked at once. The
 * request to the service ends later, so cases that depend on it run the main loop until the
 * emulator shows it.
 */
#include "ShellFakes.h"
#include "SigninHarness.h"
#include "account/user/UserState.h"
#include "dispatch/MainQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/DependencySet.h"
#include "identity/keychain/KeychainService.h"
#include "identity/unlock/PrivateKeyValidatorService.h"
#include "signin/LogoutService.h"
#include "signin/SignInServices.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/strings/Localization.h"

namespace signintest {
namespace {

using namespace cofferix;

class RecordingLogoutDelegate final : public QObject, public LogoutServiceDelegate {
public:
    void didLogout() override { ++calls; }
    int calls = 0;
};

struct SignOutRow {
    const char* name;
    ActionSelectedFrom from;
    bool syncing;
    // The answer to the confirmation, when one is asked.
    DialogPresenter::AlertButton answer;
    // The number of confirmations expected, 0 or 1. With 0 the answer above is not used.
    int alerts;
    bool signedOut;
    friend void PrintTo(const SignOutRow& row, std::ostream* out) { *out << row.name; }
};

class SignOut : public SigninHarness {
public:
    // The harness is set up first, because the lines after it use its account, users and log.
    void SetUp() override {
        SigninHarness::SetUp();
        store().saveString(KeychainValueKey::token, m_account.token);
        store().saveString(KeychainValueKey::renewToken, m_account.renewToken);
        // The cases only look at whether this value is present, so an empty object will do.
        PersistentStorage::shared()->set(defaultsKeys::currentUserData, QByteArray("{}"));
        m_userState = std::make_shared<UserState>(m_users, m_dialogs, PersistentStorage::shared(),
                                                  store(), m_log.logger());
        m_userState->userLogoutListeners.push_back([this] { m_steps.push_back("listener"); });
        m_logout = LogoutService::create(LogoutService::Collaborators{
            .apiService = m_service,
            .forgetPrivateData = [this] { m_steps.push_back("privateData"); },
            .persistentStorage = PersistentStorage::shared(),
            .keychain = &store(),
            .userState = m_userState,
            .anyLockerSyncing = [this] { return m_syncing; },
            .dialogs = m_dialogs,
            .trackEvent =
                [this](const TrackableEvent& event) {
                    // Events are kept twice: in full for their fields, and as a step for their
                    // place in the order.
                    m_events.push_back(event);
                    m_steps.push_back("event");
                },
            .logger = &m_log.logger()});
        m_logout->delegates.add(&m_delegate);
    }

    static KeychainStringStore& store() { return KeychainStringStore::shared(); }
    // Asks the service itself, so it tells whether a token was really revoked, not merely removed
    // from the local store.
    bool tokenValidAtService(const QString& token) {
        return apitest::emulatorCall("GET", "/v2/users/current", std::nullopt, token).status == 200;
    }
    // Waits until the service has seen the account's sign-out.
    bool logoutArrived(std::int64_t since) {
        // The log can hold sign-outs of other accounts, so entries are matched by user id, which
        // is logged as text. The result is false when the wait ends without a match.
        return dispatch::testing::runMainUntil([&] {
            for (const auto& call : apitest::loggedRequests("/v1/users/oauth/logout", since)) {
                if (call["user_id"] == std::to_string(m_account.userId)) {
                    return true;
                }
            }
            return false;
        });
    }

    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<UserState> m_userState;
    std::shared_ptr<LogoutService> m_logout;
    RecordingLogoutDelegate m_delegate;
    std::vector<std::string> m_steps;
    bool m_syncing = false;
};

class SignOutTable : public SignOut, public ::testing::WithParamInterface<SignOutRow> {};

// A confirmed row such as TraySyncingConfirmed asks once and then yields event, listener,
// privateData. MenuSyncingCancelled asks once and yields the event alone, with the token and user
// data kept.
TEST_P(SignOutTable, AsksOnlyWhileSyncingFromAMenuAndTracksFirst) {
    const SignOutRow& row = GetParam();
    m_syncing = row.syncing;
    m_logout->logout(row.from);
    // Stops the case on a wrong count, since alerts[0] is used below.
    ASSERT_EQ(m_dialogs->alerts.size(), static_cast<std::size_t>(row.alerts));
    if (row.alerts) {
        const auto& content = m_dialogs->alerts[0].content;
        EXPECT_EQ(content.title, uikit::localizedString("logout_on_sync_alert_title"));
        EXPECT_EQ(content.firstButtonTitle, uikit::localizedString("logout_alert_logout_button"));
        // Plays the user's choice. For rows without an alert the sign-out has already taken place
        // inside logout().
        m_dialogs->alerts[0].onButton(row.answer);
    }
    ASSERT_FALSE(m_events.empty());
    // Holds for the cancelled row too: the wish to sign out is tracked even when nothing is signed
    // out.
    EXPECT_EQ(m_steps.front(), "event");
    EXPECT_EQ(m_events[0].action, EventAction::logoutAction);
    EXPECT_EQ(m_events[0].cd2, rawValue(row.from));
    EXPECT_EQ(m_delegate.calls, row.signedOut ? 1 : 0);
    EXPECT_EQ(store().loadString(KeychainValueKey::token).has_value(), !row.signedOut);
    EXPECT_EQ(PersistentStorage::shared()->get(defaultsKeys::currentUserData).has_value(),
              !row.signedOut);
    EXPECT_EQ(m_steps, row.signedOut
                           ? (std::vector<std::string>{"event", "listener", "privateData"})
                           : std::vector<std::string>{"event"});
    if (row.signedOut) {
        // Revoking takes a request that is answered later, so this is polled. In the other branch
        // the token has to be valid still, and one look is enough.
        EXPECT_TRUE(
            dispatch::testing::runMainUntil([&] { return !tokenValidAtService(m_account.token); }));
    } else {
        EXPECT_TRUE(tokenValidAtService(m_account.token));
    }
}

using Button = DialogPresenter::AlertButton;
// The forced row is syncing like the two before it but expects no alert: an expired token leaves
// nothing to ask. Its button is only there to fill the field.
INSTANTIATE_TEST_SUITE_P(
    SignOut, SignOutTable,
    ::testing::Values(
        SignOutRow{"MenuNotSyncing", ActionSelectedFrom::mainApp, false, Button::first, 0, true},
        SignOutRow{"TraySyncingConfirmed", ActionSelectedFrom::systemTray, true, Button::first, 1,
                   true},
        SignOutRow{"MenuSyncingCancelled", ActionSelectedFrom::mainApp, true, Button::second, 1,
                   false},
        SignOutRow{"ForcedWhileSyncing", ActionSelectedFrom::forcedDueToTokenExpiration, true,
                   Button::first, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignOut, WithOnlyTheVaultTokenStoredItIsRemovedAndTheLogoutCarriesIt) {
    // Leaves the vault token alone in the store, to show that the request does not depend on
    // having both.
    store().remove(KeychainValueKey::renewToken);
    const std::int64_t since = apitest::lastLoggedId();
    m_logout->logout(ActionSelectedFrom::mainApp);
    EXPECT_FALSE(store().loadString(KeychainValueKey::token));
    ASSERT_TRUE(logoutArrived(since));
    // The store no longer has the token here, so its revocation shows that the request took it
    // along before it was removed.
    EXPECT_TRUE(
        dispatch::testing::runMainUntil([&] { return !tokenValidAtService(m_account.token); }));
}

TEST_F(SignOut, BothTokensAreGoneBeforeTheServiceAnswers) {
    // Holds back the answer to this account's logout for 20 seconds, for as long as the object
    // lives. The checks right after logout() therefore cannot owe anything to a reply.
    apitest::ScopedFault stall(nlohmann::json{{"path", "/v1/users/oauth/logout"},
                                              {"user_id", std::to_string(m_account.userId)},
                                              {"stall_seconds", 20}});
    const std::int64_t since = apitest::lastLoggedId();
    m_logout->logout(ActionSelectedFrom::mainApp);
    EXPECT_FALSE(store().loadString(KeychainValueKey::token));
    EXPECT_FALSE(store().loadString(KeychainValueKey::renewToken));
    EXPECT_EQ(m_delegate.calls, 1);
    ASSERT_TRUE(logoutArrived(since));
}

TEST_F(SignOut, WithoutAVaultTokenNothingIsSent) {
    store().remove(KeychainValueKey::token);
    const std::int64_t since = apitest::lastLoggedId();
    m_logout->logout(ActionSelectedFrom::mainApp);
    // Lets queued work run first, so a request still waiting there would show up in the log below.
    dispatch::testing::drainMainQueue();
    // The renew token is removed even though there is no request to make.
    EXPECT_FALSE(store().loadString(KeychainValueKey::renewToken));
    for (const auto& call : apitest::loggedRequests("/v1/users/oauth/logout", since)) {
        EXPECT_NE(call["user_id"], std::to_string(m_account.userId));
    }
    EXPECT_EQ(m_delegate.calls, 1);
}

// The second call finds no tokens left and still runs each step again. The listener list must keep
// its single entry: a listener dropped after use would leave the count at 1.
TEST_F(SignOut, LogoutListenersRunAtEverySignOutAndStayRegistered) {
    m_logout->logout(ActionSelectedFrom::mainApp);
    m_logout->logout(ActionSelectedFrom::systemTray);
    EXPECT_EQ(std::count(m_steps.begin(), m_steps.end(), "listener"), 2);
    EXPECT_EQ(std::count(m_steps.begin(), m_steps.end(), "privateData"), 2);
    EXPECT_EQ(m_userState->userLogoutListeners.size(), 1u);
    EXPECT_EQ(m_delegate.calls, 2);
    EXPECT_TRUE(PersistentStorage::shared()->get(defaultsKeys::allowChoosingOldLocker));
}

// The registration's step over the real validator: a request waiting for the next unlock is
// dropped, never answered with the next user's key.
TEST_F(SignOut, WaitingKeyRequestsAreNeverAnswered) {
    DependencySet set;
    const auto validator =
        PrivateKeyValidatorService::create({KeychainService::create(m_log.logger()),
                                            PersistentStorage::shared(), &set, &m_log.logger()});
    int answers = 0;
    validator->requestSecretKey(dispatch::main(), [&](const CXSecretBytes&) { ++answers; });
    dispatch::testing::drainMainQueue();
    // Makes sure that the request is really waiting. Without this, the zero expected at the end
    // could come from a request that was never queued.
    ASSERT_EQ(validator->waitingRequests(), 1u);
    // Built by hand to put the real forgetPrivateData() step in place of the recording one. The
    // collaborators not named keep their defaults.
    const auto logout = LogoutService::create(LogoutService::Collaborators{
        .forgetPrivateData = forgetPrivateData(validator, PersistentStorage::shared()),
        .persistentStorage = PersistentStorage::shared(),
        .keychain = &store(),
        .logger = &m_log.logger()});
    logout->logout(ActionSelectedFrom::mainApp);
    // An answer sent through the main queue would arrive here and be counted, so the queue is
    // drained before the check.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(validator->waitingRequests(), 0u);
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace signintest
