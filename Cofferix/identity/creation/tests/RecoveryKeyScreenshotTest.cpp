// The main window on the recovery-key step, on a real X server: the picture is saved in the
// build tree and checked for the screen's gradient and the key's bright text.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "CreationFixture.h"
#include "ShellFakes.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "identity/creation/CreateIdentityFlowViewController.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/progress/ProgressView.h"

using namespace cofferix;
using namespace creationtest;

namespace {

// The creation flow over the test's view model.
class TestScreens final : public ScreenFactory {
public:
    // The view model is held by reference and must outlive this factory.
    explicit TestScreens(CreateIdentityViewModel& viewModel) : m_viewModel(viewModel) {}
    QWidget* makeCreateIdentityScreen() override {
        return new CreateIdentityFlowViewController(m_viewModel, {}, {});
    }

private:
    CreateIdentityViewModel& m_viewModel;
};

class RecoveryKeyScreenshot : public ::testing::Test, public CreationRig {
public:
    // settle() runs once the test body has returned, so the window and the main view model are
    // gone by then while the rig's own members still exist.
    void TearDown() override { settle(); }
};

}  // namespace

TEST_F(RecoveryKeyScreenshot, TheKeyRowHoldsBrightTextOnTheGradient) {
    storeUser(std::string(kUuid));
    makeViewModel();
    // The same text goes into the password and the confirmation steps. The flow has to be past
    // both before the window opens, because the test looks for the recovery-key screen in it.
    m_viewModel->updatePassword(text(QStringLiteral("secret1")));
    m_viewModel->continueFromPassword();
    m_viewModel->updateConfirmation(text(QStringLiteral("secret1")));
    m_viewModel->continueFromConfirmation();

    auto account = std::make_shared<cofferix::testing::FakeAccountState>();
    MainViewModel mainViewModel{{account,
                                 std::make_shared<cofferix::testing::FakeInactivityService>(),
                                 std::make_shared<cofferix::testing::FakeLockers>()}};
    TestScreens screens(*m_viewModel);
    QPointer<MainWindow> window = new MainWindow(
        mainViewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
    window->resize(960, 660);
    window->didChangeState(MainViewModelState::showCreateIdentity);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    auto* screen = window->findChild<RecoveryKeyViewController*>();
    ASSERT_NE(screen, nullptr);
    // The key's text arrives through the main loop, so the loop runs until the label is filled.
    // The condition dereferences the screen, which is why the null check above has to end the
    // test.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return !screen->recoveryKeyLabel()->text().isEmpty(); }));
    screen->progressView()->finishAnimation();
    // The label's rectangle in the window's logical coordinates. A grabbed picture can hold more
    // pixels than that, for instance 1920 across for a 960-wide window at a pixel ratio of 2, so
    // the window's width goes along for the scaling.
    const QRect row(screen->recoveryKeyLabel()->mapTo(window.data(), QPoint(0, 0)),
                    screen->recoveryKeyLabel()->size());
    const auto brightInRow = [&](const QImage& image) {
        return cofferixtest::brightPixels(
            image, cofferixtest::scaledToPicture(row, image, window->width()), 120);
    };
    // The server has the last paints once the key's row shows; the bound fails the test.
    QImage image;
    // The image is captured by reference and keeps the last grab, so there is a picture to save
    // even when the wait runs out.
    const bool drawn = dispatch::testing::runMainUntil(
        [&] {
            // Reads the pixels from the X server. Rendering the widget into an image would not
            // show whether the paints had reached it.
            image = window->screen()->grabWindow(window->winId()).toImage();
            // The null check comes first, since there is nothing to count in a failed grab.
            // Exactly 40 bright pixels are still too few.
            return !image.isNull() && brightInRow(image) > 40;
        },
        std::chrono::seconds(10));
    // The outcome of the wait is checked only after saving, so a run without bright text still
    // leaves its picture behind.
    ASSERT_FALSE(image.isNull());
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    // mkpath also succeeds when the folder is already there, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QStringLiteral("/recovery-key-screen.png")));

    EXPECT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";
    EXPECT_TRUE(drawn) << "the key's row holds no bright text";
    // The window goes before the factory and the main view model it was given, which are locals
    // and live until the end of the body.
    delete window;
}
