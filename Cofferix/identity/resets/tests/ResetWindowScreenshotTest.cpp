// The master-password reset's own window on a real X server, with a key typed: the picture is
// saved in the build tree and checked for the screen's gradient and the title's bright text.
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "VexoLogger/Logger.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/resets/RecoveryKeyUnlockViewController.h"
#include "identity/resets/ResetMasterPasswordFlowViewController.h"
#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/resets/ResetMasterPasswordWindow.h"
#include "identity/resets/ResetRecoveryKeyMasterPasswordViewController.h"
#include "identity/resets/ResetRecoveryKeyWindow.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "storage/settings/PersistentStorage.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/textfields/LockerTextField.h"

using namespace cofferix;

namespace {

// Bright pixels of `image` inside `area`, a rectangle in `window`'s points.
int brightIn(const QImage& image, const QWidget& window, const QRect& area) {
    return cofferixtest::brightPixels(
        image, cofferixtest::scaledToPicture(area, image, window.width()), 160);
}

// The window's picture once `drawn` holds for it (the server has the last paints then), or the
// last one after the bound; saved under `name` and checked for more than one colour.
QImage grabWhen(QWidget& window, const std::function<bool(const QImage&)>& drawn,
                const QString& name, bool& wasDrawn) {
    QImage image;
    wasDrawn = dispatch::testing::runMainUntil(
        [&] {
            image = window.screen()->grabWindow(window.winId()).toImage();
            return !image.isNull() && drawn(image);
        },
        std::chrono::seconds(10));
    const QString output = QStringLiteral(SCREENSHOT_DIR);
    EXPECT_TRUE(QDir().mkpath(output));
    EXPECT_TRUE(image.save(output + QLatin1Char('/') + name));
    EXPECT_FALSE(cofferixtest::isOneColour(image)) << "the picture is one colour";
    return image;
}

}  // namespace

TEST(ResetScreens, TheSeparateWindowShowsTheRecoveryKeyStepOnItsGradient) {
    QTemporaryDir folder;
    auto settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger());
    ResetMasterPasswordViewModel viewModel({nullptr, settings});
    viewModel.setResetMasterPasswordFlowType(ResetMasterPasswordFlowType::separateWindow);
    QPointer<ResetMasterPasswordWindow> window =
        new ResetMasterPasswordWindow(viewModel, {}, settings);
    ResetWindowPresentation::present(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    auto* screen = dynamic_cast<RecoveryKeyUnlockViewController*>(
        window->flowViewController()->currentScreen());
    ASSERT_NE(screen, nullptr);
    screen->recoveryKeyTextField()->setFocus();
    QTest::keyClicks(screen->recoveryKeyTextField(), QStringLiteral("K7PQR X2ZMW B4HNC"));
    ASSERT_EQ(screen->recoveryKeyTextField()->text(), QStringLiteral("K7PQR X2ZMW B4HNC"));
    EXPECT_FALSE(window->flowViewController()->progressView()->isVisible());

    const QRect title(screen->titleLabel()->mapTo(window.data(), QPoint(0, 0)),
                      screen->titleLabel()->size());
    // The typed key reaches further right than the placeholder would: its glyphs differ from
    // the field's background there.
    const QRect field(screen->recoveryKeyTextField()->mapTo(window.data(), QPoint(0, 0)),
                      screen->recoveryKeyTextField()->size());
    const auto keyShown = [&](const QImage& image) {
        const qreal ratio = image.width() / qreal(window->width());
        const QRect band(field.left() + 130, field.center().y() - 6, 36, 12);
        const int background =
            qGray(image.pixel(int((field.right() - 12) * ratio), int(field.center().y() * ratio)));
        int glyphs = 0;
        for (int y = int(band.top() * ratio); y < int(band.bottom() * ratio); ++y) {
            for (int x = int(band.left() * ratio); x < int(band.right() * ratio); ++x) {
                glyphs += std::abs(qGray(image.pixel(x, y)) - background) > 60;
            }
        }
        return glyphs > 20;
    };
    bool drawn = false;
    const QImage image = grabWhen(
        *window,
        [&](const QImage& picture) {
            return brightIn(picture, *window, title) > 40 && keyShown(picture);
        },
        QStringLiteral("reset-master-password-window.png"), drawn);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(drawn) << "the title or the typed key is not drawn";
    // The dark screen: the corner far from every control is dark.
    EXPECT_LT(qGray(image.pixel(image.width() - 4, image.height() - 4)), 90);
    window->close();
    // Deleted before its view model goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(ResetScreens, TheRecoveryKeyWindowShowsThePasswordPaneOnItsGradient) {
    QTemporaryDir folder;
    auto settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger());
    ResetRecoveryKeyViewModel viewModel({nullptr, settings});
    QPointer<ResetRecoveryKeyWindow> window = new ResetRecoveryKeyWindow(viewModel, {});
    viewModel.setUpSteps();
    viewModel.showNextStep();
    ResetWindowPresentation::present(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    auto* screen =
        dynamic_cast<ResetRecoveryKeyMasterPasswordViewController*>(window->currentScreen());
    ASSERT_NE(screen, nullptr);
    QWidget* label = screen->rightSidePassView()->titleLabel();
    const QRect title(label->mapTo(window.data(), QPoint(0, 0)), label->size());
    ASSERT_GT(title.width(), 0);
    bool drawn = false;
    const QImage image = grabWhen(
        *window, [&](const QImage& picture) { return brightIn(picture, *window, title) > 40; },
        QStringLiteral("reset-recovery-key-window.png"), drawn);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(drawn) << "the pane's title is not drawn";
    EXPECT_FALSE(window->progressView()->isVisible());
    window->close();
    // Deleted before its view model goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
