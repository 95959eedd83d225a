/*
 * Drives the sign-in screen by button clicks and callbacks over the real view model and service,
 * and checks the overlay, the alerts, the opened pages and what stays stored. A case calls
 * build(), acts, then waits in settled(), which needs the overlay hidden and an outcome recorded
 * in m_dialogs or m_opened. Failures come from emulator fault rules tied to the case's account, or
 * from a client that answers offline. Replacements for m_api and m_core have to be in place before
 * makeLoginService().
 */
#include "ShellFakes.h"
#include "SigninHarness.h"
#include "account/token/VaultTokenService.h"
#include "core/CXCoreClient.h"
#include "core/testing/FakeCore.h"
#include "dispatch/MainQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "signin/LoginViewModel.h"
#include "signin/SigningViewController.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/strings/Localization.h"

namespace signintest {
namespace {

using namespace cofferix;

// The screen over the real view model and sign-in service, its alerts recorded.
class SigningScreen : public SigninHarness {
public:
    void SetUp() override {
        // Has to come first: it creates the account whose token is saved below, and it removes any
        // stored token.
        SigninHarness::SetUp();
        // The requests carry the account's token, so fault rules can keep to this case.
        KeychainStringStore::shared().saveString(KeychainValueKey::token, m_account.token);
    }

    // Call once per case: the screen works on a reference to the view model made just before it.
    // Events of the screen join those of the service in m_events.
    void build(std::shared_ptr<LoginService> service) {
        m_viewModel = std::make_unique<LoginViewModel>(std::move(service));
        m_screen = std::make_unique<SigningViewController>(
            *m_viewModel,
            SigningViewController::Collaborators{
                m_dialogs, [this](const TrackableEvent& event) { m_events.push_back(event); },
                [this](const QUrl& url) { m_opened.push_back(url); }});
        m_screen->resize(800, 600);
        m_screen->show();
    }
    // Takes the rule by value to add the account's id, written as text, and holds the fault until
    // the fixture is destroyed.
    void addFault(nlohmann::json rule) {
        rule["user_id"] = std::to_string(m_account.userId);
        m_faults.push_back(std::make_unique<apitest::ScopedFault>(rule));
    }
    // Waits for the busy state to end.
    bool settled() {
        // A hidden overlay alone proves little, since it is also hidden before any work starts;
        // the second condition asks for a result.
        return dispatch::testing::runMainUntil(
            [&] { return !m_screen->progressView()->visible() && m_settledCheck(); });
    }
    // True when either half of an attempt is left, so a false result shows that both the settings'
    // verifier and the keychain's authKey are gone.
    bool attemptStored() const {
        return PersistentStorage::shared()->get(defaultsKeys::verifier).has_value() ||
               KeychainStringStore::shared().loadString(KeychainValueKey::authKey).has_value();
    }

    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    // Declared before m_screen so that it is destroyed after it; the screen never outlives the
    // view model it refers to.
    std::unique_ptr<LoginViewModel> m_viewModel;
    std::unique_ptr<SigningViewController> m_screen;
    std::vector<QUrl> m_opened;
    std::vector<std::unique_ptr<apitest::ScopedFault>> m_faults;
    // What counts as a result, kept as a member so that a case can put its own condition here.
    // Entries are never removed from the two lists by this fixture, so after a first page was
    // opened this stays true.
    std::function<bool()> m_settledCheck = [this] {
        return !m_dialogs->alerts.empty() || !m_opened.empty();
    };
};

TEST_F(SigningScreen, TracksItsScreenAndOpensThePageOfEachButton) {
    build(makeLoginService());
    EXPECT_FALSE(m_screen->progressView()->isVisible());
    // Building and showing the screen must give exactly one event, before any button is clicked.
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].action, EventAction::loginScreen);
    m_screen->registerButton()->click();
    // Read before the main loop runs again: the click itself must show the overlay, not the later
    // answer.
    EXPECT_TRUE(m_screen->progressView()->visible());
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(m_opened[0].toString().startsWith(apitest::emulator().origin + "/signin?attempt="));
    EXPECT_TRUE(m_dialogs->alerts.empty());
    EXPECT_TRUE(attemptStored());
}

