#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "ShellFakes.h"
#include "analytics/Tracker.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "shell/LockerHotkeysHandler.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowGeometry.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/TitleAndIcon.h"
#include "shell/UserActivityFilter.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;
using Mount = LockerStatus::Mount;

struct WindowHarness {
    std::shared_ptr<FakeAccountState> account = std::make_shared<FakeAccountState>();
    std::shared_ptr<FakeInactivityService> inactivity = std::make_shared<FakeInactivityService>();
    std::shared_ptr<FakeLockers> lockers = std::make_shared<FakeLockers>();
    MainViewModel viewModel{{account, inactivity, lockers}};
    ScreenFactory screens;
    QPointer<MainWindow> window;

    WindowHarness() {
        window = new MainWindow(
            viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
    }
    ~WindowHarness() { delete window; }
};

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
    bool validate(EditCommand command) const override { return command == EditCommand::paste; }
    void selectAll() override {}
    void copy() override {}
    void paste() override {}
    void deleteItems() override {}
};

TEST(MainWindow, MenuItemsAreValidatedByTheContentWhenItAnswersTheHotkeys) {
    WindowHarness h;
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
    EXPECT_EQ(h.lockers->unmountCalls, 1);
    EXPECT_FALSE(other.isVisible());
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return h.window.isNull();
    }));
}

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
    QWidget* child = h.window->centralWidget()->findChildren<QWidget*>().value(0);
    ASSERT_NE(child, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child, &move);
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
    EXPECT_EQ(h.window->centralWidget(), first);
}

TEST(MainWindow, AUserWithoutKeysGetsTheSplitViewWithoutAPasswordOverlay) {
    WindowHarness h;
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    EXPECT_EQ(h.window->centralWidget()->objectName(), "splitView");
    EXPECT_TRUE(h.window->overlays().isEmpty());
    EXPECT_NE(h.window->centralWidget()->findChild<QWidget*>("leftSidebar"), nullptr);
    h.account->keys = true;
    h.window->didChangeState(MainViewModelState::showMasterPasswordScreen);
    ASSERT_EQ(h.window->overlays().size(), 1);
    EXPECT_TRUE(h.window->isPasswordScreenPresented());
}

TEST(MainWindow, OverlaysCoverTheContentAndFollowItsSize) {
    WindowHarness h;
    h.window->show();
    h.window->didChangeState(MainViewModelState::initial);
    ASSERT_EQ(h.window->overlays().size(), 1);
    QWidget* spinner = h.window->overlays().first();
    h.window->resize(1000, 700);
    EXPECT_EQ(spinner->geometry(), h.window->centralWidget()->rect());
}

TEST(MainWindow, NoSpinnerWithoutContent) {
    WindowHarness h;
    delete h.window->takeCentralWidget();
    h.window->didChangeState(MainViewModelState::initial);
    EXPECT_TRUE(h.window->overlays().isEmpty());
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
    if (c.folder) {
        ASSERT_TRUE(QDir().mkpath(full));
    } else {
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const PresentedLocker presented{QUrl::fromLocalFile(scratch.filePath("Volumes/Work")),
                                    QUrl::fromLocalFile("/home/a/Cofferix/Work Locker"), true};
    const TitleAndIcon title = TitleAndIcon::forURL(QUrl::fromLocalFile(full), presented);
    EXPECT_EQ(title.text, c.text);
    EXPECT_EQ(title.iconName, c.icon);
}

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
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Photos");
    EXPECT_EQ(items[1]->text(), "Work Locker");
    EXPECT_EQ(items[1]->property("iconName").toString(), "menu_local");
    EXPECT_EQ(items[2]->text(), "/");
    EXPECT_EQ(items[0]->property("iconName").toString(), "menu_and_path");
    h.window->titleMenu()->close();
}

}  // namespace
