/*
 * Runs the list over a FUSE that fails and checks that the user is told by a failure window and
 * not by an alert of the list as well. A row breaks FUSE in the lockers' collaborators, the
 * fixture unlocks over it, and the main loop runs until a window is visible and no locker is
 * presented. From there one test retries through the window's button, and the other fails a second
 * locker before and after closing the window.
 */
#include <QApplication>
#include <QTest>
#include <functional>

#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "lockers/screens/FuseFailureFlow.h"
#include "lockers/screens/FuseFailureViewController.h"
#include "lockers/screens/FuseFailureWindow.h"
#include "lockers/testing/LockerListHarness.h"
#include "lockers/testing/Uuids.h"
#include "uikit/controls/LockerButton.h"

namespace lockerstest {
namespace {

using cofferix::FuseFailureWindow;
using cofferix::LockerCollaborators;
using cofferix::LockerState;

// Takes a snapshot of the visible failure windows, so a window that was closed no longer counts
// even while its object still exists. Ask again after the main loop has run.
std::vector<FuseFailureWindow*> openFailureWindows() {
    std::vector<FuseFailureWindow*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<FuseFailureWindow*>(widget);
            window && window->isVisible()) {
            open.push_back(window);
        }
    }
    return open;
}

struct BrokenFuseRow {
    // Also serves as the test's name suffix, so it must be unique among the rows and made of
    // letters and digits.
    const char* name;
    // Breaks FUSE for the lockers; `helper` is a folder for a mount helper of the row's own.
    std::function<bool(LockerCollaborators&, const QString& helper)> breakFuse;
    friend void PrintTo(const BrokenFuseRow& row, std::ostream* out) { *out << row.name; }
};

const BrokenFuseRow kNoFuse{"NoFuse", [](LockerCollaborators& c, const QString&) {
                                c.isFuseAvailable = [] { return false; };
                                return true;
                            }};
const BrokenFuseRow kServerRefused{"TheServerCannotBeCreated",
                                   [](LockerCollaborators& c, const QString& helper) {
                                       // The row's own helper replaces the mounter; if it cannot
                                       // be written, the false result stops unlockOver before the
                                       // unlock.
                                       c.mounterFolder = helper.toStdString();
                                       return writeRefusingMounter(helper);
                                   }};

// The real list with its real lockers and the real failure window, over a FUSE that fails.
class FuseFailureOverTheList : public TwoLockersTest {
protected:
    // Unlocks: the presented locker's mount fails, the window opens and the list has handled the
    // failure (nothing is presented any more).
    void unlockOver(const BrokenFuseRow& row) {
        // Stays false if makeHandler never runs the hook, so the assertion below covers that case
        // too.
        bool broken = false;
        adjustLockers = [&](LockerCollaborators& c) {
            c.fuseFailure = presenter;
            broken = row.breakFuse(c, QString::fromStdString(scratch) + QStringLiteral("/helper"));
        };
        makeHandler();
        ASSERT_TRUE(broken);
        gate->unlock(key);
        reload();
        // Without a presented locker here, the wait below could not tell a handled failure from a
        // list that presented nothing.
        ASSERT_TRUE(handler->currentlyPresentedLocker());
        ASSERT_TRUE(failureHandled());
    }

    bool failureHandled() {
        const bool handled = dispatch::testing::runMainUntil(
            [&] { return !openFailureWindows().empty() && !handler->currentlyPresentedLocker(); });
        // Runs what is still queued, so that a late alert or second window shows up in the
        // caller's counts.
        dispatch::testing::drainMainQueue();
        return handled;
    }

    std::shared_ptr<cofferix::FuseFailurePresenter> presenter =
        std::make_shared<cofferix::FuseFailurePresenter>();
};

class FuseFailureOverTheListRows : public FuseFailureOverTheList,
                                   public ::testing::WithParamInterface<BrokenFuseRow> {};

TEST_P(FuseFailureOverTheListRows, ShowsOneWindowAndNoAlertOfTheList) {
    unlockOver(GetParam());
    EXPECT_EQ(openFailureWindows().size(), 1u);
    EXPECT_TRUE(alerts->failures.empty());
    EXPECT_EQ(handler->userLockers().front()->state(), LockerState::unmounted);
    EXPECT_TRUE(volumesBelowScratch().empty());

    // Retry presents the locker again, which fails the same way: again one window, no alert.
    QTest::mouseClick(
        openFailureWindows().front()->fuseFailureViewController()->retryMountingButton,
        Qt::LeftButton);
    // Checked before the loop runs: the first window is still open, so failureHandled would be
    // satisfied at once if the click had presented nothing.
    ASSERT_TRUE(handler->currentlyPresentedLocker());
    ASSERT_TRUE(failureHandled());
    EXPECT_EQ(openFailureWindows().size(), 1u);
    EXPECT_TRUE(alerts->failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, FuseFailureOverTheListRows,
                         ::testing::Values(kNoFuse, kServerRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FuseFailureOverTheList, TheListAlertsAgainOnceTheWindowIsClosed) {
    unlockOver(kServerRefused);
    // Locker b fails for a reason other than FUSE, so what is in question is the list's alert, not
    // a second window.
    failingItems[kUuidB.toStdString()] =
        std::make_exception_ptr(cofferix::CommonError::noAccessToLocker());
    const auto presentB = [&] {
        handler->mountLockerAndMarkItAsPresented(b, std::nullopt, cofferix::LockerType::local, 3);
        return dispatch::testing::runMainUntil(
            [&] { return !handler->currentlyPresentedLocker(); });
    };

    // Another locker's failure while the window is open: still no alert over it.
    ASSERT_TRUE(presentB());
    dispatch::testing::drainMainQueue();
    EXPECT_TRUE(alerts->failures.empty());

    openFailureWindows().front()->close();
    ASSERT_TRUE(presentB());
    // The alert may come after the locker stops being presented, so it is awaited, and the drain
    // then gives a second one the chance to appear.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !alerts->failures.empty(); }));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(alerts->failures.size(), 1u);
    EXPECT_TRUE(openFailureWindows().empty());
}

}  // namespace
}  // namespace lockerstest