struct PageAnswer {
    const char* name;
    // A null value selects OfflineApi; otherwise this is the emulator's answer, to which the test
    // adds the path and the account.
    nlohmann::json fault;
    const char* title;
    std::optional<CommonError> error;  // the informative text's error; none: any
    // GoogleTest finds this function by argument type and prints the row's name in place of its
    // raw content.
    friend void PrintTo(const PageAnswer& row, std::ostream* out) { *out << row.name; }
};

class OfflineApi final : public APIServiceProtocol {
public:
    std::shared_ptr<APIRequestCancallable> executeRequest(const ApiRequest&, dispatch::Queue*,
                                                          APICompletion completion,
                                                          const RequestOptions&) override {
        // Queued and not called inline, so the answer arrives after the click has returned, as a
        // network answer would. The caller's queue is ignored and there is no request to cancel,
        // hence the null result.
        dispatch::main().async([completion] { completion(CommonError::offline()); });
        return nullptr;
    }
    void checkUserSession(std::function<void(bool)> completion) override { completion(false); }
};

class SignInPageAnswers : public SigningScreen, public ::testing::WithParamInterface<PageAnswer> {};

// For each row, one click must end in one alert, no opened page and no stored attempt. That the
// attempt is gone matters as much as the alert: a leftover would look like a sign-in still in
// progress.
TEST_P(SignInPageAnswers, EndWithOneAlertTheOverlayHiddenAndNothingStored) {
    const PageAnswer& row = GetParam();
    if (row.fault.is_null()) {
        // The shared emulator cannot be stopped for one case: the client's answer without a
        // network stands in.
        m_api = std::make_shared<OfflineApi>();
    } else {
        // Copied because the parameter is shared and const; the path limits the fault to the
        // request for the sign-in page.
        nlohmann::json rule = row.fault;
        rule["path"] = "/v1/users/oauth/login";
        addFault(rule);
    }
    build(makeLoginService());
    m_screen->loginButton()->click();
    ASSERT_TRUE(settled());
    // Lets work still queued run, so that a second alert would show up in the count below.
    dispatch::testing::drainMainQueue();
    ASSERT_EQ(m_dialogs->alerts.size(), 1u);
    const auto& alert = m_dialogs->alerts[0].content;
    EXPECT_EQ(alert.title, row.title);
    // The ServerError row names no error, so only its title and button are compared.
    if (row.error) {
        EXPECT_EQ(alert.subtitle, row.error->errorDescription());
    }
    EXPECT_EQ(alert.firstButtonTitle, uikit::localizedString("close"));
    EXPECT_TRUE(m_opened.empty());
    EXPECT_FALSE(m_screen->progressView()->visible());
    EXPECT_FALSE(attemptStored());
}

