/*
 * Covers the activity button and the accessory view around it, the sync-state button with its
 * simulated progress run, and the tray's sync row. The tests feed states, records or progress into
 * a widget and read back what it shows: icon, ring, tooltip, cursor, visibility and enabled flag.
 * Pointer events are sent directly, and the simulated run is stepped with a fake clock, so neither
 * depends on the real pointer or on real time. Several tests apply a second state to the same
 * widget, because what it keeps from the earlier one is part of the behaviour.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "cloudsync/screens/LockerActivityAccessoryView.h"
#include "cloudsync/screens/LockerActivityTrackingButton.h"
#include "cloudsync/screens/LockerSyncStateButton.h"
#include "cloudsync/screens/SyncStateCell.h"
#include "cloudsync/state/SyncStateCellDTO.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/CircularProgressView.h"
#include "uikit/progress/LayerAnimation.h"
#include "uikit/strings/Localization.h"

namespace {

using namespace cofferix;
using Case = SyncState::Case;

// --- The activity button -------------------------------------------------------------------

class AnsweringDelegate final : public LockerActivityTrackingButtonDelegate {
public:
    // Gives one fixed answer, so a test can tell the delegate's decision from the one the button
    // would take by itself.
    explicit AnsweringDelegate(bool answer) : m_answer(answer) {}
    bool shouldEnable(LockerActivityTrackingButton&) override { return m_answer; }

private:
    bool m_answer;
};

TEST(LockerActivityTrackingButton, TheFirstPositiveProgressTurnsItIntoARingForGood) {
    LockerActivityTrackingButton button(QSize(18, 18));
    button.setIcon(QIcon(QStringLiteral(
        ":/cofferix/cloudsync/images/lockers-migration-leftsidebar-locker-warning-icon.svg")));
    button.updateAppearance();
    // Zero is not yet progress: the button keeps its icon, stays enabled and its ring stays
    // hidden.
    button.setProgress(0);
    EXPECT_EQ(button.kind(), LockerActivityTrackingButton::Kind::normal);
    EXPECT_TRUE(button.progressView()->isHidden());
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.size(), QSize(18, 18));

    // The smallest positive value is enough to switch the kind, and without a delegate the ring
    // kind is disabled.
    button.setProgress(1);
    EXPECT_EQ(button.kind(), LockerActivityTrackingButton::Kind::progress);
    EXPECT_FALSE(button.progressView()->isHidden());
    EXPECT_EQ(button.progressView()->lastKnownProgress(), 1);
    EXPECT_FALSE(button.isEnabled());

    // Going back to 0 empties the ring but does not bring the icon button back; the change of kind
    // is one-way.
    button.setProgress(0);
    EXPECT_EQ(button.kind(), LockerActivityTrackingButton::Kind::progress);
    EXPECT_FALSE(button.progressView()->isHidden());
    EXPECT_EQ(button.progressView()->lastKnownProgress(), 0);
}

TEST(LockerActivityTrackingButton, ADelegateDecidesWhetherItIsEnabled) {
    LockerActivityTrackingButton button(QSize(18, 18));
    auto refusing = std::make_shared<AnsweringDelegate>(false);
    // The answer takes effect as soon as the delegate is set, with no call to updateAppearance().
    button.setDelegate(refusing);
    EXPECT_FALSE(button.isEnabled());
    auto allowing = std::make_shared<AnsweringDelegate>(true);
    button.setDelegate(allowing);
    // At 50 the button is a ring and would be disabled by itself, so being enabled shows that the
    // delegate's answer wins.
    button.setProgress(50);
    EXPECT_TRUE(button.isEnabled());
    // A gone delegate leaves the kind to decide.
    allowing.reset();
    // The button does not own its delegate and is not told when it goes, so it has to be made to
    // look again. The ring kind then disables it.
    button.updateAppearance();
    EXPECT_FALSE(button.isEnabled());
}

// --- The sync-state button -----------------------------------------------------------------

QString tooltipOf(const char* key) {
    return uikit::localizedString(QString::fromLatin1(key));
}

// One row of the table: the input to setState and what must show afterwards. An empty `state`
// means that no state is given, and an empty `ring` means that the ring is hidden. `name` becomes
// part of the test's name, so it must be unique and use only letters, digits or underscores.
struct StateRow {
    const char* name;
    std::optional<Case> state;
    int progress;
    bool showSyncedIcon;
    bool visible;
    QString image;
    QString hoverImage;
    bool handCursor;
    std::optional<int> ring;
};

class LockerSyncStateButtonTable : public ::testing::TestWithParam<StateRow> {};

TEST_P(LockerSyncStateButtonTable, ShowsTheStatesIconCursorTooltipAndRing) {
    const StateRow& row = GetParam();
    QWidget window;
    LockerSyncStateButton button(&window);
    button.resize(18, 18);
    // isVisible() is true only when the parent is shown too, so without this the visible rows
    // would fail.
    window.show();
    // A first state with its tooltip, to see which rows keep it.
    button.setState(SyncState(Case::offline), 5, false);
    const QString offlineTip = button.toolTip();
    EXPECT_EQ(offlineTip, tooltipOf("file_state_no_connection"));

    button.setState(row.state ? std::optional(SyncState(*row.state)) : std::nullopt, row.progress,
                    row.showSyncedIcon);
    EXPECT_EQ(button.isVisible(), row.visible);
    // Rows without an image hold a null QString, which compares equal to an empty one.
    EXPECT_EQ(button.normalStateImage(), row.image);
    EXPECT_EQ(button.shownImage(), row.image);
    EXPECT_EQ(button.onHoverImage(), row.hoverImage);
    EXPECT_EQ(button.hasHandCursor(), row.handCursor);
    EXPECT_EQ(button.cursor().shape(), row.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // isHidden() asks for the ring's own flag. isVisible() would also be false whenever the button
    // itself is hidden, and would not tell the two apart.
    EXPECT_EQ(button.circularProgressView()->isHidden(), !row.ring.has_value());
    EXPECT_EQ(button.circularProgressView()->lastKnownProgress(), row.ring);
    // States missing from this map have no tooltip of their own and leave the earlier one in
    // place, which is why the offline tip was recorded first.
    const std::map<Case, const char*> ownTips = {{Case::failed, "unable_to_sync"},
                                                 {Case::readOnlyMode, "unable_to_sync"},
                                                 {Case::offline, "file_state_no_connection"},
                                                 {Case::offloaded, "file_state_offloaded"},
                                                 {Case::mixed, "file_state_mixed"}};
    const auto own = row.state ? ownTips.find(*row.state) : ownTips.end();
    EXPECT_EQ(button.toolTip(), own != ownTips.end() ? tooltipOf(own->second) : offlineTip);
}

const QString warning = QStringLiteral("warningdefault");
const QString warningHover = QStringLiteral("warningonhover");

// Syncing at 3 shows 6, the ring's lowest value, and pending shows 6 whatever its progress, here
// 40. Synced and logged out appear only when the synced icon is asked for. Syncing at 100 hides
// the button at once here, because an earlier state at 5 came first; as a button's first state it
// would start the simulated run tested below. The last row gives no state: the button hides but
// keeps the offline icon from the state before.
INSTANTIATE_TEST_SUITE_P(
    States, LockerSyncStateButtonTable,
    ::testing::Values(
        StateRow{"syncingBelowTheFloor", Case::syncing, 3, false, true, {}, {}, false, 6},
        StateRow{"syncingAt50", Case::syncing, 50, false, true, {}, {}, false, 50},
        StateRow{"syncingDone", Case::syncing, 100, false, false, {}, {}, false, std::nullopt},
        StateRow{"pending", Case::pending, 40, false, true, {}, {}, false, 6},
        StateRow{"syncedLeft", Case::synced, 5, false, false, {}, {}, false, std::nullopt},
        StateRow{"syncedRight",
                 Case::synced,
                 5,
                 true,
                 true,
                 QStringLiteral("synced_icon"),
                 {},
                 false,
                 std::nullopt},
        StateRow{"loggedOutRight",
                 Case::loggedOut,
                 5,
                 true,
                 true,
                 QStringLiteral("synced_icon"),
                 {},
                 false,
                 std::nullopt},
        StateRow{"failed", Case::failed, 5, false, true, warning, warningHover, true, std::nullopt},
        StateRow{"readOnly", Case::readOnlyMode, 5, false, true, warning, warningHover, true,
                 std::nullopt},
        StateRow{"offloaded",
                 Case::offloaded,
                 5,
                 false,
                 true,
                 QStringLiteral("cloud_only_with_margin"),
                 {},
                 false,
                 std::nullopt},
        StateRow{"mixed",
                 Case::mixed,
                 5,
                 false,
                 true,
                 QStringLiteral("mixed_with_margin"),
                 {},
                 false,
                 std::nullopt},
        StateRow{"noStateKeepsTheIcon",
                 std::nullopt,
                 5,
                 false,
                 false,
                 QStringLiteral("offline_with_margin"),
                 {},
                 false,
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockerSyncStateButton, AFailedStateSwapsItsImageOnHover) {
    QWidget window;
    LockerSyncStateButton button(&window);
    window.show();
    button.setState(SyncState::failed(), 5, false);
    QEvent enter(QEvent::Enter);
    // A directly sent event swaps the image at once, with no event loop in between.
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.shownImage(), warningHover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.shownImage(), warning);
    // Without a hover image the pointer changes nothing.
    button.setState(SyncState(Case::mixed), 5, false);
    // Mixed has no hover image, and the one from the failed state must not linger and appear here.
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.shownImage(), QStringLiteral("mixed_with_margin"));
}

// Replaces the main clock with a fake one, so the run moves only when a test advances it.
class SimulatedProgress : public ::testing::Test {
protected:
    SimulatedProgress() : m_scope(m_clock) {}

    // The ring's value after each of the run's steps.
    std::vector<std::optional<int>> runSteps(LockerSyncStateButton& button, int steps) {
        std::vector<std::optional<int>> rings;
        // Each step moves the clock 100 milliseconds and then reads the ring, so entry i is the
        // state after (i + 1) * 100 milliseconds. A hidden ring is recorded as no value.
        for (int i = 0; i < steps; ++i) {
            m_clock.advance(std::chrono::milliseconds(100));
            rings.push_back(button.circularProgressView()->isHidden()
                                ? std::nullopt
                                : button.circularProgressView()->lastKnownProgress());
        }
        return rings;
    }

    // The clock is declared before the scope that refers to it, so it is constructed first and
    // destroyed last.
    dispatch::testing::FakeClock m_clock;
    dispatch::testing::MainClockScope m_scope;
};

// The run starts at the ring's lowest value, 6, then climbs in tens to 90. The eleventh step, at
// 1.1 seconds, hides the ring instead of showing 100.
const std::vector<std::optional<int>> kElevenSteps = {6,  10, 20, 30, 40,          50,
                                                      60, 70, 80, 90, std::nullopt};

TEST_F(SimulatedProgress, AFirstCompletionRunsTheRingInElevenSteps) {
    QWidget window;
    LockerSyncStateButton button(&window);
    window.show();
    // This is the button's first state and it is already complete, which is what starts the run.
    button.setState(SyncState(Case::syncing), 100, false);
    EXPECT_TRUE(button.isFake());
    EXPECT_EQ(runSteps(button, 11), kElevenSteps);
    EXPECT_FALSE(button.isFake());
    // A finished sync has nothing to show once the run is over, as in the table's syncingDone row.
    EXPECT_FALSE(button.isVisible());
    // Nothing more is scheduled.
    EXPECT_EQ(runSteps(button, 2), (std::vector<std::optional<int>>{std::nullopt, std::nullopt}));
}

TEST_F(SimulatedProgress, AFailureDuringTheRunKeepsItsWarningAndShowsItAfterwards) {
    QWidget window;
    LockerSyncStateButton button(&window);
    window.show();
    button.setState(SyncState(Case::syncing), 100, false);
    runSteps(button, 3);
    // Arrives after the ring has shown 6, 10 and 20. The run goes on regardless, and the failure
    // has to wait for its end.
    button.setState(SyncState::failed(), 100, false);
    const auto rest = runSteps(button, 8);
    // Three of the eleven steps are used up, so the remaining eight are 30 to 90 and then the
    // hidden ring.
    EXPECT_EQ(rest, std::vector<std::optional<int>>(kElevenSteps.begin() + 3, kElevenSteps.end()));
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.shownImage(), warning);
    EXPECT_EQ(button.onHoverImage(), warningHover);
    EXPECT_TRUE(button.hasHandCursor());
    EXPECT_EQ(button.toolTip(), tooltipOf("unable_to_sync"));
}

TEST_F(SimulatedProgress, TheRightSidebarsSyncedIconStays) {
    QWidget window;
    LockerSyncStateButton button(&window);
    window.show();
    // Same run as for syncing, but the last argument asks for the synced icon, so the button stays
    // visible at the end.
    button.setState(SyncState(Case::synced), 100, true);
    EXPECT_TRUE(button.isFake());
    EXPECT_EQ(runSteps(button, 11), kElevenSteps);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.shownImage(), QStringLiteral("synced_icon"));
}

TEST_F(SimulatedProgress, AReleasedButtonsRemainingStepsDoNothing) {
    auto button = std::make_unique<LockerSyncStateButton>();
    button->setState(SyncState(Case::syncing), 100, false);
    button.reset();
    // Two seconds is past the whole 1.1-second run, so any step still scheduled comes due after
    // the button is gone. There is nothing to expect; the test passes if no step touches the
    // destroyed button.
    m_clock.advance(std::chrono::seconds(2));
}

// --- The popover's sync row ----------------------------------------------------------------

QIcon anyImage(const QString&) {
    // The name is ignored: the tests need an icon that is not null, not a particular picture.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    return QIcon(pixmap);
}

TEST(SyncStateCell, ASyncingRecordSpinsFromTheFirstPaintUntilARecordWithoutAnimation) {
    QWidget window;
    SyncStateCell cell(anyImage, &window);
    // Too narrow for the title below, so that the label has to shorten it.
    cell.resize(80, 28);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString title = QStringLiteral("Syncing the files of every cloud locker");
    cell.configure(SyncStateCellDTO{QStringLiteral("tray_syncing_icon"), title, 28, true});
    EXPECT_TRUE(cell.shouldAnimate());
    EXPECT_FALSE(cell.isAnimationRunning()) << "not before the first paint";
    // repaint() paints at once, whereas configure() alone has not painted yet; that makes the
    // start of the spinning observable between the two checks.
    cell.repaint();
    EXPECT_TRUE(cell.isAnimationRunning());
    EXPECT_NE(uikit::layerAnimation(cell.imageView(), uikit::AnimationType::Rotation), nullptr);
    // The character is the ellipsis. Without it, the shown text must be the beginning of the full
    // title, while the accessible name keeps the title whole.
    EXPECT_TRUE(cell.titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(title.startsWith(cell.titleLabel()->text().chopped(1)));
    EXPECT_EQ(cell.accessibleName(), title);
    EXPECT_EQ(cell.titleLabel()->font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_TRUE(cell.titleLabel()->alignment() & Qt::AlignLeft);

    // Another kind of record changes nothing.
    struct OtherRecord {
        // These two methods are enough for configure() to accept the record; its type is what
        // makes the cell ignore it.
        qreal rowHeight() const { return 20; }
        QString cellIdentifier() const { return QStringLiteral("Other"); }
    };
    cell.configure(OtherRecord{});
    EXPECT_TRUE(cell.isAnimationRunning());
    EXPECT_EQ(cell.accessibleName(), title);

    // A record without animation must both clear the running flag and remove the rotation from the
    // image view. The short title fits, so it appears unshortened.
    cell.configure(
        SyncStateCellDTO{QStringLiteral("tray_up_to_date_icon"), QStringLiteral("Up"), 28, false});
    EXPECT_FALSE(cell.isAnimationRunning());
    EXPECT_EQ(uikit::layerAnimation(cell.imageView(), uikit::AnimationType::Rotation), nullptr);
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Up"));
}

TEST(SyncStateCellDTO, EveryRecordNamesTheSyncStateCell) {
    for (const SyncStateCellDTO& dto :
         {SyncStateCellDTO{},
          SyncStateCellDTO{QStringLiteral("a"), QStringLiteral("b"), 40, true}}) {
        // The record is read through the type-erased wrapper, so this checks that its identifier
        // and height come through it unchanged.
        const uikit::CellPresentable row(dto);
        EXPECT_EQ(row.cellIdentifier(), QStringLiteral("SyncStateCell"));
        EXPECT_EQ(row.height(), dto.height);
    }
}

// --- The activity accessory view -----------------------------------------------------------

class RecordingAccessoryDelegate final : public LockerActivityAccessoryViewDelegate {
public:
    void activityButtonTapped(LockerActivityTrackingButton& button) override {
        // The address is kept so that a test can check which button was tapped, not just how
        // often.
        tapped.push_back(&button);
    }
    std::vector<LockerActivityTrackingButton*> tapped;
};

// Builds the view model for a migrating locker. The progress is passed on as given, out-of-range
// values included, so the clamping is left to the code under test.
LockerActivityViewModel activityOf(ConfigVersion version, int progress) {
    auto info =
        std::make_shared<LockerActivityModel>(QStringLiteral("id"), QString(), version, nullptr);
    info->update(LockerActivity::migrating, progress);
    return {info, QStringLiteral("lockers-migration-leftsidebar-locker-warning-icon")};
}

TEST(ActivityAccessoryView, AZeroFrameBecomes18PointsAndOthersAreKept) {
    EXPECT_EQ(LockerActivityAccessoryView().geometry(), QRect(0, 0, 18, 18));
    EXPECT_EQ(LockerActivityAccessoryView(QRect(4, 5, 30, 20)).geometry(), QRect(4, 5, 30, 20));
}

TEST(ActivityAccessoryView, ShowsTheButtonForFirstVersionLockersOnly) {
    for (const auto& [version, shown] : std::vector<std::pair<ConfigVersion, bool>>{
             {ConfigVersion::v1, true}, {ConfigVersion::v2, false}, {ConfigVersion::v3, false}}) {
        // A new window for each version, so no button state carries over from the row before. The
        // window is shown because isVisible() depends on it.
        QWidget window;
        auto* view = new LockerActivityAccessoryView(QRect(), &window);
        window.show();
        view->configure(activityOf(version, 0));
        EXPECT_EQ(view->button()->isVisible(), shown) << int(version);
        // The icon is set for hidden buttons too; the version decides visibility alone.
        EXPECT_FALSE(view->button()->icon().isNull());
    }
}

TEST(ActivityAccessoryView, ClampsTheProgressIntoZeroToHundred) {
    LockerActivityAccessoryView view;
    // The extreme integers are there as well as near misses such as 140 and -5. One view serves
    // all rows, so each value also has to replace the one before.
    for (const auto& [given, shown] : std::vector<std::pair<int, int>>{
             {140, 100}, {-5, 0}, {INT_MAX, 100}, {INT_MIN, 0}, {37, 37}}) {
        view.configure(activityOf(ConfigVersion::v1, given));
        EXPECT_EQ(view.button()->progress(), shown) << given;
        const auto ring = view.button()->progressView()->lastKnownProgress();
        // Guards the dereferences below. The ring's own value is checked only for its range, the
        // button's progress exactly.
        ASSERT_TRUE(ring);
        EXPECT_GE(*ring, 0);
        EXPECT_LE(*ring, 100);
    }
}

TEST(ActivityAccessoryView, LaysItselfOutOnceAndAClickReachesTheDelegate) {
    LockerActivityAccessoryView view;
    auto delegate = std::make_shared<RecordingAccessoryDelegate>();
    view.setDelegate(delegate);
    view.configure(activityOf(ConfigVersion::v1, 0));
    // The second call must add neither a button nor a layout item, and must not connect the click
    // twice.
    view.configure(activityOf(ConfigVersion::v1, 0));
    EXPECT_EQ(view.findChildren<LockerActivityTrackingButton*>().size(), 1);
    EXPECT_EQ(view.layout()->count(), 1);
    EXPECT_EQ(view.size(), QSize(18, 18));
    // click() does nothing on a disabled button. Progress 0 keeps this one in its enabled, normal
    // kind.
    view.button()->click();
    // Exactly one entry: a doubled connection would have recorded the button twice.
    EXPECT_EQ(delegate->tapped, std::vector<LockerActivityTrackingButton*>{view.button()});
}

TEST(ActivityAccessoryView, AButtonThatAlreadyHasATargetKeepsIt) {
    LockerActivityAccessoryView view;
    auto delegate = std::make_shared<RecordingAccessoryDelegate>();
    view.setDelegate(delegate);
    int ownClicks = 0;
    // Connected before configure(), which then finds the click already taken and leaves the
    // accessory's delegate out.
    QObject::connect(view.button(), &QAbstractButton::clicked, [&] { ++ownClicks; });
    view.configure(activityOf(ConfigVersion::v1, 0));
    view.button()->click();
    EXPECT_EQ(ownClicks, 1);
    EXPECT_TRUE(delegate->tapped.empty());
}

}  // namespace
