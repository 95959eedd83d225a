/*
 * Tests the forced-update screen together with its real view model, with the outside effects
 * recorded instead of carried out. ScreenHarness supplies the collaborators and keeps what they
 * receive; each case shows the screen, changes states or clicks, and then reads the records and
 * the widgets. Showing the screen already reports one event, so expected event lists start with
 * the start screen. The last case keeps the default quit and runs the application's loop until it
 * ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>

#include "common/analytics/EventAction.h"
#include "forceupdate/ForceUpdateViewController.h"
#include "shell/Termination.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/SpinnerIndicator.h"
#include "uikit/strings/Localization.h"

using namespace cofferix;

namespace {

// A screen whose events, opened pages and answers the case reads.
struct ScreenHarness {
    // The callbacks capture this, so the harness must stay where it was built. With ownQuit false
    // the quit collaborator stays empty and the view model installs its real termination.
    explicit ScreenHarness(bool ownQuit = true) {
        ForceUpdateViewModel::Collaborators collaborators;
        collaborators.track = [this](const TrackableEvent& event) {
            // These checks run for every event of every case that uses the harness, so the fixed
            // fields need no test of their own.
            EXPECT_EQ(event.category, EventCategory::forceUpdate);
            EXPECT_TRUE(event.label.isEmpty());
            EXPECT_EQ(event.value, 0);
            EXPECT_FALSE(event.cm1 || event.cd2 || event.cd3);
            events.push_back(event.action);
            flagAtEvent.push_back(terminateNowFlag.load());
        };
        collaborators.openURL = [this](const QUrl& url) { opened.push_back(url); };
        if (ownQuit) {
            collaborators.quit = [this] { ++quits; };
        }
        screen = std::make_unique<ForceUpdateViewController>(std::move(collaborators));
        // Set before the case shows the screen, so the first click already has a receiver.
        screen->viewModel().completionButtonAction = [this](ForceUpdateStateAction action) {
            answers.push_back(action);
        };
        screen->resize(900, 700);
    }

    ForceUpdateViewModel& model() { return screen->viewModel(); }

    std::vector<EventAction> events;
    // Runs parallel to events: entry i is the value of terminateNowFlag when event i was reported.
    std::vector<bool> flagAtEvent;
    std::vector<QUrl> opened;
    std::vector<ForceUpdateStateAction> answers;
    int quits = 0;
    // Declared last and so destroyed first, while the vectors its callbacks write to still exist.
    std::unique_ptr<ForceUpdateViewController> screen;
};

// One expected row per state. title and primary are localisation keys, not the shown texts; a null
// primary also means that the spinner is expected.
struct StateCase {
    ForceUpdateState state;
    EventAction event;
    const char* title;
    const char* primary;  // nullptr: no buttons
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StateCase. A failing case then prints the number of its state instead of raw bytes.
void PrintTo(const StateCase& row, std::ostream* out) {
    *out << static_cast<int>(row.state);
}

const StateCase kStates[] = {
    {ForceUpdateState::update, EventAction::forceUpdateStartScreen, "force_update_app_title",
     "force_update_update_now"},
    {ForceUpdateState::downloading, EventAction::forceUpdateUpdatingScreen,
     "force_update_downloading_title", nullptr},
    {ForceUpdateState::error, EventAction::forceUpdateFailedScreen, "force_update_error_title",
     "force_update_error_download_app"},
    {ForceUpdateState::restart, EventAction::forceUpdateRestartAppScreen,
     "force_update_restart_title", "force_update_restart_app"},
};

class ForceUpdateScreenStates : public ::testing::TestWithParam<StateCase> {};

// Each row starts from the update state that show() brings and then moves to its own. For the
// update row the same event is therefore expected twice, which also pins that repeated states are
// not merged.
TEST_P(ForceUpdateScreenStates, ShowTheirContentAndReportTheirEvent) {
    const StateCase& row = GetParam();
    ScreenHarness h;
    h.screen->show();
    ASSERT_EQ(h.events, std::vector<EventAction>{EventAction::forceUpdateStartScreen});
    h.model().updateState(row.state);
    EXPECT_EQ(h.model().currentState(), row.state);
    EXPECT_EQ(h.events.back(), row.event);
    EXPECT_EQ(h.events.size(), 2u);

    ForceUpdateViewController& s = *h.screen;
    EXPECT_EQ(s.titleLabel()->text(), uikit::localizedString(row.title));
    // Guards against a missing translation that would show the bare key, a case the comparison
    // above could pass.
    EXPECT_NE(s.titleLabel()->text(), row.title);
    EXPECT_FALSE(s.descriptionLabel()->text().isEmpty());
    ASSERT_NE(s.imageView()->pixmap(), nullptr);
    EXPECT_EQ(s.imageView()->pixmap()->size(), QSize(60, 60));
    // isVisibleTo asks about hiding between the widget and the screen only, so the result does not
    // depend on the state of the window around it.
    EXPECT_EQ(s.buttonsStackView()->isVisibleTo(&s), row.primary != nullptr);
    EXPECT_EQ(s.activityIndicator()->isVisibleTo(&s), row.primary == nullptr);
    // Holds in every state, since the spinner is hidden without being stopped.
    EXPECT_TRUE(s.activityIndicator()->isAnimating());
    if (row.primary) {
        EXPECT_EQ(s.primaryButton()->text(), uikit::localizedString(row.primary));
        EXPECT_EQ(s.secondaryButton()->text(), uikit::localizedString("force_update_quit_app"));
        EXPECT_TRUE(s.primaryButton()->isVisibleTo(&s));
        EXPECT_TRUE(s.secondaryButton()->isVisibleTo(&s));
    } else {
        // The update state shown before had set both texts, so empty ones prove that showContent
        // clears them.
        EXPECT_TRUE(s.primaryButton()->text().isEmpty());
        EXPECT_TRUE(s.secondaryButton()->text().isEmpty());
        // Nothing happens while downloading.
        h.screen->primaryAction();
        // The action was called directly because the hidden button cannot be clicked by a person;
        // the view model has to ignore it as well.
        EXPECT_TRUE(h.answers.empty());
        EXPECT_TRUE(h.opened.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ForceUpdateScreen, ForceUpdateScreenStates, ::testing::ValuesIn(kStates));

TEST(ForceUpdateScreen, LaysOutTheKitControlsOnTheDarkBackground) {
    QMainWindow window;
    auto* toolBar = window.addToolBar(QStringLiteral("tools"));
    toolBar->addAction(QStringLiteral("Lock"));
    ScreenHarness h;
    // The window takes ownership, hence release(). From here h.screen is null and h.model() must
    // not be used; the case reaches the screen through centralWidget().
    window.setCentralWidget(h.screen.release());
    window.resize(900, 700);
    window.show();
    auto* screen = qobject_cast<ForceUpdateViewController*>(window.centralWidget());
    ASSERT_NE(screen, nullptr);
    // The tool bar was visible by default and is hidden by the screen's showEvent, which found the
    // QMainWindow around it.
    EXPECT_FALSE(toolBar->isVisible());

    EXPECT_EQ(screen->primaryButton()->size(), QSize(138, 26));
    EXPECT_EQ(screen->secondaryButton()->size(), QSize(138, 26));
    EXPECT_EQ(screen->imageView()->size(), QSize(60, 60));
    EXPECT_EQ(*screen->primaryButton()->dto(), forceUpdatePrimaryButtonStyle());
    EXPECT_EQ(*screen->secondaryButton()->dto(), forceUpdateSecondaryButtonStyle());
    EXPECT_TRUE(screen->primaryButton()->handlesReturnKey());
    EXPECT_FALSE(screen->secondaryButton()->handlesReturnKey());
    EXPECT_EQ(forceUpdateSecondaryButtonStyle().backgroundColor, QColor(74, 79, 87));

    // Centred, 24 between the rows, 16 between the buttons, nothing within 160 of an edge.
    const auto inScreen = [&](QWidget* widget) {
        // Brings widgets with different parents into the screen's coordinates; the buttons lie
        // inside their container, so their own geometry could not be compared with the image's.
        return QRect(widget->mapTo(screen, QPoint(0, 0)), widget->size());
    };
    const QRect image = inScreen(screen->imageView());
    const QRect title = inScreen(screen->titleLabel());
    const QRect primary = inScreen(screen->primaryButton());
    const QRect secondary = inScreen(screen->secondaryButton());
    // QRect::bottom() is top + height - 1, hence the extra 1. An image from 200 with height 60 has
    // its bottom at 259, and a title at 284 gives 284 - 259 - 1 = 24. right() works the same way
    // below.
    EXPECT_EQ(title.top() - image.bottom() - 1, 24);
    EXPECT_EQ(secondary.left() - primary.right() - 1, 16);
    // The tolerance of 1 absorbs the rounding of halved integer sizes.
    EXPECT_NEAR(image.center().x(), screen->width() / 2, 1);
    EXPECT_NEAR((primary.left() + secondary.right()) / 2, screen->width() / 2, 1);
    const QRect inner = screen->rect().adjusted(160, 160, -160, -160);
    for (const QRect& part : {image, title, primary, secondary}) {
        EXPECT_TRUE(inner.contains(part));
    }

    const QImage shot = screen->grab().toImage();
    // Two opposite corners, far inside the empty outer margin, so only the background can be
    // there.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(51, 56, 61));
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(51, 56, 61));
    // The primary button's gradient starts in its own colour.
    const QPoint buttonTop = primary.topLeft() + QPoint(primary.width() / 2, 2);
    // The sample lies at the middle of the button's width, away from the rounded corners. Blue
    // runs from 238 to 197 in the gradient but is 61 in the background, so 150 tells them apart.
    EXPECT_GT(shot.pixelColor(buttonTop).blue(), 150);
}

TEST(ForceUpdateScreen, EveryAppearanceResetsToUpdateAndRestartsCallbackIgnoresIt) {
    ScreenHarness h;
    int restarts = 0;
    // As the driver sets it when the update is ready.
    h.model().completionButtonAction = [&](ForceUpdateStateAction action) {
        if (action == ForceUpdateStateAction::restart) {
            ++restarts;
        }
    };
    // Reports the first start event; the state change below adds the restart event. Primary clicks
    // report nothing in these states, so the list at the end has three entries.
    h.screen->show();
    h.model().updateState(ForceUpdateState::restart);
    h.screen->primaryButton()->click();
    EXPECT_EQ(restarts, 1);

    // Hiding and showing from the program sends a non-spontaneous show event, which is the kind
    // that resets the state.
    h.screen->hide();
    h.screen->show();
    EXPECT_EQ(h.model().currentState(), ForceUpdateState::update);
    EXPECT_EQ(h.screen->titleLabel()->text(), uikit::localizedString("force_update_app_title"));
    // The callback is called again, but with the update answer, so the count stays at 1.
    h.screen->primaryButton()->click();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(h.events, (std::vector<EventAction>{EventAction::forceUpdateStartScreen,
                                                  EventAction::forceUpdateRestartAppScreen,
                                                  EventAction::forceUpdateStartScreen}));
}

TEST(ForceUpdateScreen, PrimaryAnswersByState) {
    ScreenHarness h;
    h.screen->show();
    // The show has set the update state, so this click gives the first of the two answers.
    h.screen->primaryButton()->click();
    h.model().updateState(ForceUpdateState::restart);
    h.screen->primaryButton()->click();
    EXPECT_EQ(h.answers, (std::vector<ForceUpdateStateAction>{ForceUpdateStateAction::update,
                                                              ForceUpdateStateAction::restart}));
    // Without a callback nothing happens.
    h.model().completionButtonAction = nullptr;
    // The state is still restart, so only the missing callback keeps this click from adding a
    // third answer.
    h.screen->primaryButton()->click();
    EXPECT_EQ(h.answers.size(), 2u);
    EXPECT_TRUE(h.opened.empty());
    EXPECT_EQ(h.quits, 0);
}

TEST(ForceUpdateScreen, TheErrorStateOpensTheLinuxDownloadPage) {
    ScreenHarness h;
    h.screen->show();
    h.model().updateState(ForceUpdateState::error);
    h.screen->primaryButton()->click();
    ASSERT_EQ(h.opened.size(), 1u);
    // Compared with a literal as well as with linuxDownloadPage(), so a change of the configured
    // site or of the path is noticed.
    EXPECT_EQ(h.opened[0], QUrl("https://www.cofferix.com/download/linux/"));
    EXPECT_EQ(h.opened[0], ForceUpdateViewModel::linuxDownloadPage());
    EXPECT_TRUE(h.answers.empty());

    // A page that is no absolute URL opens nothing.
    std::vector<QUrl> opened;
    // A view model without a screen: updateState skips the view and still sets the state. All four
    // collaborators are given, so none of the defaults is installed.
    ForceUpdateViewModel relative({.track = [](const TrackableEvent&) {},
                                   .openURL = [&](const QUrl& url) { opened.push_back(url); },
                                   .downloadPage = QUrl("download/linux/"),
                                   .quit = [] {}});
    relative.updateState(ForceUpdateState::error);
    relative.primaryAction();
    EXPECT_TRUE(opened.empty());
}

TEST(ForceUpdateScreen, QuitReportsItsEventThenSetsTheFlagAndEndsTheApplication) {
    ScreenHarness h(false);
    h.screen->show();
    // The flag belongs to the whole process and is not reset here. The other cases replace quit
    // through the harness, so they leave it false.
    ASSERT_FALSE(terminateNowFlag.load());
    // The application's loop ends only through the termination request.
    QTimer::singleShot(0, h.screen.get(), [&] { h.screen->secondaryButton()->click(); });
    // A quit that never comes ends the loop with 1 instead of hanging the case.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    // The exit code tells the two endings apart: 0 for the requested termination, 1 for the guard
    // after 60 seconds.
    EXPECT_EQ(QApplication::exec(), 0);
    ASSERT_EQ(h.events.back(), EventAction::forceUpdateQuitApp);
    // The flag was still false when the quit event was reported and is true afterwards, which
    // proves the order of event first, then quit.
    EXPECT_FALSE(h.flagAtEvent.back());
    EXPECT_TRUE(terminateNowFlag.load());
    // Quitting does not dismiss the screen, even once the loop has ended.
    EXPECT_TRUE(h.screen->isVisible());
}

}  // namespace
