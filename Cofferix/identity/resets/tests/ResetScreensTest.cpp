/*
 * Drives the master-password and recovery-key reset screens through real widgets, with simulated
 * typing and clicks, and checks what the view models, settings and main window hold afterwards.
 * One fixture stores a user with an identity, builds the decryption over it and creates both view
 * models; each case then puts its screens or windows over these. Results of an unlock arrive
 * through the main loop, so a case submits, runs the loop until the state changes, and then looks
 * at the current screen. Windows that delete themselves on close are watched through guarded
 * pointers, and their deferred deletes are delivered by hand before the check.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "StoredIdentity.h"
#include "VexoLogger/Logger.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/resets/RecoveryKeyUnlockViewController.h"
#include "identity/resets/ResetMasterPasswordFlowViewController.h"
#include "identity/resets/ResetMasterPasswordWindow.h"
#include "identity/resets/ResetRecoveryKeyMasterPasswordViewController.h"
#include "identity/resets/ResetRecoveryKeyWindow.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "identity/screens/PasswordEntryViewController.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "identity/unlock/SecretKeyDecryptionService.h"
#include "identity/unlock/Unlockable.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/testsupport/ShellFakes.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/navigation/NavigationView.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "uikit/textfields/LockerTextField.h"
#include "uikit/windows/CentredWindows.h"
#include "unlock/testing/UnlockDoubles.h"

using namespace cofferix;

namespace {

// 25 characters without separators; the cases type it whole, in groups of five, or in lower case.
// The stored identity is made from it and from the password below.
const char* const kRecoveryKey = "K7PQRX2ZMWB4HNC9TDVFJ3LYE";
const char* const kPassword = "old master password";

// The unlock chain's answer, given by the case.
class FakeUnlock final : public Unlockable {
public:
    // The typed password and the source are ignored: `key` alone decides the answer, so a case
    // chooses success or failure before it submits, whatever text it types.
    rx::Observable<CXSecretBytes> unlock(const CXSecretBytes&, ActionSelectedFrom) override {
        ++unlocks;
        if (key) {
            return rx::Observable<CXSecretBytes>::just(*key);
        }
        // The failure travels inside the observable as an exception pointer and is not thrown
        // here, so it reaches the subscriber as an error.
        return rx::Observable<CXSecretBytes>::error(
            std::make_exception_ptr(CommonError::decryptKeyFailed()));
    }
    // Empty unless the case sets it, which makes a failed decryption the default answer.
    std::optional<CXSecretBytes> key;
    // Counts successes and failures alike.
    int unlocks = 0;
};

// A stored user with an identity in a settings file of the case's own, the recovery-key
// decryption over it at the cheap cost, and both view models without a request service.
class ResetScreens : public ::testing::Test {
public:
    // Members are initialised in the order of their declaration: the folder exists before the
    // settings take its path, and the queue, the fake unlock and the dialogs exist before the body
    // hands them out.
    ResetScreens()
        : m_settings(std::make_shared<PersistentStorage>(
              SettingsFile(m_folder.path(), vexo::appLogger()), vexo::appLogger())),
          m_toolbox(std::make_shared<const CryptoToolbox>(IdentityCryptoCore::library(),
                                                          unlocktest::kCheapCost)),
          m_identity(
              unlocktest::StoredIdentity::make(kPassword, kRecoveryKey, unlocktest::saltBytes(3))) {
        // The salt comes from the identity itself, so the user record and the stored keys belong
        // together.
        const nlohmann::json user{{"id", 7},
                                  {"email", "someone@example.com"},
                                  {"salt", m_identity.salt},
                                  {"created_at", "2024-01-02T03:04:05+0000"},
                                  {"updated_at", "2024-01-02T03:04:05+0000"},
                                  {"verified", true},
                                  {"uuid", "00000000-0000-4000-8000-000000000001"}};
        // Both records are stored as JSON text before any service over the settings is created, so
        // none of them meets a half-stored user.
        m_settings->set(defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
        m_settings->set(defaultsKeys::currentUserIdentityData,
                        QByteArray::fromStdString(m_identity.identity().dump()));
        // The decryption and both view models get the same derivation queue, so settling that one
        // queue in TearDown covers them all.
        m_decryption = SecretKeyDecryptionService::create(
            {m_settings, m_toolbox, m_derivations, nullptr, {}, &vexo::appLogger()});
        m_master = std::make_shared<ResetMasterPasswordViewModel>(ResetMasterPasswordCollaborators{
            nullptr, m_settings, m_decryption, nullptr, m_toolbox, m_derivations});
        // This view model gets the fake unlock where the master-password one gets the decryption
        // over the stored identity. A password here is therefore answered by the case, while a
        // recovery key there has to open the stored keys.
        m_recovery = std::make_shared<ResetRecoveryKeyViewModel>(ResetRecoveryKeyCollaborators{
            nullptr, m_settings, m_unlock, m_toolbox, nullptr, m_derivations});
    }
    void TearDown() override {
        // The queue is settled before the main queue is drained, because work that ends there may
        // still post its result to the main queue. In the other order such a post could run into
        // the next case.
        m_derivations->settle();
        dispatch::testing::drainMainQueue();
    }

    // Each call builds a new set around the one recording presenter, so alerts from any screen of
    // a case end up in `m_dialogs`.
    ScreenCollaborators collaborators() { return {m_dialogs, {}, {}, nullptr}; }

    // A main view model of a signed-in user with keys over both resets; its key unlock writes
    // into `events`.
    MainViewModelCollaborators signedInWithKeys(QStringList& events) {
        // `events` is passed on by address to the fake key unlock, so the caller declares the list
        // before the view model that is built from this result and keeps it alive longer.
        auto account = std::make_shared<cofferix::testing::FakeAccountState>();
        account->currentUser = account->keys = account->signedIn = account->verified = true;
        // The fixture's own view models are shared, not copied, so a case can read or drive a
        // reset directly while the main window shows it.
        return {.accountState = account,
                .keyUnlock = std::make_shared<cofferix::testing::FakeKeyUnlock>(&events),
                .resetMasterPassword = m_master,
                .resetRecoveryKey = m_recovery};
    }

    // Gives null when the flow stands on another kind of screen, so it serves both to fetch a
    // screen and to check which step is shown.
    template <class Screen>
    Screen* currentScreenOf(ResetMasterPasswordFlowViewController& flow) {
        return dynamic_cast<Screen*>(flow.currentScreen());
    }

    // Works through key events, as a user would, and replaces what the field holds: the selected
    // old text goes with the first key.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        // An empty text has no keys to send, so Backspace removes the selection instead. After
        // "ABC", typing "" leaves the field empty.
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
            return;
        }
        QTest::keyClicks(field, text);
    }

    // The recovery-key window opened on its first step, the password typed and submitted.
    ResetRecoveryKeyMasterPasswordViewController* submitPassword(ResetRecoveryKeyWindow& window,
                                                                 const QString& password) {
        // The steps are set up and the first one shown before the current screen is asked for; the
        // password screen is expected to be the current one from then on.
        m_recovery->setUpSteps();
        m_recovery->showNextStep();
        window.show();
        auto* screen =
            dynamic_cast<ResetRecoveryKeyMasterPasswordViewController*>(window.currentScreen());
        // On any other screen nothing is typed and null is returned, so callers check the result
        // first. The click only submits: the answer comes later, and the caller has to run the
        // main loop for it.
        if (screen) {
            typeInto(screen->rightSidePassView()->passwordField(), password);
            QTest::mouseClick(screen->rightSidePassView()->unlockButton(), Qt::LeftButton);
        }
        return screen;
    }

    // Follows the master-password view model only. A timeout fails the case but returns from this
    // helper alone, so the caller's next lines still run. The drain afterwards lets anything
    // posted at the end of the unlock run, such as the change of screen.
    void awaitUnlock() {
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_master->isUnlocking(); }));
        dispatch::testing::drainMainQueue();
    }

    // Declared first and so destroyed last: the folder stays on disk until the fixture has let go
    // of the settings stored in it.
    QTemporaryDir m_folder;
    std::shared_ptr<PersistentStorage> m_settings;
    std::shared_ptr<const CryptoToolbox> m_toolbox;
    unlocktest::StoredIdentity m_identity;
    std::shared_ptr<unlocktest::CountingDerivationQueue> m_derivations =
        std::make_shared<unlocktest::CountingDerivationQueue>();
    std::shared_ptr<SecretKeyDecryptionService> m_decryption;
    std::shared_ptr<FakeUnlock> m_unlock = std::make_shared<FakeUnlock>();
    // Records alerts instead of showing them. A case reads their content and presses a button by
    // calling the recorded callback.
    std::shared_ptr<cofferix::testing::RecordingDialogPresenter> m_dialogs =
        std::make_shared<cofferix::testing::RecordingDialogPresenter>();
    // Screens and windows take these by reference, so the cases destroy their windows before the
    // fixture goes; the last case turns that order round on purpose.
    std::shared_ptr<ResetMasterPasswordViewModel> m_master;
    std::shared_ptr<ResetRecoveryKeyViewModel> m_recovery;
};

}  // namespace

TEST_F(ResetScreens, TheInputWidthFollowsTheTextWidth) {
    // The rows fit the text width plus 24, held between 279 and 375. 300 gives 324; 254 would give
    // 278 and is raised to 279; 351 gives exactly 375; 400 would give 424 and is cut to 375.
    const std::vector<std::pair<qreal, int>> table = {{0, 279},   {254, 279}, {254.9, 279},
                                                      {255, 279}, {300, 324}, {350, 374},
                                                      {351, 375}, {400, 375}, {2000, 375}};
    for (const auto& [textWidth, expected] : table) {
        EXPECT_EQ(RecoveryKeyUnlockViewController::recoveryKeyTextFieldWidthFor(textWidth),
                  expected)
            << textWidth;
    }
    RecoveryKeyUnlockViewController screen(*m_master, collaborators());
    screen.show();
    EXPECT_EQ(screen.recoveryKeyTextFieldWidth(), 279);
    typeInto(screen.recoveryKeyTextField(), QString(80, QLatin1Char('W')));
    EXPECT_EQ(screen.recoveryKeyTextFieldWidth(), 375);
    // The computed width is right at once, but the widget itself takes it on later, so its real
    // width is waited for.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return screen.recoveryKeyTextField()->width() == 375; }));
    // The single letter replaces all 80, which shows that the field shrinks again and does not
    // keep its widest size.
    typeInto(screen.recoveryKeyTextField(), QStringLiteral("W"));
    EXPECT_EQ(screen.recoveryKeyTextFieldWidth(), 279);
}

TEST_F(ResetScreens, OnlySpacesAndTabsLeaveTheTypedKey) {
    // The line break and the no-break space are whitespace too, so stripping whitespace in general
    // would fail the last two rows. The second row also shows that letter case is kept.
    const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("K7PQR X2ZMW\tB4HNC  9TDVF J3LYE"),
         QStringLiteral("K7PQRX2ZMWB4HNC9TDVFJ3LYE")},
        {QStringLiteral("\tab cD\t"), QStringLiteral("abcD")},
        {QStringLiteral("a-b\nc"), QStringLiteral("a-b\nc")},
        {QStringLiteral("a\u00a0b"), QStringLiteral("a\u00a0b")},
    };
    for (const auto& [typed, kept] : table) {
        EXPECT_EQ(RecoveryKeyUnlockViewController::withoutSpacesAndTabs(typed), kept)
            << typed.toStdString();
    }
}

TEST_F(ResetScreens, AnEmptyInputDisablesTheButtonAndTheForwardArrow) {
    ResetMasterPasswordFlowViewController flow(*m_master, collaborators());
    flow.show();
    auto* screen = currentScreenOf<RecoveryKeyUnlockViewController>(flow);
    ASSERT_NE(screen, nullptr);
    QAbstractButton* forward = flow.navigationViewWithButtons()->forwardButton();
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    typeInto(screen->recoveryKeyTextField(), QStringLiteral("ABC"));
    EXPECT_TRUE(screen->primaryButton()->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    // The way back does not depend on the text; it is the forward arrow that follows the input.
    EXPECT_TRUE(flow.navigationViewWithButtons()->backButton()->isEnabled());
    typeInto(screen->recoveryKeyTextField(), QString());
    EXPECT_FALSE(screen->primaryButton()->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    // Emptying the field empties the view model as well, so nothing of the earlier "ABC" is left
    // there.
    EXPECT_TRUE(m_master->resetMasterPasswordDTO().recoveryKey.empty());
}

TEST_F(ResetScreens, AKeyTypedInGroupsWithSpacesAndTabsUnlocks) {
    ResetMasterPasswordFlowViewController flow(*m_master, collaborators());
    flow.show();
    auto* screen = currentScreenOf<RecoveryKeyUnlockViewController>(flow);
    ASSERT_NE(screen, nullptr);
    // 25 key characters with five separators among them: a space, a tab, a space and a double
    // space. Without these the text equals the stored recovery key.
    typeInto(screen->recoveryKeyTextField(), QStringLiteral("K7PQR X2ZMW\tB4HNC 9TDVF  J3LYE"));
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    awaitUnlock();
    EXPECT_EQ(m_master->resetPasswordFlowStep(), ResetPasswordFlowStep::createNewPasswordScreen);
    EXPECT_NE(currentScreenOf<CreatePasswordViewController>(flow), nullptr);
    // Comparing the opened key with the identity's own proves that the stored keys were decrypted,
    // which the change of screen alone would not.
    EXPECT_EQ(std::string(m_decryption->secretKey().text()),
              std::string(m_identity.pair.secretKey.text()));
    EXPECT_TRUE(m_dialogs->alerts.empty());
}

TEST_F(ResetScreens, TheForwardArrowSubmitsTheKeyLikeTheButton) {
    ResetMasterPasswordFlowViewController flow(*m_master, collaborators());
    flow.show();
    auto* screen = currentScreenOf<RecoveryKeyUnlockViewController>(flow);
    ASSERT_NE(screen, nullptr);
    typeInto(screen->recoveryKeyTextField(), QString::fromLatin1(kRecoveryKey));
    QTest::mouseClick(flow.navigationViewWithButtons()->forwardButton(), Qt::LeftButton);
    awaitUnlock();
    EXPECT_NE(currentScreenOf<CreatePasswordViewController>(flow), nullptr);
}

TEST_F(ResetScreens, AWrongKeyShowsItsAlertAndKeepsTheText) {
    ResetMasterPasswordFlowViewController flow(*m_master, collaborators());
    flow.show();
    auto* screen = currentScreenOf<RecoveryKeyUnlockViewController>(flow);
    ASSERT_NE(screen, nullptr);
    // The right key in lower case: nothing on the way turns it into capitals, so it counts as a
    // wrong key.
    const QString wrong = QStringLiteral("k7pqr x2zmw b4hnc 9tdvf j3lye");
    typeInto(screen->recoveryKeyTextField(), wrong);
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    awaitUnlock();
    ASSERT_EQ(m_dialogs->alerts.size(), 1u);
    EXPECT_EQ(m_dialogs->alerts[0].content.title,
              QStringLiteral("This recovery key does not open your keys"));
    EXPECT_FALSE(m_dialogs->alerts[0].content.secondButtonTitle.has_value());
    // The same object, not merely the same kind of screen: the step was not rebuilt, and the typed
    // text is still in its field.
    EXPECT_EQ(currentScreenOf<RecoveryKeyUnlockViewController>(flow), screen);
    EXPECT_EQ(screen->recoveryKeyTextField()->text(), wrong);
}

TEST_F(ResetScreens, TheSeparateWindowHidesTheArrowsIgnoresEscapeAndItsCloseResetsTheTexts) {
    // The type is chosen before the window is built, and the flow inside then has its arrows
    // hidden.
    m_master->setResetMasterPasswordFlowType(ResetMasterPasswordFlowType::separateWindow);
    // The guarded pointer turns null when the window is deleted, which is how the end of the case
    // can tell that closing destroyed it.
    QPointer<ResetMasterPasswordWindow> window =
        new ResetMasterPasswordWindow(*m_master, collaborators(), m_settings);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->flowViewController()->navigationView()->isHidden());
    EXPECT_EQ(window->minimumSize(), QSize(840, 540));
    // The settings are new and hold no frame yet, so this is the size of a first opening.
    EXPECT_EQ(window->size(), QSize(1200, 800));

    // The buttons lead: the key, then the new password twice.
    auto* screen = dynamic_cast<RecoveryKeyUnlockViewController*>(
        window->flowViewController()->currentScreen());
    ASSERT_NE(screen, nullptr);
    typeInto(screen->recoveryKeyTextField(), QString::fromLatin1(kRecoveryKey));
    QTest::mouseClick(screen->primaryButton(), Qt::LeftButton);
    awaitUnlock();
    auto* create =
        dynamic_cast<CreatePasswordViewController*>(window->flowViewController()->currentScreen());
    ASSERT_NE(create, nullptr);
    typeInto(create->securePasswordTextfield(), QStringLiteral("brand new passw0rd"));
    QTest::mouseClick(create->primaryButton(), Qt::LeftButton);
    // This step needs no wait for an unlock; draining the main queue is enough to bring up the
    // confirmation.
    dispatch::testing::drainMainQueue();
    auto* confirm =
        dynamic_cast<ConfirmPasswordViewController*>(window->flowViewController()->currentScreen());
    ASSERT_NE(confirm, nullptr);
    typeInto(confirm->securePasswordTextfield(), QStringLiteral("brand new passw0rd"));
    EXPECT_TRUE(confirm->primaryButton()->isEnabled());

    // Escape is pressed while the flow holds a key and a password, so both a closed window and a
    // reset flow would show in the two checks.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(m_master->resetMasterPasswordDTO().isEmpty());

    // Differs from the first size of 1200 × 800 and from the minimum of 840 × 540, so the size
    // found in the next window can only come from the saved frame.
    window->resize(1000, 700);
    window->close();
    // Closing deletes the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    // The view model outlives the window, so the close has to clear it: the texts, the opened
    // secret key and the step reached.
    EXPECT_TRUE(m_master->resetMasterPasswordDTO().isEmpty());
    EXPECT_TRUE(m_decryption->secretKey().empty());
    EXPECT_EQ(m_master->resetPasswordFlowStep(), ResetPasswordFlowStep::resetMasterPasswordScreen);

    // The frame was saved under "MainWindow" and comes back with the next window.
    EXPECT_TRUE(m_settings->get(defaultsKeys::mainWindowFrame).has_value());
    // Lives on the stack and is never closed, so the deletion on close does not touch it.
    ResetMasterPasswordWindow again(*m_master, collaborators(), m_settings);
    EXPECT_EQ(again.size(), QSize(1000, 700));
    auto* first =
        dynamic_cast<RecoveryKeyUnlockViewController*>(again.flowViewController()->currentScreen());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->recoveryKeyTextField()->text().isEmpty());
}

TEST_F(ResetScreens, TheRecoveryKeyWindowIgnoresEscapeAndItsCloseBoxAbandonsTheFlow) {
    QPointer<ResetRecoveryKeyWindow> window =
        new ResetRecoveryKeyWindow(*m_recovery, collaborators());
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_NE(dynamic_cast<ResetRecoveryKeyMasterPasswordViewController*>(window->currentScreen()),
              nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    // Both steps are still there after Escape; only the close below empties the list, which marks
    // the flow as abandoned.
    EXPECT_EQ(m_recovery->steps().size(), 2u);
    window->close();
    // Closing deletes the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    EXPECT_TRUE(m_recovery->steps().empty());
}

TEST_F(ResetScreens, TheWrongPasswordAlertOffersNoForgotButton) {
    ResetRecoveryKeyWindow window(*m_recovery, collaborators());
    auto* screen = submitPassword(window, QStringLiteral("wrong"));
    ASSERT_NE(screen, nullptr);
    // The click returns before the answer is shown, so the alert is waited for. No key was given
    // to the fake, so the unlock fails.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !m_dialogs->alerts.empty(); }));
    EXPECT_EQ(m_unlock->unlocks, 1);
    const auto& alert = m_dialogs->alerts[0];
    EXPECT_EQ(alert.content.title, CommonError::decryptKeyFailed().errorDescription());
    // A missing title and an empty one both count as no second button.
    EXPECT_TRUE(!alert.content.secondButtonTitle || alert.content.secondButtonTitle->isEmpty());
    // Stands for the user's click, since the presenter only records. The checks after it expect an
    // empty field, ready for another try on the same screen.
    alert.onButton(DialogPresenter::AlertButton::first);
    EXPECT_TRUE(screen->rightSidePassView()->passwordField()->text().isEmpty());
    EXPECT_TRUE(screen->rightSidePassView()->unlockButton()->isEnabled());
    EXPECT_EQ(window.currentScreen(), screen);
}

TEST_F(ResetScreens, TheRightPasswordShowsTheNewKeyOnTheTwinScreen) {
    // Set before the password is submitted, as the fake reads it at the moment of the unlock.
    m_unlock->key = m_identity.pair.secretKey;
    ResetRecoveryKeyWindow window(*m_recovery, collaborators());
    ASSERT_NE(submitPassword(window, QString::fromLatin1(kPassword)), nullptr);
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return dynamic_cast<RecoveryKeyViewController*>(window.currentScreen()) != nullptr;
    }));
    auto* keyScreen = dynamic_cast<RecoveryKeyViewController*>(window.currentScreen());
    const QString shown = keyScreen->recoveryKeyLabel()->text();
    // 25 characters in five groups with four spaces between them make 29.
    EXPECT_EQ(shown.size(), 29);
    // The spaces are removed from a copy, and the generated key is read with an explicit length of
    // 25, so the comparison does not depend on a terminator.
    EXPECT_EQ(
        QString(shown).remove(QLatin1Char(' ')),
        QString::fromUtf8(m_recovery->generatedRecoveryKey()->plainRecoveryKey.text().data(), 25));
    EXPECT_FALSE(window.progressView()->visible());
}

// The main window's openers and closers, as the unlock screen's forgot button and the
// preferences call them.
TEST_F(ResetScreens, TheMainWindowOpensAndClosesBothResets) {
    QStringList events;
    MainViewModel viewModel(signedInWithKeys(events));
    ScreenFactory screens;
    // The pointer only watches the window and does not own it, so the case deletes it at the end.
    QPointer<MainWindow> window = new MainWindow(
        viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
    const auto overlayNames = [&] {
        QStringList names;
        for (QWidget* overlay : window->overlays()) {
            names << overlay->objectName();
        }
        return names;
    };
    ASSERT_EQ(overlayNames(), QStringList({"masterPasswordOverlay"}));

    // Forgot password: the reset replaces the unlock screen; back on its first step returns.
    viewModel.forgotPassword();
    // Delivered by hand, as the case runs no event loop of its own here. Without this the replaced
    // overlay could still be found next to the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(overlayNames(), QStringList({"resetMasterPasswordOverlay"}));
    EXPECT_EQ(m_master->resetMasterPasswordFlowType(), ResetMasterPasswordFlowType::modal);
    EXPECT_TRUE(window->isPasswordScreenPresented());
    // The main queue is drained before the deferred deletes are sent, because the step back may
    // schedule the deletion of the overlay only while the queue runs.
    m_master->didPressBackButton();
    dispatch::testing::drainMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(overlayNames(), QStringList({"masterPasswordOverlay"}));

    // A finished modal reset unlocks with its key and leaves the main content.
    viewModel.forgotPassword();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The end of the flow is reported directly, with the opened key and the new password, without
    // walking through the screens.
    viewModel.resetMasterPasswordDidFinish(m_identity.pair.secretKey,
                                           CXSecretBytes::fromText("brand new passw0rd"),
                                           ResetMasterPasswordFlowType::modal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlayNames().isEmpty());
    // The list is compared whole: the order counts, and the reset abandoned above must have added
    // nothing to it.
    EXPECT_EQ(events, QStringList({"startStorageObserver", "handleKeyUnlock"}));

    // The separate window, closed at the flow's end.
    viewModel.openResetMasterPasswordWindow();
    EXPECT_EQ(m_master->resetMasterPasswordFlowType(), ResetMasterPasswordFlowType::separateWindow);
    // Guarded, because the window is deleted when the flow ends and the pointer is read once more
    // after that.
    QPointer<QWidget> separate = window->resetMasterPasswordWindow();
    ASSERT_TRUE(separate);
    EXPECT_TRUE(separate->isVisible());
    viewModel.resetMasterPasswordDidFinish(m_identity.pair.secretKey,
                                           CXSecretBytes::fromText("brand new passw0rd"),
                                           ResetMasterPasswordFlowType::separateWindow);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(separate.isNull());

    // The recovery-key reset's window starts on the master password, and goes at the end.
    viewModel.openResetRecoveryKey();
    QPointer<QWidget> recovery = window->resetRecoveryKeyWindow();
    ASSERT_TRUE(recovery);
    EXPECT_TRUE(recovery->isVisible());
    EXPECT_EQ(m_recovery->steps().size(), 2u);
    // Ends the reset without a new key having been made; the window goes and the steps are emptied
    // with it.
    viewModel.flowDidFinish();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(recovery.isNull());
    EXPECT_TRUE(m_recovery->steps().empty());
    // Deleted here, while the view model and the screen factory it was built over still exist.
    delete window;
}

// The resets open over the main window as every secondary window does: the same frames as the
// kit's placement, over the active main window and, with another window active, on the screen.
TEST_F(ResetScreens, PresentPlacesTheWindowAsTheKitsCentring) {
    QStringList events;
    MainViewModel viewModel(signedInWithKeys(events));
    ScreenFactory screens;
    MainWindow main(viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(),
                    screens);
    (void)main.winId();
    // setGeometry places the content without its frame, so the margins are taken off the wanted
    // outer rectangle. They are known only once the native window exists, which the winId() call
    // above sees to.
    main.setGeometry(
        QRect(100, 100, 1000, 700).marginsRemoved(main.windowHandle()->frameMargins()));
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The expected position over the main window is worked out from this rectangle, so the case
    // stops if the frame is not exactly there.
    ASSERT_EQ(main.frameGeometry(), QRect(100, 100, 1000, 700));

    // Frames of 400 × 300: one window fresh for the reset, one loaded for the kit.
    const auto framesOf = [&](QWidget* active) {
        // This window has its native handle before it is placed, while `fresh` gets none until it
        // is presented. Both must end in the same place all the same.
        QWidget loaded;
        (void)loaded.winId();
        const QMargins margins = loaded.windowHandle()->frameMargins();
        const QSize content = QSize(400, 300).shrunkBy(margins);
        loaded.resize(content);
        QWidget fresh;
        fresh.resize(content);
        QApplication::setActiveWindow(active);
        ResetWindowPresentation::present(fresh);
        // Activated again, because showing the first window may have moved the activation and the
        // placement depends on it.
        QApplication::setActiveWindow(active);
        uikit::showCentredOnMainWindow(loaded);
        // The frames are returned as values, since both windows are destroyed with this call.
        return std::pair(fresh.frameGeometry(), loaded.frameGeometry());
    };
    const auto [overMain, kitOverMain] = framesOf(&main);
    // The main window's centre is (100 + 500, 100 + 350) = (600, 450); half of 400 × 300 taken off
    // gives (400, 300).
    EXPECT_EQ(overMain, QRect(400, 300, 400, 300));
    EXPECT_EQ(overMain, kitOverMain);

    QWidget other;
    // Small and off centre, so that centring on it by mistake would show: that would put the frame
    // near (0, 10).
    other.setGeometry(50, 60, 300, 200);
    other.show();
    const auto [onScreen, kitOnScreen] = framesOf(&other);
    const QRect area = main.screen()->availableGeometry();
    // The middle of the available area less half the frame: an area of 1920 × 1080 at the origin
    // would give (760, 390).
    EXPECT_EQ(onScreen.topLeft(),
              QPoint(area.x() + area.width() / 2 - 200, area.y() + area.height() / 2 - 150));
    EXPECT_EQ(onScreen, kitOnScreen);
}

// At the application's end the windows may outlive the view models.
TEST_F(ResetScreens, ScreensThatOutliveTheirViewModelsGoQuietly) {
    auto* separate = new ResetMasterPasswordWindow(*m_master, collaborators());
    auto* recovery = new ResetRecoveryKeyWindow(*m_recovery, collaborators());
    m_recovery->setUpSteps();
    m_recovery->showNextStep();
    separate->show();
    recovery->show();
    // The view models go while both windows are still shown and refer to them. No check follows:
    // the case passes if the two deletes below run through without reaching for what is gone.
    m_master.reset();
    m_recovery.reset();
    delete separate;
    delete recovery;
}
