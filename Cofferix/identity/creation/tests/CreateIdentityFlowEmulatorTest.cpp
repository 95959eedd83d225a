/*
 * Walks a new account through the real screens against the emulator, from typing the password to
 * the saved identity. The harness supplies the account and the service, the rig supplies the view
 * model with its settings and observer, and the flow controller is driven by key presses and mouse
 * clicks alone. Key generation and saving are asynchronous, so the test runs the main loop until
 * their effects show. At the end the identity held by the service is compared with the one in the
 * local settings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ApiHarness.h"
#include "ScreenModels.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/creation/CreateIdentityFlowViewController.h"
#include "storage/settings/DefaultsKey.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/progress/ProgressView.h"

using namespace cofferix;
using namespace creationtest;

namespace {

class CreateIdentityFlowEmulator : public apitest::ApiHarness, public CreationRig {
public:
    void SetUp() override {
        ApiHarness::SetUp();
        // The account must be in the settings before the view model is used; an unread account
        // ends the set-up here with a failure.
        ASSERT_FALSE(storeEmulatorUser(m_account.token).is_null());
        makeViewModel(m_service);
    }
    void TearDown() override {
        // The flow holds on to the view model and the rig's collaborators, so it goes first;
        // settle() then lets derivations still running end and their posts run.
        m_flow.reset();
        settle();
    }

    template <class T = QWidget>
    T* onScreen(const char* name) const {
        // Looked up afresh at each call, because a step change replaces the screen and a kept
        // pointer would dangle. The result is null when the current screen has no such child.
        return m_flow->currentScreen()->findChild<T*>(QString::fromLatin1(name));
    }

    ScreenRig m_rig;
    std::unique_ptr<CreateIdentityFlowViewController> m_flow;
};

}  // namespace

TEST_F(CreateIdentityFlowEmulator, ANewAccountCreatesItsIdentityThroughTheScreens) {
    m_flow = std::make_unique<CreateIdentityFlowViewController>(*m_viewModel, m_rig.collaborators(),
                                                                nullptr);
    m_flow->resize(900, 640);
    m_flow->show();
    QApplication::setActiveWindow(m_flow.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_flow.get()));

    // The password screen and the confirmation screen use the same object names, so one body
    // serves both: pass 0 types the password, pass 1 repeats it on the screen that pass 0 opened.
    for (int step = 0; step < 2; ++step) {
        QTest::keyClicks(onScreen<QLineEdit>("securePasswordTextfield"),
                         QStringLiteral("a long secret"));
        QTest::mouseClick(onScreen<QPushButton>("primaryButton"), Qt::LeftButton);
    }
    auto* screen = dynamic_cast<RecoveryKeyViewController*>(m_flow->currentScreen());
    ASSERT_NE(screen, nullptr);
    // The key is derived off the main thread; the label stays empty until the result has been
    // posted back.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return !screen->recoveryKeyLabel()->text().isEmpty(); }));
    screen->progressView()->finishAnimation();
    // The texts came with the key: their layout follows on the next turns of the loop.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return onScreen("savedRecoveryInSafePlaceCheckbox")->width() > 0; }));
    // Read before the continue button is clicked, since a successful save wipes the identity and
    // its key from the view model.
    const QString shown = screen->recoveryKeyLabel()->text();
    QTest::mouseClick(onScreen<QPushButton>("savedRecoveryInSafePlaceCheckbox"), Qt::LeftButton);
    QTest::mouseClick(onScreen<QPushButton>("understandThatLoosingLocksMeOutCheckbox"),
                      Qt::LeftButton);
    ASSERT_TRUE(onScreen<QPushButton>("continueButton")->isEnabled());
    QTest::mouseClick(onScreen<QPushButton>("continueButton"), Qt::LeftButton);
    // The observer writes the size of the secret key it was handed, here 64 bytes.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return m_observer->calls.contains(QStringLiteral("created 64")); }));

    const nlohmann::json atService =
        apitest::emulatorCall("GET",
                              QStringLiteral("/_emulator/identities/%1").arg(m_account.userId))
            .body["identity"];
    ASSERT_TRUE(atService.is_object());
    const auto stored = m_settings->get(defaultsKeys::currentUserIdentityData);
    ASSERT_TRUE(stored.has_value());
    const nlohmann::json local = nlohmann::json::parse(stored->toStdString());
    // Equal id and public key show that the settings and the service hold the same identity, not
    // two separate generations.
    EXPECT_EQ(local["identity_id"], atService["identity_id"]);
    EXPECT_EQ(local["keys"][0]["public_key"], atService["keys"][0]["public_key"]);
    // The label shows the key in groups: 25 characters in fives have four gaps, and 25 + 4 = 29.
    EXPECT_EQ(shown.size(), 29);
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isEmpty());
}
