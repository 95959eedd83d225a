/*
 * Stands in for the models and collaborators behind the password and recovery-key screens, so a
 * test can drive a screen without a real flow. A test sets the public fields that the models
 * answer from, lets the screen call them, then reads the counters and lists. ScreenRig supplies
 * the rest, and its shared lists receive the events and breadcrumbs sent through the collaborators
 * it hands out.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "CreationFixture.h"
#include "identity/screens/PasswordEntryViewController.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "shell/testsupport/ShellFakes.h"
#include "uikit/textfields/CapsLockObserver.h"
#include "uikit/textfields/KeyboardState.h"

namespace creationtest {

// Reads the flag anew at each call, so a test that keeps the shared pointer can switch caps lock
// after the keyboard has been handed over.
class FakeKeyboard final : public uikit::KeyboardState {
public:
    explicit FakeKeyboard(std::shared_ptr<bool> on) : m_on(std::move(on)) {}
    bool capsLockEnabled() const override { return *m_on; }

private:
    std::shared_ptr<bool> m_on;
};

// A reset flow's password model: enables continue at 6 bytes, restores nothing.
class TestPasswordModel final : public cofferix::PasswordScreenModel {
public:
    QString titleKey() const override {
        return QStringLiteral("reset_password_flow_master_creation_title");
    }
    std::optional<CXSecretBytes> restoredPassword() const override { return restored; }
    void passwordChanged(const CXSecretBytes& text) override;
    void primaryAction() override { ++primaryActions; }
    void attach(std::function<void(bool)> continueEnabled) override {
        m_continueEnabled = std::move(continueEnabled);
    }
    // Dropping the callback means later password changes are still recorded but no longer reach
    // the screen.
    void detach() override {
        m_continueEnabled = nullptr;
        ++detaches;
    }

    // Empty unless a test fills it, which it must do before the screen asks for the restored
    // password.
    std::optional<CXSecretBytes> restored;
    QStringList changes;
    int primaryActions = 0;
    int detaches = 0;

private:
    std::function<void(bool)> m_continueEnabled;
};

// A reset flow's recovery-key model: the key is there at once.
class TestRecoveryModel final : public cofferix::RecoveryKeyScreenModel {
public:
    cofferix::RecoveryKeyScreenDTO texts() const override;
    cofferix::EventCategory category() const override {
        return cofferix::EventCategory::manageSettings;
    }
    // Calls back before it returns, so the caller must be ready for the answer during the call
    // itself.
    void prepare(std::function<void()> ready) override { ready(); }
    // Points into the model's own optional: null without a key, and no longer valid once the key
    // is reset or the model is gone.
    const CXSecretBytes* recoveryKey() const override { return key ? &*key : nullptr; }
    // Only the number of changes is kept; the state passed in is dropped.
    void checkboxesChanged(bool) override { ++checkboxChanges; }
    void continueAction() override { ++continues; }
    void leave() override { ++leaves; }
    void attach(cofferix::RecoveryKeyScreenObserver* observer) override {
        this->observer = observer;
    }

    std::optional<CXSecretBytes> key;
    // Not owned; it holds whatever the last attach passed, null included.
    cofferix::RecoveryKeyScreenObserver* observer = nullptr;
    int checkboxChanges = 0;
    int continues = 0;
    int leaves = 0;
};

// The screens' collaborators with recorded events and alerts and a caps lock of the test's.
struct ScreenRig {
    ScreenRig();
    cofferix::ScreenCollaborators collaborators();

    // Must stay declared before capsLock: members are built in this order, and the constructor
    // hands this pointer to the keyboard inside capsLock.
    std::shared_ptr<bool> capsLockOn = std::make_shared<bool>(false);
    uikit::CapsLockObserver capsLock;
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    std::shared_ptr<std::vector<cofferix::TrackableEvent>> events =
        std::make_shared<std::vector<cofferix::TrackableEvent>>();
    std::shared_ptr<QStringList> breadcrumbs = std::make_shared<QStringList>();
};

}  // namespace creationtest
