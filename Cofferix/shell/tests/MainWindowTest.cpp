/*
 * Builds a real main window over fake services and checks what it shows, what it closes and what
 * it asks of others. Tests call the window's delegate methods or work its widgets, then read the
 * central widget, the overlays, the toolbar and the calls the fakes recorded. The window reaches
 * the split view through the screen factory, which here makes one that records the folders it is
 * sent to. Three tables check the frame, the activity events and the titles without building a
 * window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "ShellFakes.h"
#include "analytics/Tracker.h"
#include "common/images/NamedImages.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "identity/creation/ApplicationCreateIdentity.h"
#include "identity/creation/CreateIdentityViewModel.h"
#include "shell/LockerHotkeysHandler.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowGeometry.h"
#include "shell/MainWindowSplitView.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/TitleAndIcon.h"
#include "shell/UserActivityFilter.h"
#include "shell/integrations/LogoutServicePort.h"
#include "uikit/decor/ToolbarBackgroundView.h"
#include "uikit/windows/Closable.h"
#include "userstore/testing/HeldSecretKeyGate.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;
using Mount = LockerStatus::Mount;

// The three panes as the window sees them: the center scene's folder, and what the window asked.
class RecordingSplitView final : public QWidget, public MainWindowSplitView {
public:
    std::optional<QUrl> currentFolder() const override { return folder; }
    void goToFolder(const QUrl& target) override {
        visited << target.toLocalFile();
        // The target becomes the current folder, as in a real pane, so the next choice from the
        // path menu counts from there.
        folder = target;
    }
    void showPresentedLocker() override { ++lockerShown; }

    std::optional<QUrl> folder;
    QStringList visited;
    int lockerShown = 0;
};

class RecordingScreens final : public ScreenFactory {
public:
    // The left sidebar is put into the split view here, so that tests can find it below the
    // window's central widget.
    QWidget* makeSplitView() override {
        auto* split = new RecordingSplitView;
        split->setObjectName(QStringLiteral("splitView"));
        (new QHBoxLayout(split))->addWidget(makeLeftSidebar());
        made = split;
        return split;
    }
    // Turns null when the split view is deleted, and stays null until the window first asks for
    // one.
    QPointer<RecordingSplitView> made;
};

struct WindowHarness {
    std::shared_ptr<FakeAccountState> account = std::make_shared<FakeAccountState>();
    std::shared_ptr<FakeInactivityService> inactivity = std::make_shared<FakeInactivityService>();
    std::shared_ptr<FakeLockers> lockers = std::make_shared<FakeLockers>();
    std::shared_ptr<RecordingLogout> logouts = std::make_shared<RecordingLogout>();
    // The dependencies go by position: three are left empty so that the logout service lands in
    // the seventh place.
    MainViewModel viewModel{{account, inactivity, lockers, {}, {}, {}, logouts}};
    RecordingScreens screens;
    // The window reads this through a callback, so a change made by a test is seen at the next
    // read.
    std::optional<QUrl> defaultLockerURL;
    std::vector<std::function<void()>> lockersListListeners;
    std::shared_ptr<userstoretest::HeldSecretKeyGate> keyGate =
        std::make_shared<userstoretest::HeldSecretKeyGate>();
    int firstLockerPresented = 0;
    QPointer<MainWindow> window;

    // The stored URL has to be in place before the window is built, because creation already
    // passes it on to the state decision.
    explicit WindowHarness(std::optional<QUrl> storedDefaultLockerURL = std::nullopt)
        : defaultLockerURL(std::move(storedDefaultLockerURL)) {
        MainWindowCollaborators collaborators;
        // The callbacks capture the harness itself, so it must stay where it was built and outlive
        // the window.
        collaborators.defaultLockerURL = [this] { return defaultLockerURL; };
        collaborators.addLockersListListener = [this](QObject*, std::function<void()> listener) {
            lockersListListeners.push_back(std::move(listener));
        };
        collaborators.keyGate = keyGate;
        collaborators.presentFirstLocker = [this] { ++firstLockerPresented; };
        window = new MainWindow(viewModel,
                                AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(),
                                screens, std::move(collaborators));
    }
    // The window uses the members above, so it goes before they do. If a close has already deleted
    // it, the pointer is null and the delete does nothing.
    ~WindowHarness() { delete window; }

    // Plays the part of the locker list: listeners get no details and have to read the lockers
    // again themselves.
    void lockersListChanged() {
        for (const auto& listener : lockersListListeners) {
            listener();
        }
    }
};

// A window that goes when a main window takes over the screen.
class ClosableWindow final : public QWidget, public uikit::Closable {};

struct GeometryCase {
    const char* name;
    std::optional<QRect> keyWindow;
    QRect expected;
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, CascadesInsideTheKeyWindowOrCentres) {
    const QRect screen(0, 0, 1440, 900);
    EXPECT_EQ(MainWindowGeometry::initialFrame(GetParam().keyWindow, screen), GetParam().expected);
}

// Inside a key window the frame starts 20 further right and down and is 40 smaller each way: 1000
// by 700 at (100, 100) gives 960 by 660 at (120, 120). Without one, 1200 by 800 is centred on 1440
// by 900, at (120, 50). From 850 by 560 the rule would give 810 by 520, so the minimum of 840 by
// 540 holds instead.
INSTANTIATE_TEST_SUITE_P(MainWindow, Geometry,
                         ::testing::Values(GeometryCase{"KeyWindow", QRect(100, 100, 1000, 700),
                                                        QRect(120, 120, 960, 660)},
                                           GeometryCase{"NoKeyWindow", std::nullopt,
                                                        QRect(120, 50, 1200, 800)},
                                           GeometryCase{"SmallKeyWindow", QRect(0, 0, 850, 560),
                                                        QRect(20, 20, 840, 540)}),
                         [](const auto& info) { return std::string(info.param.name); });

class HotkeysContent final : public QWidget, public LockerHotkeysHandler {
public:
    // Accepts one command only, so that the window's answers show it asked the content and did not
    // give the same reply to all.
    bool validate(EditCommand command) const override { return command == EditCommand::paste; }
    void selectAll() override {}
    void copy() override {}
    void paste() override {}
    void deleteItems() override {}
};

TEST(MainWindow, MenuItemsAreValidatedByTheContentWhenItAnswersTheHotkeys) {
    WindowHarness h;
    // A plain widget does not answer the hotkeys, so the window refuses the command itself.
    // Setting the next content deletes this one.
    h.window->setCentralWidget(new QWidget);
    EXPECT_FALSE(h.window->validate(EditCommand::paste));
    h.window->setCentralWidget(new HotkeysContent);
    EXPECT_TRUE(h.window->validate(EditCommand::paste));
    EXPECT_FALSE(h.window->validate(EditCommand::copy));
}

TEST(MainWindow, NeverSmallerThanTheMinimum) {
    WindowHarness h;
    h.window->resize(100, 100);
    EXPECT_EQ(h.window->size(), QSize(840, 540));
}

TEST(MainWindow, CloseIsRefusedWhileALockerMounts) {
    WindowHarness h;
    // One locker still mounting is enough to refuse the close, even beside a mounted one, and
    // nothing may be unmounted before the refusal.
    h.lockers->lockers = {{Mount::mounting, {}}, {Mount::mounted, {}}};
    h.window->show();
    EXPECT_FALSE(h.window->close());
    EXPECT_EQ(h.lockers->unmountCalls, 0);
    EXPECT_TRUE(h.window->isVisible());
}

TEST(MainWindow, CloseUnmountsTwoMountedLockersOnceAndClosesOtherWindows) {
    WindowHarness h;
    h.lockers->lockers = {{Mount::mounted, {}}, {Mount::mounted, {}}, {Mount::unmounted, {}}};
    QWidget other;
    other.show();
    h.window->show();
    EXPECT_TRUE(h.window->close());
    // One call covers both mounted lockers; the window does not ask once for each.
    EXPECT_EQ(h.lockers->unmountCalls, 1);
    EXPECT_FALSE(other.isVisible());
    // The window is deleted later, not within close(). Deferred deletions are sent by hand because
    // turning the loop in a test need not deliver them; the guarded pointer then turns null.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return h.window.isNull();
    }));
}

// Counts the queued events that match the quit report in every field compared, so one with a label
// or an extra value set is not taken for it.
long quitEvents() {
    const auto& queued = Tracker::queuedEvents();
    return std::count_if(queued.begin(), queued.end(), [](const TrackableEvent& event) {
        return event.action == EventAction::quitApp &&
               event.category == EventCategory::fileManagement &&
               event.cd2 == QStringLiteral("app") && event.label.isEmpty() && !event.cm1 &&
               !event.cd3;
    });
}

TEST(MainWindow, CloseReportsQuitAppOnceAndARefusedCloseNone) {
    WindowHarness h;
    // The tracker's queue is shared by the whole program and may hold events from earlier tests,
    // so only the difference from this count means anything.
    const long before = quitEvents();
    h.lockers->lockers = {{Mount::mounting, {}}};
    h.window->show();
    EXPECT_FALSE(h.window->close());
    EXPECT_EQ(quitEvents(), before);
    h.lockers->lockers = {};
    EXPECT_TRUE(h.window->close());
    EXPECT_EQ(quitEvents(), before + 1);
    // The window that is going does not report it again.
    QCloseEvent again;
    QApplication::sendEvent(h.window, &again);
    EXPECT_EQ(quitEvents(), before + 1);
}

struct ActivityCase {
    QEvent::Type type;
    bool counts;
};

class Activity : public ::testing::TestWithParam<ActivityCase> {};

// Timer, paint and layout events reach a window nobody is using. If they counted, it would never
// seem inactive.
TEST_P(Activity, OnlyUserInputCounts) {
    EXPECT_EQ(UserActivityFilter::countsAsUserActivity(GetParam().type), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Activity,
    ::testing::Values(ActivityCase{QEvent::KeyPress, true},
                      ActivityCase{QEvent::MouseButtonPress, true},
                      ActivityCase{QEvent::MouseButtonDblClick, true},
                      ActivityCase{QEvent::Wheel, true}, ActivityCase{QEvent::TouchBegin, true},
                      ActivityCase{QEvent::Drop, true}, ActivityCase{QEvent::ContextMenu, true},
                      ActivityCase{QEvent::MouseMove, false}, ActivityCase{QEvent::Enter, false},
                      ActivityCase{QEvent::Leave, false}, ActivityCase{QEvent::HoverMove, false},
                      ActivityCase{QEvent::Timer, false}, ActivityCase{QEvent::Paint, false},
                      ActivityCase{QEvent::LayoutRequest, false},
                      ActivityCase{QEvent::Polish, false}));

TEST(MainWindow, AKeyPressInAChildSetsTheActivityFlagAndAPointerMoveDoesNot) {
    WindowHarness h;
    h.window->show();
    // The events go to a widget inside the content, not to the window, so the window has to notice
    // input meant for its descendants.
    QWidget* child = h.window->centralWidget()->findChildren<QWidget*>().value(0);
    ASSERT_NE(child, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child, &move);
    // The move is tried before the key press: once the flag is set, a move that wrongly counted
    // could not be seen.
    EXPECT_FALSE(h.inactivity->flag.load());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(child, &key);
    EXPECT_TRUE(h.inactivity->flag.load());
}

TEST(MainWindow, SignedOutTwiceKeepsTheSameScreen) {
    WindowHarness h;
    QWidget* first = h.window->centralWidget();
    ASSERT_EQ(first->objectName(), "signedOutScreen");
    auto* logIn = first->findChild<QPushButton*>();
    ASSERT_NE(logIn, nullptr);
    EXPECT_EQ(logIn->text(), "Log in");
    EXPECT_FALSE(logIn->isEnabled());
    h.window->didChangeState(MainViewModelState::userIsLoggedOut);
    // The same object, not merely an equal screen: a repeated state must not rebuild what the user
    // is looking at.
    EXPECT_EQ(h.window->centralWidget(), first);
}

// The business alert shows the stored address; both business screens log out from the
// application and the window stays.
TEST(MainWindow, TheBusinessScreensShowTheStoredUserAndLogOut) {
    WindowHarness h;
    User user;
    user.email = "member@example.test";
    // The address is read from the account, so the user is stored before the state that builds the
    // alert.
    h.account->user = user;
    h.window->didChangeState(MainViewModelState::showB2bAlertScreen);
    QWidget* alert = h.window->centralWidget();
    ASSERT_EQ(alert->objectName(), "b2bAlertScreen");
    auto* email = alert->findChild<QLabel*>("b2bAlertEmail");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->text(), "member@example.test");
    alert->findChild<QAbstractButton*>("b2bAlertLogOutButton")->click();
    EXPECT_EQ(h.logouts->origins, QStringList{"app"});

    h.window->didChangeState(MainViewModelState::showOrganizationOwnerSignupScreen);
    // The new screen may replace the alert on a later turn of the main loop, so it is waited for
    // before its button is looked up.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        return h.window->centralWidget()->objectName() == "organizationOwnerSignupScreen";
    }));
    h.window->centralWidget()->findChild<QAbstractButton*>("ownerScreenLogOutButton")->click();
    EXPECT_EQ(h.logouts->origins, (QStringList{"app", "app"}));
    // The guarded pointer is still set: logging out from either screen did not delete the window.
    EXPECT_TRUE(h.window);
}

TEST(MainWindow, AUserWithoutKeysGetsTheSplitViewWithoutAPasswordOverlay) {
    WindowHarness h;
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    EXPECT_EQ(h.window->centralWidget()->objectName(), "splitView");
    // Without keys there is nothing to unlock, so the state brings the split view alone.
    EXPECT_TRUE(h.window->overlays().isEmpty());
    EXPECT_NE(h.window->centralWidget()->findChild<QWidget*>("leftSidebar"), nullptr);
    // The same state is sent again with keys present. The window looks at the account each time,
    // so the password overlay now appears over the split view it already shows.
    h.account->keys = true;
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    ASSERT_EQ(h.window->overlays().size(), 1);
    EXPECT_TRUE(h.window->isPasswordScreenPresented());
}

TEST(MainWindow, OverlaysCoverTheContentAndFollowItsSize) {
    WindowHarness h;
    h.window->show();
    // The initial state puts the spinner over the present content instead of replacing it.
    h.window->didChangeState(MainViewModelState::initial);
    ASSERT_EQ(h.window->overlays().size(), 1);
    QWidget* spinner = h.window->overlays().first();
    h.window->resize(1000, 700);
    // The overlay is measured against the content's own rectangle, so it has to be resized with it
    // or a strip would stay uncovered.
    EXPECT_EQ(spinner->geometry(), h.window->centralWidget()->rect());
}

TEST(MainWindow, NoSpinnerWithoutContent) {
    WindowHarness h;
    // takeCentralWidget gives the widget to the caller, who must delete it.
    delete h.window->takeCentralWidget();
    h.window->didChangeState(MainViewModelState::initial);
    EXPECT_TRUE(h.window->overlays().isEmpty());
    // Looks below the whole window, so a spinner that was made but not listed among the overlays
    // is found too.
    EXPECT_TRUE(h.window->findChildren<QWidget*>("spinnerOverlay").isEmpty());
}

struct TitleCase {
    const char* name;
    QString path;  // below the scratch folder
    bool folder;
    QString text;
    QString icon;
};

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, TextAndIconFollowWhatTheURLIs) {
    const TitleCase& c = GetParam();
    QTemporaryDir scratch;
    const QString full = scratch.filePath(c.path);
    // The entry is made on disk, so the URL given to the title is a real folder or a real file, as
    // the case says.
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(full));
    } else {
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Pairs the folder where the locker is mounted with the one where it is stored. The title
    // takes the locker's name from the stored one.
    const PresentedLocker presented{QUrl::fromLocalFile(scratch.filePath("Volumes/Work")),
                                    QUrl::fromLocalFile("/home/a/Cofferix/Work Locker"), true};
    const TitleAndIcon title = TitleAndIcon::forURL(QUrl::fromLocalFile(full), presented);
    EXPECT_EQ(title.text, c.text);
    EXPECT_EQ(title.iconName, c.icon);
    // The picture is in the program, not only its name.
    EXPECT_FALSE(QIcon(NamedImages::path(title.iconName)).pixmap(16, 16).isNull());
}

// Album and file lose their extension: "Photos.album" gives "Photos" and "report.pdf" gives
// "report". "Volumes/Work" is the mount folder itself, so it is named "Work Locker" after the
// stored folder. Its cloud icon follows the flag set to true above; the path menu test below
// passes false and gets the local one.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, Title,
    ::testing::Values(TitleCase{"Album", "Photos.album", true, "Photos", "menu_and_path"},
                      TitleCase{"LockerRoot", "Volumes/Work", true, "Work Locker", "menu_cloud"},
                      TitleCase{"File", "report.pdf", false, "report", "fileIcon"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, TheTitleGoesToTheWindowAndThePathButton) {
    WindowHarness h;
    QTemporaryDir scratch;
    h.window->updateTitle(QUrl::fromLocalFile(scratch.path()));
    EXPECT_EQ(h.window->windowTitle(), QFileInfo(scratch.path()).fileName());
    EXPECT_EQ(h.window->pathButton()->text(), h.window->windowTitle());
    // No URL means no title: the window and the button are both emptied, not left with the last
    // folder's name.
    h.window->updateTitle(std::nullopt);
    EXPECT_TRUE(h.window->windowTitle().isEmpty());
    EXPECT_TRUE(h.window->pathButton()->text().isEmpty());
}

TEST(MainWindow, ThePathMenuListsTheAncestorsAndNamesTheLocker) {
    WindowHarness h;
    h.lockers->presented = PresentedLocker{QUrl::fromLocalFile("/run/Volumes/Work"),
                                           QUrl::fromLocalFile("/home/a/Work Locker"), false};
    h.window->show();
    h.window->updateTitle(QUrl::fromLocalFile("/run/Volumes/Work/Photos"));
    h.window->pathButton()->click();
    ASSERT_NE(h.window->titleMenu(), nullptr);
    const QList<QAction*> items = h.window->titleMenu()->actions();
    // The path /run/Volumes/Work/Photos gives three items and not five: the folders between the
    // locker's root and "/", here Volumes and run, are left out because they only hold the mount.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Photos");
    EXPECT_EQ(items[1]->text(), "Work Locker");
    EXPECT_EQ(items[1]->property("iconName").toString(), "menu_local");
    EXPECT_EQ(items[2]->text(), "/");
    EXPECT_EQ(items[0]->property("iconName").toString(), "menu_and_path");
    for (const QAction* item : items) {
        EXPECT_FALSE(item->icon().pixmap(16, 16).isNull()) << item->text().toStdString();
    }
    // The menu is a popup of its own and would stay open over the tests that follow.
    h.window->titleMenu()->close();
}

TEST(MainWindow, TheStoredDefaultLockerFolderGoesToTheStateAtCreationAndAfterALogout) {
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/a/My Lockers"));
    WindowHarness h(folder);
    // Signed out: the state determination writes the folder back.
    EXPECT_EQ(h.account->savedURLs, QStringList{"file:///home/a/My%20Lockers"});
    // A logout decides the state again with the folder read anew, so the same URL is written a
    // second time.
    h.window->didLogOut();
    EXPECT_EQ(h.account->savedURLs,
              QStringList({"file:///home/a/My%20Lockers", "file:///home/a/My%20Lockers"}));

    // With no stored folder, neither the creation nor the logout writes anything; an empty URL
    // must not be stored in its place.
    WindowHarness none;
    none.window->didLogOut();
    EXPECT_TRUE(none.account->savedURLs.isEmpty());
}

TEST(MainWindow, WindowsCloseWithTheMainWindow) {
    WindowHarness h;
    h.window->show();
    ClosableWindow closable;
    QWidget plain;
    QWidget updater;
    // The property is how a window opts out of being closed together with the main window.
    updater.setProperty(kOutlivesMainWindow, true);
    closable.show();
    plain.show();
    updater.show();

    h.window->close();
    EXPECT_FALSE(closable.isVisible());
    // A plain widget goes too: closing the main window takes every kind of window here except the
    // marked one, while a logout takes only the Closable ones.
    EXPECT_FALSE(plain.isVisible());
    EXPECT_TRUE(updater.isVisible()) << "the updater's window outlives the main window";
}

TEST(MainWindow, ALogOutClosesTheOtherClosableWindowsAndStartsTheIdentityCreationAgain) {
    WindowHarness h;
    h.window->show();
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    ASSERT_TRUE(h.window->showsSplitView());
    // The one creation model of the whole application, not the harness's, so what is typed below
    // would last beyond this window if the logout did not reset it.
    CreateIdentityViewModel& creation = applicationCreateIdentityViewModel();
    // Eight characters, over the minimum of six, so that the flow may go on to the confirmation
    // step.
    creation.updatePassword(CXSecretBytes(std::vector<std::uint8_t>(8, 'p')));
    creation.continueFromPassword();
    ASSERT_EQ(creation.identityCreationFlowStep(), IdentityCreationFlowStep::confirmPasswordScreen);
    ClosableWindow closable;
    QWidget other;
    closable.show();
    other.show();

    h.window->didLogOut();
    EXPECT_FALSE(closable.isVisible());
    EXPECT_TRUE(other.isVisible()) << "only the Closable windows go";
    EXPECT_TRUE(h.window->isVisible());
    EXPECT_EQ(creation.identityCreationFlowStep(),
              IdentityCreationFlowStep::createMasterPasswordScreen);
    // Going back a step is not enough: the password typed before must be gone as well, or the next
    // user would start with it.
    EXPECT_TRUE(creation.createIdentityPasswordDTO().isEmpty());
    EXPECT_EQ(creation.createIdentityPasswordDTO().minimumPasswordLength, 6);
    // The split view is dropped, not just hidden, so the next user's panes are built anew.
    EXPECT_EQ(h.window->splitView(), nullptr);
    EXPECT_EQ(h.window->centralWidget()->objectName(), "signedOutScreen");
}

TEST(MainWindow, AnUnlockClosesTheOtherClosableWindowsAndShowsTheSplitView) {
    WindowHarness h;
    h.window->show();
    ClosableWindow closable;
    closable.show();
    QTemporaryDir located;
    h.window->updateTitle(QUrl::fromLocalFile(located.path()));  // the toolbar has its item
    h.window->hideToolbar();
    // No state change is sent here: completing the unlock has to bring the split view by itself.
    h.window->didCompleteUnlock();
    EXPECT_FALSE(closable.isVisible());
    EXPECT_TRUE(h.window->isVisible());
    EXPECT_TRUE(h.window->showsSplitView());
    // As after the identity's creation, which hid it and shows no unlock screen.
    EXPECT_TRUE(h.window->toolbar()->isVisible());
}

// Two conditions decide whether the toolbar is seen: the window wants it shown, and there is a
// title to put in it. isChromeShown tells only the first. The test changes one at a time, and
// clearing the title at the end hides the toolbar while the wish to show it stays.
TEST(MainWindow, TheToolbarShowsOnlyWithAnItemSoNoEmptyStripIsLeft) {
    WindowHarness h;
    h.window->show();
    h.window->showToolbar();
    EXPECT_TRUE(h.window->isChromeShown());
    EXPECT_FALSE(h.window->toolbar()->isVisible()) << "nothing to show yet";
    QTemporaryDir located;
    h.window->updateTitle(QUrl::fromLocalFile(located.path()));
    EXPECT_TRUE(h.window->toolbar()->isVisible());
    EXPECT_EQ(h.window->pathButton()->accessibleName(), h.window->pathButton()->text());
    h.window->hideToolbar();
    EXPECT_FALSE(h.window->toolbar()->isVisible());
    h.window->showToolbar();
    EXPECT_TRUE(h.window->toolbar()->isVisible());
    h.window->updateTitle(std::nullopt);
    EXPECT_FALSE(h.window->toolbar()->isVisible()) << "the title went";
    EXPECT_TRUE(h.window->isChromeShown());
}

TEST(MainWindow, TheToolbarCarriesTheBackdropBehindItsItems) {
    WindowHarness h;
    h.window->show();
    h.window->showToolbar();
    QTemporaryDir located;
    h.window->updateTitle(QUrl::fromLocalFile(located.path()));
    const auto backdrops = h.window->toolbar()->findChildren<uikit::ToolbarBackgroundView*>();
    ASSERT_EQ(backdrops.size(), 1);
    EXPECT_FALSE(backdrops.front()->backgroundImage().isNull());
    // The backdrop fills the toolbar to its edges, with no margin from the toolbar's layout.
    EXPECT_EQ(backdrops.front()->geometry(), h.window->toolbar()->rect());
    // Lowest of the toolbar's children: every item is drawn over it.
    const QObjectList& children = h.window->toolbar()->children();
    // Sibling widgets are drawn in the order of this list, the first one lowest. The list also
    // holds objects that are not widgets, such as the layout, so those are skipped.
    const auto firstWidget = std::find_if(children.begin(), children.end(),
                                          [](QObject* child) { return child->isWidgetType(); });
    EXPECT_EQ(*firstWidget, backdrops.front());
}

TEST(MainWindow, TheTitleIsClearedWhenTheLastLockerGoes) {
    WindowHarness h;
    QTemporaryDir scratch;
    // The window registers exactly one listener when it is built, and without it the changes below
    // would reach nobody.
    ASSERT_EQ(h.lockersListListeners.size(), 1u);
    h.window->updateTitle(QUrl::fromLocalFile(scratch.path()));
    h.lockers->lockers = {{Mount::mounted, {}}};
    // What counts is whether any locker is left, so a change to the list alone must not clear the
    // title.
    h.lockersListChanged();
    EXPECT_FALSE(h.window->windowTitle().isEmpty()) << "a locker is left";
    h.lockers->lockers = {};
    h.lockersListChanged();
    EXPECT_TRUE(h.window->windowTitle().isEmpty());
    EXPECT_TRUE(h.window->pathButton()->text().isEmpty());
    // The file path is cleared along with the title, since a window with a path but no title would
    // show a title made from that path.
    EXPECT_TRUE(h.window->windowFilePath().isEmpty());
}

TEST(MainWindow, PreparingForTerminationUnmountsAndPresentsAStoredUsersFirstLockerAfterTheUnlock) {
    WindowHarness h;
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    // Read only after the state above, which makes the window ask for its split view.
    RecordingSplitView* split = h.screens.made;
    ASSERT_NE(split, nullptr);
    h.lockers->lockers = {{Mount::mounted, {}}};

    h.window->prepareForTermination();
    EXPECT_EQ(h.lockers->unmountCalls, 1);
    EXPECT_EQ(h.keyGate->waiting(), 0u) << "no stored user: nothing more";
    EXPECT_EQ(split->lockerShown, 0);

    // With a stored user the same call does more: it unmounts again, shows the presented locker
    // and leaves one request waiting at the key gate.
    h.account->currentUser = true;
    h.window->prepareForTermination();
    EXPECT_EQ(h.lockers->unmountCalls, 2);
    EXPECT_EQ(split->lockerShown, 1);
    EXPECT_EQ(h.keyGate->waiting(), 1u);
    // Runs all that is queued, so a request that did not wait for the gate would show up in the
    // count below.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.firstLockerPresented, 0) << "the request waits for the unlock";
    // Opening the gate releases the waiting request, and the queue is drained again before the
    // count is read.
    h.keyGate->unlock(CXSecretBytes(std::vector<std::uint8_t>(64, 0x2a)));
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(h.firstLockerPresented, 1);
}

TEST(MainWindow, ALockShowsThePresentedLockerAgainInTheSplitView) {
    WindowHarness h;
    // The first lock comes while the signed-out screen is up and there is no split view to tell.
    // The 1 counted at the end therefore comes from the second lock alone.
    h.window->didLockApplication();
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    ASSERT_NE(h.screens.made, nullptr);
    h.window->didLockApplication();
    EXPECT_EQ(h.screens.made->lockerShown, 1);
}

TEST(MainWindow, TheTrayUnlockRemovesTheUnlockScreenAndShowsTheToolbar) {
    WindowHarness h;
    h.account->keys = true;
    h.window->show();
    QTemporaryDir located;
    h.window->updateTitle(QUrl::fromLocalFile(located.path()));  // the toolbar has its item
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    ASSERT_TRUE(h.window->isPasswordScreenPresented());
    // The toolbar has its title, so it is the unlock screen that hides it; removing that screen
    // has to bring it back.
    EXPECT_FALSE(h.window->toolbar()->isVisible());
    h.window->removeUnlockScreen();
    EXPECT_FALSE(h.window->isPasswordScreenPresented());
    EXPECT_TRUE(h.window->toolbar()->isVisible());
}

// Chooses the path menu's item at `index`, from a menu popped up afresh.
void choosePathItem(MainWindow& window, int index) {
    window.pathButton()->click();
    // A failed check leaves only this helper: the calling test goes on, so its own checks still
    // have to hold.
    ASSERT_NE(window.titleMenu(), nullptr);
    const QList<QAction*> items = window.titleMenu()->actions();
    ASSERT_LT(index, items.size());
    items[index]->trigger();
    window.titleMenu()->close();
}

TEST(MainWindow, ThePathMenuMovesTheCenterSceneToTheChosenAncestor) {
    WindowHarness h;
    h.lockers->presented = PresentedLocker{QUrl::fromLocalFile("/run/Volumes/Work"),
                                           QUrl::fromLocalFile("/home/a/Work Locker"), true};
    h.window->show();
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    RecordingSplitView* split = h.screens.made;
    ASSERT_NE(split, nullptr);
    const QUrl folder = QUrl::fromLocalFile("/run/Volumes/Work/Photos/2024/May");
    // The move is made from the split view's current folder, so that has to be set along with the
    // title.
    split->folder = folder;
    h.window->updateTitle(folder);

    choosePathItem(*h.window, 0);
    EXPECT_EQ(split->visited, QStringList{"/run/Volumes/Work/Photos/2024/May"})
        << "the first item sets the folder again";
    // The items run upwards from the folder: May, 2024, Photos, then the locker. Index 2 is
    // therefore two folders up.
    choosePathItem(*h.window, 2);
    EXPECT_EQ(split->visited.last(), "/run/Volumes/Work/Photos") << "two folders up";
    // The recording split view does not tell the window that it moved, so the title is updated by
    // hand. The menu then starts at Photos, and index 1 is the locker's root.
    h.window->updateTitle(split->folder);
    choosePathItem(*h.window, 1);
    EXPECT_EQ(split->visited.last(), "/run/Volumes/Work") << "the locker's root";

    // Without a current folder, or with another content, nothing moves.
    split->folder.reset();
    // The title still fills the menu, but with no current folder the choice has nothing to start
    // from and is dropped.
    choosePathItem(*h.window, 0);
    split->folder = folder;
    h.window->didChangeState(MainViewModelState::userIsLoggedOut);
    choosePathItem(*h.window, 0);
    // Still the three moves made above; neither of the last two choices reached the split view.
    EXPECT_EQ(split->visited.size(), 3);
}

}  // namespace
