/*
 * Feeds TrayBarViewModel passwords and tray requests, and checks what its delegates are told.
 * Where an unlock is run to its end, the operation returns a subject owned by the test, so the
 * test picks the moment of success or failure. Unlock outcomes reach the delegates through the
 * main queue and are read after a drain, while plain requests are read straight after the call.
 * The last test puts a real MainViewModel in the delegate's place and follows the effects through
 * one event list shared by several fakes.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include "ShellFakes.h"
#include "cxinterface/CXSecretBytes.h"
#include "dispatch/testing/MainLoop.h"
#include "rx/PublishSubject.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/MainViewModel.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/tray/TrayBarViewModel.h"
#include "uikit/alerts/WrongPasswordAlertContent.h"

namespace {

using namespace cofferix;

CXSecretBytes bytes(std::initializer_list<std::uint8_t> values) {
    const std::vector<std::uint8_t> data(values);
    return CXSecretBytes(data);
}

// Listens to every operation and records what it was told.
class RecordingDelegate : public QObject, public TrayBarViewModelDelegate {
public:
    void trayDidRequestLogOut(ActionSelectedFrom origin) override {
        calls << QStringLiteral("logOut:") + rawValue(origin);
    }
    void trayDidRequestOpenApplication() override { calls << QStringLiteral("open"); }
    void trayDidRequestSignIn() override { calls << QStringLiteral("signIn"); }
    void trayDidUnlock(const CXSecretBytes& key, const CXSecretBytes& password) override {
        // Only lengths are recorded, key first. Tests give the two different lengths where they
        // matter: a 4-byte key and a 3-byte password read "unlock:4:3", and swapped arguments
        // would read "unlock:3:4".
        calls << QStringLiteral("unlock:%1:%2").arg(key.size()).arg(password.size());
    }
    void trayDidFailToUnlock(const uikit::WrongPasswordAlertContent& alert) override {
        // The flag is written as a number, so "failed:0" means an alert without the forgot button.
        calls << QStringLiteral("failed:%1").arg(alert.showsForgotButton);
        lastAlert = alert;
    }
    void trayDidRequestMasterPasswordReset() override { calls << QStringLiteral("reset"); }

    QStringList calls;
    // Holds the latest alert alone and is default-built until a failure arrives, so check the call
    // list before trusting its fields.
    uikit::WrongPasswordAlertContent lastAlert;
};

// Implements none of the operations: takes the empty defaults.
class SilentDelegate : public QObject, public TrayBarViewModelDelegate {};

// Counts restarts and ignores starts and clears, so a test using it cannot notice those two.
class CountingInactivity : public InactivityServiceProtocol {
public:
    // The interface hands out a reference, so the flag has to be a member that lives as long as
    // the object.
    std::atomic<bool>& inputOutputOperationPerformed() override { return m_flag; }
    void startAutolockTimer() override {}
    void restartAutolockTimer() override { ++restarts; }
    void clearAutolockTimer() override {}
    void setAppLockingDelegate(AppLockingProcessDelegate*) override {}
    int restarts = 0;

private:
    std::atomic<bool> m_flag{false};
};

// The operation's lambda captures this, so the fixture must outlive the model and stay at the same
// address. The tests declare it before the model, which destroys it afterwards. Each start returns
// an observable of the same subject, and the password passed in is ignored.
struct UnlockFixture {
    rx::PublishSubject<CXSecretBytes> result;
    int started = 0;
    TrayUnlockOperation operation() {
        return [this](const CXSecretBytes&) {
            ++started;
            return result.asObservable();
        };
    }
};

TEST(TrayBarViewModel, AnUnlockReachesEachDelegateOnceOnTheMainQueue) {
    UnlockFixture unlock;
    auto inactivity = std::make_shared<CountingInactivity>();
    TrayBarViewModel model(unlock.operation(), inactivity);
    RecordingDelegate first, second;
    // Placed between the two recorders to show that a delegate with empty defaults does not
    // interrupt the broadcast.
    SilentDelegate silent;
    model.delegates().add(&first);
    model.delegates().add(&silent);
    model.delegates().add(&second);

    model.submitPassword(bytes({1, 2, 3}));
    // The operation has started and the inactivity timer has been restarted before any result
    // exists; both happen inside submitPassword.
    EXPECT_EQ(unlock.started, 1);
    EXPECT_EQ(inactivity->restarts, 1);
    unlock.result.onNext(bytes({9, 9, 9, 9}));
    EXPECT_TRUE(first.calls.isEmpty()) << "delivered on the main queue, not inside the service";
    dispatch::testing::drainMainQueue();
    // The 4 is the length of the key from the service and the 3 that of the submitted password, so
    // the model has to keep the password until the result comes.
    EXPECT_EQ(first.calls, QStringList{"unlock:4:3"});
    EXPECT_EQ(second.calls, QStringList{"unlock:4:3"});
}

TEST(TrayBarViewModel, AFailureOnlyShowsTheAlertWithoutTheForgotButton) {
    UnlockFixture unlock;
    // With no inactivity service, submitPassword must skip the timer restart and still run the
    // unlock.
    TrayBarViewModel model(unlock.operation(), nullptr);
    RecordingDelegate delegate;
    SilentDelegate silent;
    model.delegates().add(&silent);
    model.delegates().add(&delegate);
    // The second attempt reuses a subject that has already ended in an error. It must still add
    // exactly one failure, which shows that one wrong password does not block the next try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        model.submitPassword(bytes({1}));
        unlock.result.onError(std::make_exception_ptr(std::runtime_error("wrong password")));
        dispatch::testing::drainMainQueue();
    }
    // The parentheses keep the comma within a single macro argument; braces alone would not.
    EXPECT_EQ(delegate.calls, QStringList({"failed:0", "failed:0"}));
    EXPECT_FALSE(delegate.lastAlert.forgotButtonTitle.has_value());
    EXPECT_TRUE(delegate.lastAlert.error);
}

TEST(TrayBarViewModel, WithoutAnUnlockServiceTheUnlockFails) {
    TrayBarViewModel model(nullptr, nullptr);
    RecordingDelegate delegate;
    model.delegates().add(&delegate);
    // With an empty operation the model must report a failure, not call the empty function, and
    // the report arrives through the main queue as usual.
    model.unlock(bytes({1}));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(delegate.calls, QStringList{"failed:0"});
}

TEST(TrayBarViewModel, AnUnlockEndingAfterThePopoverClosedReachesTheDelegatesThen) {
    UnlockFixture unlock;
    TrayBarViewModel model(unlock.operation(), nullptr);
    RecordingDelegate mainViewModel, popover;
    model.delegates().add(&mainViewModel);
    model.delegates().add(&popover);
    model.unlock(bytes({1, 2}));
    // Removal happens while the unlock is running. The popover then hears nothing, so the
    // receivers are those registered when the result is delivered, not those present at the start.
    model.delegates().remove(&popover);
    unlock.result.onNext(bytes({7}));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(mainViewModel.calls, QStringList{"unlock:1:2"});
    EXPECT_TRUE(popover.calls.isEmpty());
}

TEST(TrayBarViewModel, RequestsAreBroadcast) {
    TrayBarViewModel model(nullptr, nullptr);
    RecordingDelegate delegate;
    SilentDelegate silent;
    model.delegates().add(&delegate);
    model.delegates().add(&silent);
    // No drain follows these four calls: the requests reach the delegates before each call
    // returns, in the order made.
    model.logOut(ActionSelectedFrom::systemTray);
    model.forgotMasterPassword();
    model.requestOpenApplication();
    model.requestSignIn();
    EXPECT_EQ(delegate.calls, QStringList({"logOut:" + rawValue(ActionSelectedFrom::systemTray),
                                           "reset", "open", "signIn"}));
}

// Writes to a list it does not own, which must outlive it. Sharing that list with the other fakes
// is what lets the test check order across objects.
class ResetRequests final : public QObject, public MainViewModelDelegate {
public:
    explicit ResetRequests(QStringList* events) : m_events(events) {}
    void showResetMasterPassword(ResetMasterPasswordViewModel*) override {
        *m_events << QStringLiteral("showResetMasterPassword");
    }

private:
    QStringList* m_events;
};

TEST(TrayBarViewModel, TheMainViewModelAnswersEveryRequestButTheFailure) {
    QStringList events;
    auto logout = std::make_shared<cofferix::testing::RecordingLogout>();
    MainViewModel mainViewModel(
        {.accountState = std::make_shared<cofferix::testing::FakeAccountState>(),
         .keyUnlock = std::make_shared<cofferix::testing::FakeKeyUnlock>(&events),
         .logoutService = logout});
    cofferix::testing::RecordingMainViewModelDelegate screens(&events);
    ResetRequests resets(&events);
    mainViewModel.delegates().add(&screens);
    mainViewModel.delegates().add(&resets);
    // A wrong password, then the right one.
    rx::PublishSubject<CXSecretBytes> failing, succeeding;
    // The first call gets the failing subject and later calls the succeeding one. The lambda
    // captures the counter and both subjects by reference, so they are declared ahead of the
    // model.
    int attempts = 0;
    TrayBarViewModel model(
        [&](const CXSecretBytes&) {
            return (attempts++ == 0 ? failing : succeeding).asObservable();
        },
        nullptr);
    model.delegates().add(&mainViewModel);

    model.logOut(ActionSelectedFrom::systemTray);
    // Logouts go to their own recorder, which is why the event list at the end has no entry for
    // this request.
    EXPECT_EQ(logout->origins, QStringList{rawValue(ActionSelectedFrom::systemTray)});
    model.requestOpenApplication();
    model.requestSignIn();
    EXPECT_EQ(mainViewModel.mainViewModelState(), MainViewModelState::userIsLoggedOut);
    model.forgotMasterPassword();
    model.unlock(bytes({1}));
    failing.onError(std::make_exception_ptr(std::runtime_error("wrong password")));
    model.unlock(bytes({1}));
    succeeding.onNext(bytes({5, 5}));
    // One drain delivers both outcomes.
    dispatch::testing::drainMainQueue();
    // Opening, signing in and resetting give the first three entries and the successful unlock the
    // last two. The wrong password leaves no entry.
    EXPECT_EQ(events,
              QStringList({"openMainWindow", "didChangeState:userIsLoggedOut",
                           "showResetMasterPassword", "startStorageObserver", "handleKeyUnlock"}));
}

}  // namespace
