/*
 * Hand-driven fakes for the ports of the shell, so tests can run its logic without real accounts,
 * lockers, keys or dialogs. Some return public fields that the test sets beforehand; others record
 * what they were asked. Several write into a QStringList owned by the test, and giving the same
 * list to more than one of them makes the order of calls between them checkable. The dialog
 * presenter shows nothing: it stores requests with their callbacks until the test calls them.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <ostream>

#include "shell/AccountStatePort.h"
#include "shell/DialogPresenter.h"
#include "shell/InactivityServiceProtocol.h"
#include "shell/KeyUnlockPort.h"
#include "shell/LockServiceProtocol.h"
#include "shell/LockersPort.h"
#include "shell/MainViewModelDelegate.h"
#include "shell/inactivity/OSSystemServiceProtocol.h"
#include "shell/integrations/LogoutServicePort.h"

// Test failures print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace cofferix::testing {

// An account whose every input the test sets.
class FakeAccountState final : public AccountStatePort {
public:
    // The getters read separate fields with nothing derived between them, so a test can set
    // combinations such as signed in without keys, and must set every field its case depends on.
    bool appIsReady() const override { return ready; }
    bool hasCurrentUser() const override { return currentUser; }
    bool userHasKeys() const override { return keys; }
    bool isSignedIn() const override { return signedIn; }
    bool isVerified() const override { return verified; }
    bool hasAdminRole() const override { return admin; }
    bool isBusinessUser() const override { return business; }
    bool businessAccountsEnabled() const override { return businessFeature; }
    // Appends rather than replaces, so repeated saves show up as repeated entries in call order.
    void saveDefaultLockerURL(const QString& url) override { savedURLs << url; }
    bool hasPendingInvitations() const override { return pendingInvitations; }
    bool hasIdentity() const override { return identity; }
    bool userStartedMigrationFlow() const override { return migrationStarted; }
    bool hasFolderItems() const override { return folderItems; }
    std::optional<User> storedUser() const override { return user; }

    bool ready = false, currentUser = false, keys = false, signedIn = false, verified = false,
         admin = false, business = false;
    bool businessFeature = false;
    QStringList savedURLs;
    // Identity is the one flag that starts true; a test for an account without one has to clear
    // it.
    bool pendingInvitations = false, identity = true, migrationStarted = false, folderItems = false;
    std::optional<User> user;
};

// Records what the shell asks of the countdown; `events` is shared with other fakes to check order.
class FakeInactivityService final : public InactivityServiceProtocol {
public:
    // The list is optional here: with a null pointer the timer calls are accepted and leave no
    // trace. A list that is given must outlive the fake.
    explicit FakeInactivityService(QStringList* events = nullptr) : m_events(events) {}
    // Hands out a reference to the public flag, so a test can set it as input activity would, or
    // see whether the shell has reset it.
    std::atomic<bool>& inputOutputOperationPerformed() override { return flag; }
    void startAutolockTimer() override { note(QStringLiteral("startAutolockTimer")); }
    void restartAutolockTimer() override { note(QStringLiteral("restartAutolockTimer")); }
    void clearAutolockTimer() override { note(QStringLiteral("clearAutolockTimer")); }
    void setAppLockingDelegate(AppLockingProcessDelegate* delegate) override {
        // Kept as a bare pointer without ownership; a test may call the delegate through it only
        // while that object lives.
        lockingDelegate = delegate;
    }

    std::atomic<bool> flag{false};
    AppLockingProcessDelegate* lockingDelegate = nullptr;

private:
    void note(const QString& event) {
        if (m_events) {
            *m_events << event;
        }
    }
    QStringList* m_events;
};

// Counts how often observing was started; keeps the delegate it was given.
class FakeOSSystemService final : public OSSystemServiceProtocol {
public:
    void setAppLockingDelegate(AppLockingProcessDelegate* delegate) override {
        lockingDelegate = delegate;
    }
    void startObserving() override { ++observingStarts; }
    AppLockingProcessDelegate* lockingDelegate = nullptr;
    int observingStarts = 0;
};

// Lockers whose state changes as the shell acts on them: unmounting edits the same list that
// userLockers() returns, so a later query sees the result.
class FakeLockers final : public LockersPort {
public:
    QList<LockerStatus> userLockers() const override { return lockers; }
    std::optional<PresentedLocker> presentedLocker() const override { return presented; }
    void unmountLockers() override {
        // Counted per call, even when nothing is mounted, so a needless request is still visible
        // to the test.
        ++unmountCalls;
        for (LockerStatus& locker : lockers) {
            // Only mounted entries change; every other mount state stays as it was. A list of
            // mounted, unmounted, mounted becomes three unmounted entries with one call counted.
            if (locker.mount == LockerStatus::Mount::mounted) {
                locker.mount = LockerStatus::Mount::unmounted;
            }
        }
    }

    QList<LockerStatus> lockers;
    std::optional<PresentedLocker> presented;
    int unmountCalls = 0;
};

// Locks at once.
class FakeLockService final : public LockServiceProtocol {
public:
    rx::Observable<rx::Unit> lock() override { return rx::Observable<rx::Unit>::just({}); }
};

class FakeKeyUnlock final : public KeyUnlockPort {
public:
    // Unlike the inactivity fake, this one writes to the list without a null check, so a valid
    // list that outlives it is required.
    explicit FakeKeyUnlock(QStringList* events) : m_events(events) {}
    bool storageObserverStarted() const override { return started; }
    void startStorageObserver() override {
        // Flips the answer of storageObserverStarted(), so code that asks first will start the
        // observer once. Setting the field in advance plays an observer that is already running.
        started = true;
        *m_events << QStringLiteral("startStorageObserver");
    }
    // Notes only that a key arrived; the key bytes are neither kept nor written to the list.
    void handleKeyUnlock(const CXSecretBytes&) override {
        *m_events << QStringLiteral("handleKeyUnlock");
    }
    void removeCachedPrivateData() override {
        *m_events << QStringLiteral("removeCachedPrivateData");
    }
    bool started = false;

private:
    QStringList* m_events;
};

// Records each message as its name (and argument) into `events`.
// The sign-outs asked for, by the origin's raw value.
class RecordingLogout final : public LogoutServicePort {
public:
    void logout(ActionSelectedFrom origin) override { origins << rawValue(origin); }
    QStringList origins;
};

// Writes to the test's list without a null check, so the list must be valid and outlive the
// delegate. As a QObject it can also be tracked or used as a connection context.
class RecordingMainViewModelDelegate final : public QObject, public MainViewModelDelegate {
public:
    explicit RecordingMainViewModelDelegate(QStringList* events) : m_events(events) {}
    void didChangeState(MainViewModelState state) override;
    void didLogOut() override;
    void didCompleteUnlock() override;
    void didLockApplication() override;
    void presentUnlockScreen(const UnlockScreenChoice& choice) override;
    void openMainWindow() override;
    void showLockerMigration(MigrationFlowViewModel*, const CXSecretBytes&, const CXSecretBytes&,
                             bool restart) override;

private:
    QStringList* m_events;
};

// Keeps every request; the test answers them through the stored callbacks.
class RecordingDialogPresenter final : public DialogPresenter {
public:
    // Holds the content by value next to its callback, so a test can read the texts and then press
    // a button by calling onButton, long after showAlert() has returned.
    struct Alert {
        uikit::AlertInformationDataProviding content;
        std::function<void(AlertButton)> onButton;
    };
    struct Asked {
        Question question;
        std::function<void(Answer)> onAnswer;
    };
    struct Chosen {
        ChoiceRequest request;
        std::function<void(Choice)> onChosen;
    };
    // One shape for all three file dialogs. The callback takes a list even where the caller
    // expects one path, so a test answers every panel alike.
    struct Panel {
        QString kind;  // "open", "folder" or "save"
        PanelRequest request;
        std::function<void(QStringList)> onChosen;
    };

    void showAlert(const uikit::AlertInformationDataProviding& content,
                   std::function<void(AlertButton)> onButton, QWidget*) override {
        // The parent widget is dropped, so tests cannot check which window an alert belonged to.
        alerts.push_back({content, std::move(onButton)});
    }
    void openFiles(const PanelRequest& request,
                   std::function<void(QStringList)> onChosen) override {
        panels.push_back({QStringLiteral("open"), request, std::move(onChosen)});
    }
    void chooseFolder(const PanelRequest& request, std::function<void(QString)> onChosen) override;
    void saveFile(const PanelRequest& request, std::function<void(QString)> onChosen) override;
    void ask(const Question& question, std::function<void(Answer)> onAnswer) override {
        // Returns without answering, so the asking code continues as if the dialog were still
        // open. The callback runs when the test calls answer(), or the stored function directly.
        questions.push_back({question, std::move(onAnswer)});
    }
    void choose(const ChoiceRequest& request, std::function<void(Choice)> onChosen) override {
        choices.push_back({request, std::move(onChosen)});
    }
    // Answers the oldest open question, which is then no longer kept; false when none is open.
    bool answer(Answer answer);

    // Alerts, choices and panels stay after their callbacks are called, and the test indexes them
    // itself; only answer() removes an entry, and only from the questions.
    std::vector<Alert> alerts;
    std::vector<Asked> questions;
    std::vector<Chosen> choices;
    std::vector<Panel> panels;
};

}  // namespace cofferix::testing