// Four rows answer with status 200 and a body that gives no usable page: no redirect_uri, a text
// that is no URL, a file: address, and 70006 characters that are not JSON. All must end as
// failedToDecode(), so a good status alone never opens a page.
INSTANTIATE_TEST_SUITE_P(
    SignInPageAnswers, SignInPageAnswers,
    ::testing::Values(
        PageAnswer{"NoRedirectUri",
                   {{"status", 200}, {"body", R"({"attempt":"a1"})"}},
                   "Error",
                   CommonError::failedToDecode()},
        PageAnswer{"RedirectNoURL",
                   {{"status", 200}, {"body", R"({"redirect_uri":"not a url","attempt":"a1"})"}},
                   "Error",
                   CommonError::failedToDecode()},
        PageAnswer{
            "RedirectOtherScheme",
            {{"status", 200}, {"body", R"({"redirect_uri":"file:///etc/passwd","attempt":"a1"})"}},
            "Error",
            CommonError::failedToDecode()},
        PageAnswer{"NotJson",
                   {{"status", 200}, {"body", "<html>" + std::string(70000, 'x')}},
                   "Error",
                   CommonError::failedToDecode()},
        PageAnswer{"ServerError", {{"status", 500}}, "Error", std::nullopt},
        PageAnswer{"NoInternet", nullptr, "No internet", CommonError::offline()}),
    [](const auto& info) { return std::string(info.param.name); });

class RecordingLoginDelegate final : public QObject, public LoginViewModelDelegate {
public:
    void didSignIn() override { ++signIns; }
    int signIns = 0;
};

// The browser's part done by the emulator's control: the callback then signs in, creates the
// core session with the new token and hides the overlay without an alert.
TEST_F(SigningScreen, ACallbackOfTheAttemptSignsInAndCreatesTheCoreSession) {
    auto core = std::make_shared<coretest::FakeCore>();
    auto client = std::make_shared<CXCoreClient>(core);
    // Passed on by reference below, so it is declared before `tokens` and destroyed after it.
    auto handler = std::make_shared<APIErrorHandler>(
        std::make_shared<UserAPIStateListenerService>(), m_log.logger());
    const auto tokens =
        VaultTokenService::create(m_service, *handler, client, KeychainStringStore::shared());
    // Set before makeLoginService(), which copies the pointer; later it would not reach the
    // service.
    m_core = client;
    const auto login = makeLoginService();
    build(login);
    RecordingLoginDelegate mainViewModel;
    m_viewModel->delegates().add(&mainViewModel);
    m_screen->loginButton()->click();
    ASSERT_TRUE(settled());
    const QString exchange = completeAttempt(m_opened.at(0));
    // A callback another page opened first, with the genuine token but not the attempt's state:
    // it shows nothing and leaves the sign-in in progress.
    m_viewModel->handleSignInCallback({exchange, LoginService::ActionType::login, "forged"});
    EXPECT_FALSE(m_screen->progressView()->visible());
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(m_dialogs->alerts.empty());
    EXPECT_EQ(m_log.count("Refused a sign-in callback"), 1u);
    // Read after the forged callback on purpose: that the attempt is still there shows the refusal
    // did not use it up, and its state is what the genuine callback must carry.
    const auto attempt = login->readVerifierAndAttemptId();
    ASSERT_TRUE(attempt);
    m_viewModel->handleSignInCallback(
        {exchange, LoginService::ActionType::login,
         QString::fromLatin1(attempt->state.text().data(),
                             static_cast<int>(attempt->state.size()))});
    EXPECT_TRUE(m_screen->progressView()->visible());
    // Waits for the delegate and not for settled(): m_opened has held a page since the click, so
    // that check would say nothing about the sign-in.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return mainViewModel.signIns == 1; }));
    EXPECT_FALSE(m_screen->progressView()->visible());
    EXPECT_TRUE(m_dialogs->alerts.empty());
    // SetUp() stored the account's first token under this key, so a different value shows that the
    // exchange replaced it.
    const auto token = KeychainStringStore::shared().loadString(KeychainValueKey::token);
    ASSERT_TRUE(token);
    EXPECT_NE(*token, m_account.token);
    bool created = false;
    for (const auto& call : core->calls()) {
        // rfind() at position 0 is a prefix test. It stands first so that arguments.at(0), which
        // throws on an empty list, is read only for session calls.
        created = created || (call.operation.rfind("createAccountSession", 0) == 0 &&
                              call.arguments.at(0) == token->toStdString());
    }
    EXPECT_TRUE(created);
}

TEST_F(SigningScreen, AnAuthorizationFailureShowsItsOwnTextOnce) {
    build(makeLoginService());
    // Nothing was clicked, so only an alert can satisfy settled(). The message passed along must
    // not become the title.
    m_viewModel->handleOpenedURLFailure({true, QStringLiteral("ignored")});
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_dialogs->alerts.size(), 1u);
    EXPECT_EQ(m_dialogs->alerts[0].content.title, uikit::localizedString("authorization_failed"));
}

}  // namespace
}  // namespace signintest
