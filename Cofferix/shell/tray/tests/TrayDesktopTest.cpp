/*
 * Runs the tray icon against a tray host on the session bus and operates it from the host's side.
 * The test wires a status item, popover and helper together, waits for the icon to register, then
 * reads its tooltip and activates it twice through control calls. Everything crosses the bus, so
 * each effect is awaited by running the main loop. It needs a desktop session whose watcher
 * service answers the control interface.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QImage>
#include <QSystemTrayIcon>

#include "dispatch/testing/MainLoop.h"
#include "shell/tray/TrayBarAppHelper.h"
#include "shell/tray/TrayWidgets.h"
#include "uikit/strings/Localization.h"

namespace {

using namespace cofferix;
using dispatch::testing::runMainUntil;

// A call to the tray host stand-in, answered while the event loop runs (the host calls back).
QDBusMessage control(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/control"),
        QStringLiteral("com.cofferix.TestControl"), method);
    call.setArguments(arguments);
    // Asynchronous with a limit of 10000 ms. A blocking call would stop the loop that has to serve
    // the host's own calls back into this process.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 10000);
    // EXPECT is used because ASSERT needs a function returning void; after a failure the reply is
    // still returned.
    EXPECT_TRUE(runMainUntil([&] { return pending.isFinished(); })) << method.toStdString();
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    return pending.reply();
}

int registeredItems() {
    // A reply without arguments counts as 0, so it reads as no icon.
    return control(QStringLiteral("ItemCount")).arguments().value(0).toInt();
}

TEST(TrayOnTheDesktop, TheItemRegistersShowsItsStateAndTogglesThePopover) {
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    auto statusItem = QtStatusItem::makeIfAvailable();
    ASSERT_TRUE(statusItem);

    TrayBarViewModel viewModel(nullptr, nullptr);
    TrayBarPopoverController controller({});
    TrayPopoverWindow popover(controller);
    TraySources sources;
    sources.cloudLockersSyncState = [] { return TraySyncState::syncing(); };
    sources.versionText = [] { return QStringLiteral("7.3.0"); };
    TrayBarAppHelper helper(&viewModel, &controller, sources);
    helper.setStatusItem(statusItem.get());
    helper.setPopover(&popover);
    helper.setUp();

    // Registration completes some time after setUp, so it is polled. Each poll is itself a bus
    // call that runs the main loop inside the outer wait.
    ASSERT_TRUE(runMainUntil([] { return registeredItems() > 0; }));
    const QString toolTip = control(QStringLiteral("ToolTip")).arguments().value(0).toString();
    EXPECT_TRUE(toolTip.contains(QStringLiteral("7.3.0"))) << toolTip.toStdString();
    EXPECT_TRUE(toolTip.contains(uikit::localizedString(QStringLiteral("left_sidebar_syncing"))))
        << toolTip.toStdString();

    control(QStringLiteral("Activate"), {10, 10});
    ASSERT_TRUE(runMainUntil([&] { return popover.isVisible(); }));
    EXPECT_EQ(controller.items().size(), 4u) << "signed out: open, separator, log in, quit";
    const QImage picture = popover.grab().toImage();
    // A grab is measured in device pixels and the window in logical ones, so this equality expects
    // a scale factor of 1.
    EXPECT_EQ(picture.size(), popover.size());
    // Samples the third pixel from the right in the third row from the top. The match is exact, so
    // a new colour there has to be changed here too.
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, 2)), QColor(51, 56, 61));
    // When set, the variable is the path the picture is saved to, for looking at it by eye.
    if (qEnvironmentVariableIsSet("TRAY_POPOVER_PICTURE")) {
        picture.save(qEnvironmentVariable("TRAY_POPOVER_PICTURE"));
    }
    // The same activation now has to close the popover.
    control(QStringLiteral("Activate"), {10, 10});
    EXPECT_TRUE(runMainUntil([&] { return !popover.isVisible(); }));
    EXPECT_EQ(registeredItems(), 1) << "one icon for the whole run";
}

}  // namespace
