/*
 * Checks which open windows the lookups find and close, using real widgets, and how a bundle's
 * version is read. Windows have to be shown first, since the checks tell closing by visibility.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include "VexoLogger/Bundle.h"
#include "lockers/screens/FuseFailureWindow.h"
#include "lockers/screens/WindowLookups.h"
#include "uikit/windows/Closable.h"

// Stands in for the shell's main window, which this target cannot see: the lookups tell it by
// its class name.
namespace cofferix {
// Q_OBJECT gives the class its own name in Qt's meta object; without it className() would answer
// QMainWindow.
class MainWindow : public QMainWindow, public uikit::Closable {
    Q_OBJECT
};
}  // namespace cofferix

namespace {

// Has no Q_OBJECT, so only its C++ base class tells it from a plain widget.
class DropboxWindow : public QWidget, public cofferix::DropboxFlowViewController {};

TEST(WindowLookups, GivenTheMainWindowAFailureWindowClosesAndTheOthersStay) {
    EXPECT_EQ(cofferix::firstMainWindow(), nullptr);
    cofferix::MainWindow main;
    cofferix::FuseFailureWindow failure;
    QWidget plain;
    main.show();
    failure.show();
    plain.show();
    EXPECT_EQ(cofferix::firstMainWindow(), &main);

    const QWidgetList chosen =
        cofferix::closableWindows(QWidgetList{&plain, &main, &failure}, &main);
    EXPECT_EQ(chosen, QWidgetList{&failure});
    // With no main window given, the main window itself counts as closable too: main and failure
    // make 2.
    EXPECT_EQ(cofferix::closableWindows(QWidgetList{&plain, &main, &failure}).size(), 2);

    cofferix::closeWindowsMatching(&main);
    EXPECT_FALSE(failure.isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(plain.isVisible());
}

TEST(WindowLookups, DropboxWindowsCloseAndNothingElse) {
    DropboxWindow dropbox;
    QWidget plain;
    dropbox.show();
    plain.show();
    cofferix::closeDropboxFlowWindows();
    EXPECT_FALSE(dropbox.isVisible());
    EXPECT_TRUE(plain.isVisible());
}

TEST(WindowLookups, BundleVersionStringIsTheBuildVersionOrNone) {
    EXPECT_EQ(cofferix::bundleVersionString(
                  vexo::Bundle("b", vexo::Bundle::InfoDictionary{{"CFBundleVersion", "412"}})),
              QString("412"));
    // No version comes from two cases: a dictionary without the key, and no dictionary at all.
    EXPECT_EQ(cofferix::bundleVersionString(vexo::Bundle("b", vexo::Bundle::InfoDictionary{})),
              std::nullopt);
    EXPECT_EQ(cofferix::bundleVersionString(vexo::Bundle("b", std::nullopt)), std::nullopt);
}

}  // namespace

#include "WindowLookupsTest.moc"
