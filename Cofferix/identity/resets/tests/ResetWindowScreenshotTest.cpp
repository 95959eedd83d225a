// The master-password reset's own window on a real X server, with a key typed: the picture is
// saved in the build tree and checked for the screen's gradient and the title's bright text.
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <set>

#include "VexoLogger/Logger.h"
#include "dispatch/testing/MainLoop.h"
#include "identity/resets/RecoveryKeyUnlockViewController.h"
#include "identity/resets/ResetMasterPasswordFlowViewController.h"
#include "identity/resets/ResetMasterPasswordViewModel.h"
#include "identity/resets/ResetMasterPasswordWindow.h"
#include "identity/resets/ResetWindowPresentation.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/textfields/LockerTextField.h"

using namespace cofferix;

TEST(ResetScreens, TheSeparateWindowShowsTheRecoveryKeyStepOnItsGradient) {
    QTemporaryDir folder;
    auto settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger());
    ResetMasterPasswordViewModel viewModel({nullptr, settings});
    viewModel.setResetMasterPasswordFlowType(ResetMasterPasswordFlowType::separateWindow);
    QPointer<ResetMasterPasswordWindow> window =
        new ResetMasterPasswordWindow(viewModel, {}, settings);
    ResetWindowPresentation::present(*window, nullptr);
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
    const auto brightInTitle = [&](const QImage& image) {
        const qreal ratio = image.width() / qreal(window->width());
        int bright = 0;
        for (int y = int(title.top() * ratio); y < int(title.bottom() * ratio); ++y) {
            for (int x = int(title.left() * ratio); x < int(title.right() * ratio); ++x) {
                bright += qGray(image.pixel(x, y)) > 160;
            }
        }
        return bright;
    };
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
    // The server has the last paints once the title and the key show; the bound fails the test.
    QImage image;
    const bool drawn = dispatch::testing::runMainUntil(
        [&] {
            image = window->screen()->grabWindow(window->winId()).toImage();
            return !image.isNull() && brightInTitle(image) > 40 && keyShown(image);
        },
        std::chrono::seconds(10));
    ASSERT_FALSE(image.isNull());
    const QString output = QStringLiteral(SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(output));
    EXPECT_TRUE(image.save(output + QStringLiteral("/reset-master-password-window.png")));

    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 1u) << "the picture is one colour";
    EXPECT_TRUE(drawn) << "the title or the typed key is not drawn";
    // The dark screen: the corner far from every control is dark.
    EXPECT_LT(qGray(image.pixel(image.width() - 4, image.height() - 4)), 90);
    window->close();
}
