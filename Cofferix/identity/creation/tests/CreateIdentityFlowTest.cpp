/*
 * Checks the flow controller's handling of its screens, with a view model that has no request
 * service. The view model belongs to the fixture and outlives the flow, so a test can set its step
 * before opening a flow, or open a second flow on it. Tests act through the navigation buttons or
 * the screen's own controls, then look at the content area to see which screen is left. Deleted
 * screens vanish only when their deferred deletion is processed, which screens() does before it
 * counts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ScreenModels.h"
#include "analytics/MarketingEvents.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/creation/CreateIdentityFlowViewController.h"
#include "storage/settings/DefaultsKey.h"
#include "uikit/navigation/NavigationView.h"

using namespace cofferix;
using namespace creationtest;

namespace {

class CreateIdentityFlow : public ::testing::Test, public CreationRig {
public:
    void SetUp() override {
        storeUser(std::string(kUuid));
        makeViewModel();
    }
    void TearDown() override {
        m_flow.reset();
        settle();
    }

    CreateIdentityFlowViewController& open() {
        // The callback takes its own share of the list, so it does not depend on the fixture's
        // lifetime.
        auto sent = m_firstAppStart;
        // The new flow is built before an old one in m_flow would be destroyed. A test that opens
        // twice resets m_flow first, so that the wipe of the leaving flow cannot hit the next one.
        m_flow = std::make_unique<CreateIdentityFlowViewController>(
            *m_viewModel, m_rig.collaborators(),
            [sent](const QString& name) { sent->append(name); });
        m_flow->resize(800, 600);
        m_flow->show();
        // An ASSERT needs a function returning void; this one returns a reference, so a failure is
        // recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_flow.get()));
        return *m_flow;
    }
    // The screens inside the content area once the deleted ones are gone.
    QList<QWidget*> screens() const {
        // deleteLater() waits for the event loop; sending the pending deletions here makes the
        // count exact without running the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget*> found;
        for (QWidget* child :
             m_flow->contentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // The content area may have other direct children; the cast keeps those that are step
            // screens.
            if (dynamic_cast<FlowStepScreen*>(child)) {
                found << child;
            }
        }
        return found;
    }

    ScreenRig m_rig;
    std::shared_ptr<QStringList> m_firstAppStart = std::make_shared<QStringList>();
    std::unique_ptr<CreateIdentityFlowViewController> m_flow;
};

}  // namespace

// The step is changed before the flow exists, so its broadcasts reach no flow: the controller has
// to read the step from the view model when it is built.
TEST_F(CreateIdentityFlow, AViewModelOnTheConfirmStepOpensOnTheConfirmScreen) {
    m_viewModel->updatePassword(text(QStringLiteral("secret1")));
    m_viewModel->continueFromPassword();
    CreateIdentityFlowViewController& flow = open();
    EXPECT_NE(dynamic_cast<ConfirmPasswordViewController*>(flow.currentScreen()), nullptr);
    EXPECT_FALSE(flow.navigationViewWithButtons()->backButton()->isEnabled());
    EXPECT_TRUE(flow.navigationViewWithButtons()->forwardButton()->isEnabled());
    EXPECT_EQ(*m_firstAppStart, QStringList({"firstAppStart"}));
}

TEST_F(CreateIdentityFlow, EachStepChangeLeavesExactlyOneScreenAndDeletesTheOld) {
    CreateIdentityFlowViewController& flow = open();
    ASSERT_EQ(screens().size(), 1);
    // A QPointer turns null when its widget is destroyed, which is how the deletion of the old
    // screen is proved below.
    QPointer<QWidget> first = flow.currentScreen();
    ASSERT_NE(dynamic_cast<CreatePasswordViewController*>(first.data()), nullptr);

    auto* field = flow.currentScreen()->findChild<QLineEdit*>("securePasswordTextfield");
    QTest::keyClicks(field, QStringLiteral("secret1"));
    // "secret1" has seven characters, enough for the minimum of six.
    EXPECT_TRUE(flow.navigationViewWithButtons()->forwardButton()->isEnabled());
    QTest::mouseClick(flow.navigationViewWithButtons()->forwardButton(), Qt::LeftButton);
    // This count has to come before the null check: screens() is what carries out the deferred
    // deletion of the first screen.
    EXPECT_EQ(screens().size(), 1);
    EXPECT_TRUE(first.isNull());
    QPointer<QWidget> second = flow.currentScreen();
    ASSERT_NE(dynamic_cast<ConfirmPasswordViewController*>(second.data()), nullptr);

    // The screen's own button moves the step: it goes after its click has ended.
    field = flow.currentScreen()->findChild<QLineEdit*>("securePasswordTextfield");
    QTest::keyClicks(field, QStringLiteral("secret1"));
    QTest::mouseClick(flow.currentScreen()->findChild<QPushButton*>("primaryButton"),
                      Qt::LeftButton);
    EXPECT_EQ(screens().size(), 1);
    EXPECT_TRUE(second.isNull());
    ASSERT_NE(dynamic_cast<RecoveryKeyViewController*>(flow.currentScreen()), nullptr);
    // The test does not ask for the key itself; reaching the recovery screen has started the
    // generation.
    awaitGeneration();
    const QString firstKey = shownRecoveryKey();

    QTest::mouseClick(flow.navigationViewWithButtons()->backButton(), Qt::LeftButton);
    EXPECT_EQ(screens().size(), 1);
    // Going back drops the generated identity. The typed confirmation is kept, so forward works at
    // once and yields a new key, not the old one.
    EXPECT_EQ(m_viewModel->identityWrapper(), nullptr);
    QTest::mouseClick(flow.navigationViewWithButtons()->forwardButton(), Qt::LeftButton);
    awaitGeneration();
    EXPECT_EQ(screens().size(), 1);
    EXPECT_NE(shownRecoveryKey(), firstKey);
}

TEST_F(CreateIdentityFlow, NoFirstAppStartWithoutAStoredUser) {
    m_settings->set(defaultsKeys::currentUserData, std::nullopt);
    bool asked = false;
    // The service is fetched through a callback, so the flag shows whether an event got as far as
    // wanting to send. Without a stored user it must stop earlier.
    MarketingEvents events({m_settings,
                            [&]() -> std::shared_ptr<APIServiceProtocol> {
                                asked = true;
                                return nullptr;
                            },
                            QStringLiteral("https://127.0.0.1:1"), QStringLiteral("key")});
    // Declared after events, which its callback refers to, and therefore destroyed before it.
    CreateIdentityFlowViewController flow(*m_viewModel, m_rig.collaborators(),
                                          [&](const QString& name) { events.send(name); });
    EXPECT_FALSE(asked);
}

TEST_F(CreateIdentityFlow, LeavingTheFlowWipesWhatWasTyped) {
    CreateIdentityFlowViewController& flow = open();
    QTest::keyClicks(flow.currentScreen()->findChild<QLineEdit*>("securePasswordTextfield"),
                     QStringLiteral("secret1"));
    ASSERT_FALSE(m_viewModel->createIdentityPasswordDTO().isEmpty());
    // Destroying the flow is what wipes the typed text; the view model itself lives on.
    m_flow.reset();
    EXPECT_TRUE(m_viewModel->createIdentityPasswordDTO().isEmpty());
    // The next flow (another account) starts on empty fields.
    CreateIdentityFlowViewController& next = open();
    EXPECT_TRUE(
        next.currentScreen()->findChild<QLineEdit*>("securePasswordTextfield")->text().isEmpty());
}
