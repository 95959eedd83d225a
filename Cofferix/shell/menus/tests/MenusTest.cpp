/*
 * Exercises the menus through the real Menu, HelpMenu and EditMenu, over fakes that record what
 * they are asked for. MenuHarness builds the menu and registers it as the main one, and its plain
 * bool members stand for application state that a test flips midway. FrontWindow adds an active
 * main window with a command-counting split pane; it is created after the harness, so that its bar
 * comes from the harness's menu. The ActivityLog tests swap the session bus for a private desktop,
 * to see what reaches the file manager or xdg-open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <deque>

#include "ShellFakes.h"
#include "VexoLogger/Logger.h"
#include "desktop/testing/FileManagerDesktop.h"
#include "dispatch/testing/MainLoop.h"
#include "foundation/AppDependencies.h"
#include "onboarding/OnboardingTooltipDismisser.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProvider.h"
#include "shell/ModalViewsCoordinatorProtocol.h"
#include "shell/ScreenFactory.h"
#include "shell/integrations/LogoutServicePort.h"
#include "shell/menus/Menu.h"
#include "shell/updates/VexoUpdaterType.h"
#include "storage/settings/PersistentStorage.h"
#include "tools/testing/PictureChecks.h"
#include "uikit/strings/Localization.h"
#include "uikit/windows/WindowWithoutToolbar.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;
using dispatch::testing::runMainUntil;

// The menu needs nothing but checkForUpdates(). The two accessors have no object to return, so a
// call to either aborts the test program.
class CountingUpdater final : public VexoUpdaterType {
public:
    StandardUpdaterController& controller() override { std::abort(); }
    UpdateEngine& updater() override { std::abort(); }
    void checkForUpdates(QObject*) override { ++checks; }
    void start() override {}
    bool isUpdateInProgress() const override { return false; }
    int checks = 0;
};

// Counts its starts and popover closes in the harness's lists, which outlive it.
class RecordingTour final : public OnboardingIntroFlow {
public:
    // A start with the intro adds 100 and one without adds 1, so one number tells both apart: an
    // expected 1 means exactly one start, without the intro.
    RecordingTour(int& starts, int& popoverCloses)
        : OnboardingIntroFlow(nullptr, {}), m_starts(starts), m_closes(popoverCloses) {}
    // The quick tour starts without the intro.
    void start(bool showIntro) override { m_starts += showIntro ? 100 : 1; }
    void closePopover() override { ++m_closes; }

private:
    int& m_starts;
    int& m_closes;
};

// Captures what the desktop is asked to open, for one scheme, while it lives.
class OpenedURLs final : public QObject {
    Q_OBJECT
public:
    explicit OpenedURLs(const QString& scheme) : m_scheme(scheme) {
        // Qt calls the handler by its slot name, so the method must stay a slot called "open" that
        // takes a QUrl. A scheme has one handler at a time; a second object for the same scheme
        // would take over from the first.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~OpenedURLs() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }

private:
    QString m_scheme;
};

// Records the origins it is asked to sign out from.
class OriginLogout final : public LogoutServicePort {
public:
    void logout(ActionSelectedFrom origin) override { origins.push_back(origin); }
    std::vector<ActionSelectedFrom> origins;
};

// A split pane that carries out the Edit commands and counts them.
class HotkeysPane final : public QWidget, public LockerHotkeysHandler {
public:
    HotkeysPane() { setObjectName(QStringLiteral("splitView")); }
    // Accepting every command means that a disabled Edit item in these tests comes from the menu's
    // own rules, read-only or migration, and not from the pane.
    bool validate(EditCommand) const override { return true; }
    void selectAll() override { ++selectAlls; }
    void copy() override { ++copies; }
    void paste() override { ++pastes; }
    void deleteItems() override { ++deletions; }
    int selectAlls = 0, copies = 0, pastes = 0, deletions = 0;
};

class HotkeysScreens final : public ScreenFactory {
public:
    // FrontWindow::pane() casts the window's split view to HotkeysPane without a check, which
    // holds because this is the factory its window uses.
    QWidget* makeSplitView() override { return new HotkeysPane; }
};

// The menu's callbacks capture `this` and read the members at call time, so a test changes an
// answer by assigning a bool. For the same reason a harness must not be copied or moved;
// ActivityLog passes it around by pointer.
struct MenuHarness {
    // Declared first and so destroyed last: the settings file lives in this folder.
    QTemporaryDir folder;
    std::shared_ptr<PersistentStorage> settings = std::make_shared<PersistentStorage>(
        SettingsFile(folder.path(), vexo::appLogger()), vexo::appLogger());
    std::shared_ptr<CountingUpdater> updater = std::make_shared<CountingUpdater>();
    std::shared_ptr<RecordingDialogPresenter> dialogs =
        std::make_shared<RecordingDialogPresenter>();
    std::shared_ptr<MainWindowAccessProvider> windows =
        std::make_shared<MainWindowAccessProvider>();
    std::vector<TrackableEvent> events;
    std::vector<TerminationOrigin> terminations;
    // The defaults allow everything, so a test only sets the one condition it is about.
    bool secretKey = true, lockers = true, migrating = false, readOnly = false, signedIn = true;
    std::shared_ptr<OriginLogout> logout = std::make_shared<OriginLogout>();
    std::optional<std::filesystem::path> logFile;
    // One entry per tour made: the pane it was made over, its starts and popover closes.
    std::vector<QWidget*> tourPanes;
    // Each RecordingTour holds references to its two counters. A deque keeps them valid when more
    // elements are appended; a vector could move its elements when the second tour is made.
    std::deque<int> tourStarts, tourCloses;
    std::shared_ptr<desktop::FileManager> revealer;
    // Declared last so that it is destroyed first, while the counters and fakes its callbacks and
    // tours refer to still exist.
    std::unique_ptr<Menu> menu;

    explicit MenuHarness(QDBusConnection bus = QDBusConnection::sessionBus(),
                         QString supportBase = QStringLiteral("https://support.example.org"),
                         bool withTours = true)
        : revealer(std::make_shared<desktop::FileManager>(bus)) {
        // Left empty when withTours is false, which is how the Help menu is told that there is no
        // tour.
        std::function<std::unique_ptr<OnboardingIntroFlow>(QWidget*)> tours;
        if (withTours) {
            tours = [this](QWidget* pane) {
                tourPanes.push_back(pane);
                // Each tour gets fresh counters, so index 0 belongs to the first tour made and
                // index 1 to the second.
                return std::make_unique<RecordingTour>(tourStarts.emplace_back(0),
                                                       tourCloses.emplace_back(0));
            };
        }
        menu = std::make_unique<Menu>(Menu::Collaborators{
            updater,
            dialogs,
            [] {
                // 2031-06-15 12:00:00 UTC.
                return std::chrono::system_clock::time_point(std::chrono::seconds(1939291200));
            },
            {},
            [this](const TrackableEvent& event) { events.push_back(event); },
            [this](TerminationOrigin origin) { terminations.push_back(origin); },
            HelpMenu::Collaborators{[this] { return secretKey; },
                                    [this] { return lockers; },
                                    [this] { return migrating; },
                                    tours,
                                    {},
                                    windows,
                                    settings,
                                    revealer,
                                    [this] { return logFile; },
                                    QStringLiteral("help@example.org"),
                                    supportBase,
                                    QStringLiteral("https://www.example.org")},
            EditMenu::Collaborators{windows, [this](MainWindow&) { return readOnly; },
                                    [this] { return migrating; }},
            logout,
            [this] { return signedIn; }});
        Menu::setMainMenu(menu.get());
    }
    // Unregisters the menu before the members, the menu among them, are destroyed.
    ~MenuHarness() { Menu::setMainMenu(nullptr); }
};

// A main window over fakes, showing the split pane, in front.
struct FrontWindow {
    std::shared_ptr<FakeAccountState> account = std::make_shared<FakeAccountState>();
    std::shared_ptr<FakeInactivityService> inactivity = std::make_shared<FakeInactivityService>();
    std::shared_ptr<FakeLockers> lockers = std::make_shared<FakeLockers>();
    MainViewModel viewModel{{account, inactivity, lockers}};
    HotkeysScreens screens;
    // A QPointer turns null if the window is destroyed during the test, and the delete in the
    // destructor then does nothing.
    QPointer<MainWindow> window;

    FrontWindow() {
        window = new MainWindow(
            viewModel, AppDependencies::shared().resolve<ModalViewsCoordinatorProtocol>(), screens);
        // A user without keys: the split pane without the unlock screen. (An unlock would close
        // the other main windows.)
        window->didChangeState(MainViewModelState::showMasterPasswordScreen);
        window->show();
        window->activateWindow();
        // An ASSERT would not compile here, as it returns from the function and a constructor
        // cannot return a value. A window that fails to become active is reported, but the test
        // goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Deletes the window before the members go, because it was built over the view model and the
    // screens.
    ~FrontWindow() { delete window; }
    HotkeysPane* pane() const { return static_cast<HotkeysPane*>(window->splitView()); }
};

// Lists the object names in menu order with "-" for a separator, so that one comparison covers the
// entries, their order and their grouping.
QStringList entryNames(const QMenu& menu) {
    QStringList names;
    for (const QAction* action : menu.actions()) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

TEST(HelpMenu, EveryOpeningRebuildsTheTenEntries) {
    MenuHarness h;
    HelpMenu& help = *h.menu->helpMenu();
    const QStringList expected = {"email_support_menu_item",
                                  "quick_tour_menu_item",
                                  "faq_menu_item",
                                  "-",
                                  "feedback_menu_item",
                                  "-",
                                  "terms_of_service",
                                  "privacy_policy_item",
                                  "-",
                                  "activity_log"};
    // The second round shows that the old entries are cleared: if buildItems() merely appended,
    // there would be twenty names.
    for (int opening = 0; opening < 2; ++opening) {
        // Emitting the signal runs the rebuild without putting a popup on the screen.
        emit help.aboutToShow();
        EXPECT_EQ(entryNames(help), expected);
    }
    // No feedback window yet.
    EXPECT_FALSE(help.actions().at(4)->isEnabled());
}

// The first four flags are the conditions of the quick tour, and `enabled` is the expected state
// of its entry.
struct TourCase {
    const char* name;
    bool secretKey, lockers, migrating, tours, enabled;
};

class QuickTourItem : public ::testing::TestWithParam<TourCase> {};

TEST_P(QuickTourItem, NeedsAKeyALockerNoMigrationAndATour) {
    // Whether tours exist is fixed when the harness is built, unlike the other three conditions,
    // which are set afterwards and read at the opening below.
    MenuHarness h(QDBusConnection::sessionBus(), QStringLiteral("https://support.example.org"),
                  GetParam().tours);
    h.secretKey = GetParam().secretKey;
    h.lockers = GetParam().lockers;
    h.migrating = GetParam().migrating;
    emit h.menu->helpMenu()->aboutToShow();
    // Entry 1 is the quick tour, after the support mail at 0.
    EXPECT_EQ(h.menu->helpMenu()->actions().at(1)->isEnabled(), GetParam().enabled);
}

// The first row meets all four conditions and each other row breaks exactly one, so a condition
// that is dropped from isQuickTourAvailable() fails its own row. The row's name becomes part of
// the test's name.
INSTANTIATE_TEST_SUITE_P(HelpMenu, QuickTourItem,
                         ::testing::Values(TourCase{"All", true, true, false, true, true},
                                           TourCase{"NoKey", false, true, false, true, false},
                                           TourCase{"NoLockers", true, false, false, true, false},
                                           TourCase{"Migrating", true, true, true, true, false},
                                           TourCase{"NoTourYet", true, true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer about lockers may change while the application runs. Nothing notifies the menu; the
// entry catches up because each opening asks again.
TEST(HelpMenu, TheFirstLockerEnablesTheTourAtTheNextOpening) {
    MenuHarness h;
    h.lockers = false;
    emit h.menu->helpMenu()->aboutToShow();
    EXPECT_FALSE(h.menu->helpMenu()->actions().at(1)->isEnabled());
    h.lockers = true;
    emit h.menu->helpMenu()->aboutToShow();
    EXPECT_TRUE(h.menu->helpMenu()->actions().at(1)->isEnabled());
}

TEST(HelpMenu, ASecondTourClosesTheFirstToursPopover) {
    MenuHarness h;
    FrontWindow front;
    // Set to true first, so that the later check proves the action cleared it.
    h.settings->set(defaultsKeys::addFirstFileToolTipShown, true);
    h.menu->helpMenu()->quickTourItemAction();
    // Exactly one tour, made over the front window's split pane.
    ASSERT_EQ(h.tourPanes, std::vector<QWidget*>{front.window->splitView()});
    EXPECT_EQ(h.tourStarts[0], 1);
    EXPECT_FALSE(h.settings->get(defaultsKeys::addFirstFileToolTipShown));
    h.menu->helpMenu()->quickTourItemAction();
    ASSERT_EQ(h.tourPanes.size(), 2u);
    // The second run closed the first tour's popover once before replacing it, while the new
    // tour's count is still 0.
    EXPECT_EQ(h.tourCloses[0], 1);
    EXPECT_EQ(h.tourStarts[1], 1);
    EXPECT_EQ(h.tourCloses[1], 0);
    // The one dismiss action closes the current tour's popover.
    OnboardingTooltipDismisser::dismiss();
    // The first tour stays at 1 because it has been replaced; the dismissal raises just the second
    // tour's count, from 0 to 1.
    EXPECT_EQ(h.tourCloses[0], 1);
    EXPECT_EQ(h.tourCloses[1], 1);
}

// With no FrontWindow there is no main window for the provider to return, so the action stops
// right after clearing the flag.
TEST(HelpMenu, WithoutTheSplitPaneInFrontTheTourOnlyClearsTheTooltip) {
    MenuHarness h;
    h.settings->set(defaultsKeys::addFirstFileToolTipShown, true);
    h.menu->helpMenu()->quickTourItemAction();
    EXPECT_TRUE(h.tourPanes.empty());
    EXPECT_FALSE(h.settings->get(defaultsKeys::addFirstFileToolTipShown));
}

TEST(HelpMenu, MailAndWebPagesGoToTheConfiguredAddresses) {
    MenuHarness h;
    // One recorder for each scheme, which also keeps the test from launching a real mail program
    // or browser.
    OpenedURLs mail(QStringLiteral("mailto"));
    OpenedURLs web(QStringLiteral("https"));
    h.menu->helpMenu()->emailSupportItemAction();
    h.menu->helpMenu()->helpCenterItemAction();
    h.menu->helpMenu()->termsOfServiceItemAction();
    h.menu->helpMenu()->privacyPolicyItemAction();
    EXPECT_EQ(mail.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:help@example.org"))});
    // The list is compared in order, so it also ties each address to the call that opened it: help
    // center, terms, privacy.
    EXPECT_EQ(web.urls, (QList<QUrl>{QUrl("https://support.example.org"),
                                     QUrl("https://www.example.org/terms-of-service/"),
                                     QUrl("https://www.example.org/privacy-policy/")}));
}

TEST(HelpMenu, AnAddressThatDoesNotParseOpensNothing) {
    // The space in the host makes strict parsing fail. The recorder listens for https, the scheme
    // of this text, so it would notice if the address were opened after all.
    MenuHarness h(QDBusConnection::sessionBus(), QStringLiteral("https://exa mple.org/%zz"));
    OpenedURLs web(QStringLiteral("https"));
    h.menu->helpMenu()->helpCenterItemAction();
    EXPECT_TRUE(web.urls.isEmpty());
}

TEST(Menu, AboutCarriesTheClocksYear) {
    MenuHarness h;
    // The harness clock stands at noon UTC in mid-June, so the local year is 2031 in any time
    // zone.
    EXPECT_TRUE(h.menu->copyright().contains(QStringLiteral("2031")));
    h.menu->aboutPanelAction();
    ASSERT_EQ(h.dialogs->alerts.size(), 1u);
    EXPECT_EQ(h.dialogs->alerts[0].content.subtitle, h.menu->copyright());
}

TEST(Menu, QuitTracksQuitAppOnceAndRequestsTermination) {
    MenuHarness h;
    h.menu->quitAction();
    // One event, not two: the action must not be counted twice for a single quit.
    ASSERT_EQ(h.events.size(), 1u);
    const TrackableEvent& event = h.events[0];
    EXPECT_EQ(event.category, EventCategory::fileManagement);
    EXPECT_EQ(event.action, EventAction::quitApp);
    EXPECT_TRUE(event.label.isEmpty());
    EXPECT_EQ(event.value, 0);
    EXPECT_FALSE(event.cm1);
    // "app" is the raw value of ActionSelectedFrom::mainApp, the origin that quitAction() passes
    // along.
    EXPECT_EQ(event.cd2, QStringLiteral("app"));
    EXPECT_FALSE(event.cd3);
    EXPECT_EQ(h.terminations, std::vector<TerminationOrigin>{TerminationOrigin::mainMenu});
}

// The item follows the sign-in each time the menu opens; a trigger while nobody is signed in
// (a stale menu) asks for nothing.
TEST(Menu, LogOutSignsOutFromTheAppOnlyWhileSignedIn) {
    MenuHarness h;
    QAction* item = h.menu->logOutMenuItem();
    // An action added through QMenu::addAction() has the menu as its parent, which is how the test
    // gets at the otherwise private application menu.
    auto* application = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->objectName(), QStringLiteral("applicationMenu"));
    EXPECT_EQ(item->text(), uikit::localizedString("log_out_item"));
    // Already enabled although the menu was never opened, because the constructor computes the
    // state once.
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(h.logout->origins, std::vector<ActionSelectedFrom>{ActionSelectedFrom::mainApp});

    h.signedIn = false;
    // The item is still enabled here, since nothing has recomputed it; trigger() on a disabled
    // action would do nothing and prove nothing. So logOutAction() does run, and its own check
    // stops the sign-out: the list stays at one origin.
    item->trigger();
    EXPECT_EQ(h.logout->origins.size(), 1u);
    emit application->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
    h.signedIn = true;
    emit application->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
}

TEST(Menu, CheckForUpdatesRunsTheUpdaterAndPreferencesWaitForTheirWindow) {
    MenuHarness h;
    // Called directly and not through the item, so sender() is null; the counting updater ignores
    // its argument.
    h.menu->checkForUpdates();
    EXPECT_EQ(h.updater->checks, 1);
    // The harness passes an empty showPreferences, which keeps the item disabled, though its
    // shortcut is set all the same.
    EXPECT_FALSE(h.menu->preferencesMenuItem()->isEnabled());
    EXPECT_EQ(h.menu->preferencesMenuItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
}

TEST(Menu, EveryMainWindowHasABarOverTheSameMenus) {
    MenuHarness h;
    FrontWindow first;
    FrontWindow second;
    QMenuBar* bars[] = {first.window->menuBar(), second.window->menuBar()};
    for (QMenuBar* bar : bars) {
        QStringList titles;
        for (QAction* entry : bar->actions()) {
            titles << entry->text();
        }
        EXPECT_EQ(titles,
                  (QStringList{"Cofferix", "File", "Edit", "View", "Go", "Window", "Help"}));
        // Both bars hold the very same QAction for Edit, not a copy for each window.
        EXPECT_TRUE(bar->actions().contains(h.menu->editItem()));
    }
    // One switch reaches both windows.
    h.menu->editItem()->setEnabled(false);
    EXPECT_FALSE(bars[0]->actions().at(2)->isEnabled());
    EXPECT_FALSE(bars[1]->actions().at(2)->isEnabled());
    EXPECT_FALSE(h.menu->viewMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(h.menu->goMenu()->menuAction()->isEnabled());
}

// The application's palette for the life of the object.
struct DarkPalette {
    // The member is initialised before the constructor body runs, so it holds the palette from
    // before the change.
    QPalette previous = QApplication::palette();
    DarkPalette() { QApplication::setPalette(uikit::WindowWithoutToolbar::darkPalette()); }
    ~DarkPalette() { QApplication::setPalette(previous); }
};

TEST(Menu, TheBarIsDrawnAboveTheContentWithItsTitles) {
    // Has to come before the harness: the menus copy the application's palette when they are
    // built.
    DarkPalette dark;
    MenuHarness h;
    FrontWindow front;
    QMenuBar* bar = front.window->menuBar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front.window));
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_GT(bar->height(), 10);
    // The bar ends above the content or at most on its first row, so it does not cover the central
    // widget.
    EXPECT_LE(bar->geometry().bottom(), front.window->centralWidget()->geometry().top());
    // Each title is drawn: its box holds more than the bar's own colour; a disabled one dimmer.
    const QImage shot = front.window->grab().toImage();
    const auto brightest = [&](QAction* entry) {
        // actionGeometry() is relative to the bar while the picture shows the whole window, so the
        // box is shifted by the bar's position.
        return cofferixtest::brightestGrey(shot, bar->actionGeometry(entry).translated(bar->pos()));
    };
    // View is disabled and Edit enabled, so View's brightest pixel must be more than 50 grey
    // levels darker: with Edit at 230, View has to stay below 180.
    EXPECT_LT(brightest(h.menu->viewMenu()->menuAction()), brightest(h.menu->editItem()) - 50);
    for (QAction* entry : bar->actions()) {
        const QRect box = bar->actionGeometry(entry).translated(bar->pos());
        ASSERT_FALSE(box.isEmpty()) << entry->text().toStdString();
        // The corner pixel of the title's box is taken as the background. One pixel of another
        // colour is enough to count as drawn, and it ends both loops.
        const QColor background = shot.pixelColor(box.topLeft());
        bool drawn = false;
        for (int y = box.top(); y <= box.bottom() && !drawn; ++y) {
            for (int x = box.left(); x <= box.right() && !drawn; ++x) {
                drawn = shot.pixelColor(x, y) != background;
            }
        }
        EXPECT_TRUE(drawn) << entry->text().toStdString();
    }
}

TEST(HelpMenu, ADisabledEntryIsDrawnDimmedOnce) {
    DarkPalette dark;
    MenuHarness h;
    HelpMenu& help = *h.menu->helpMenu();
    help.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    // Grabbed while the popup is still shown; both measurements below use this one picture.
    const QImage shot = help.grab().toImage();
    help.hide();
    // The feedback entry is off until its window exists.
    const auto brightest = [&](int entry) {
        return cofferixtest::brightestGrey(shot, help.actionGeometry(help.actions().at(entry)));
    };
    // Entry 4 is the disabled feedback item and entry 0 the enabled support mail. An etched copy
    // of the text, which menuPalette() makes transparent, would add lighter pixels to the disabled
    // entry and push its brightest value up.
    EXPECT_LT(brightest(4), brightest(0) - 50);
    EXPECT_LT(brightest(4), 160);
}

TEST(Menu, AnOrganisationScreenSwitchesEditOffUntilTheLogout) {
    MenuHarness h;
    FrontWindow front;
    front.window->didChangeState(MainViewModelState::showB2bAlertScreen);
    EXPECT_FALSE(h.menu->editItem()->isEnabled());
    // Off in both states: the harness has no showPreferences, so setMainContentItemsEnabled(true)
    // cannot turn it on.
    EXPECT_FALSE(h.menu->preferencesMenuItem()->isEnabled());
    front.window->didLogOut();
    EXPECT_TRUE(h.menu->editItem()->isEnabled());
    // Still no preferences window to open.
    EXPECT_FALSE(h.menu->preferencesMenuItem()->isEnabled());
}

TEST(EditMenu, ReadOnlyLockerBlocksPasteFromTheMenuAndTheShortcut) {
    MenuHarness h;
    FrontWindow front;
    EditMenu& edit = *h.menu->editMenu();
    h.readOnly = true;
    // Changing the flag notifies nobody, so the test calls update() itself, as the code that
    // changes the read-only state has to.
    edit.update();
    EXPECT_FALSE(edit.pasteHasAction());
    EXPECT_FALSE(edit.pasteMenuItem()->isEnabled());
    // The shortcut and the item are both tried, because a shortcut acts without the menu being
    // opened.
    QTest::keyClick(front.window, Qt::Key_V, Qt::ControlModifier);
    edit.pasteMenuItem()->trigger();
    EXPECT_EQ(front.pane()->pastes, 0);
    // Other commands still act.
    QTest::keyClick(front.window, Qt::Key_C, Qt::ControlModifier);
    // Besides showing that Copy still works, this proves that key presses do reach the window, so
    // the zero pastes above are not due to lost keys.
    EXPECT_EQ(front.pane()->copies, 1);

    h.readOnly = false;
    edit.update();
    EXPECT_TRUE(edit.pasteHasAction());
    QTest::keyClick(front.window, Qt::Key_V, Qt::ControlModifier);
    // The same key now pastes once, which shows the block is lifted by update() alone.
    EXPECT_EQ(front.pane()->pastes, 1);
}

TEST(EditMenu, EveryItemIsDisabledDuringAMigration) {
    MenuHarness h;
    FrontWindow front;
    EditMenu& edit = *h.menu->editMenu();
    h.migrating = true;
    edit.update();
    for (QAction* item : edit.actions()) {
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    }
    QTest::keyClick(front.window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(front.window, Qt::Key_C, Qt::ControlModifier);
    // The sum is zero only if neither command ran.
    EXPECT_EQ(front.pane()->selectAlls + front.pane()->copies, 0);
    h.migrating = false;
    edit.update();
    // With the migration over, the pane validating everything and the locker writable, every item
    // comes back, Paste included.
    for (QAction* item : edit.actions()) {
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    }
}

TEST(EditMenu, WithAnotherWindowInFrontPasteKeepsItsAction) {
    MenuHarness h;
    FrontWindow front;
    h.readOnly = true;
    // A plain widget, not a MainWindow, so while it is in front there is no key main window.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The change of the active window recomputes the items by itself.
    EXPECT_TRUE(h.menu->editMenu()->pasteHasAction());
    // Connected only once the other window is in front, so the list records the return alone and
    // must hold a single entry.
    std::vector<MainWindow*> becameKey;
    QObject::connect(h.menu.get(), &Menu::mainWindowBecameKey,
                     [&](MainWindow* window) { becameKey.push_back(window); });
    front.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(front.window));
    EXPECT_FALSE(h.menu->editMenu()->pasteHasAction());
    // The browser's View and Go menus hear of it.
    EXPECT_EQ(becameKey, std::vector<MainWindow*>{front.window.data()});
}

// A desktop of the test's own: a private session bus for the file manager's stand-in and a
// recording xdg-open.
class ActivityLog : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp() makes the test body be skipped, so no test runs without its
        // private bus.
        ASSERT_TRUE(m_desktop.isReady());
        ASSERT_TRUE(m_log.isValid());
        // The spaces in the name make the encoding visible: in the URI the file is
        // "Cofferix%202031-06-15%2012-00-00-000.log".
        m_logPath = m_log.filePath(QStringLiteral("Cofferix 2031-06-15 12-00-00-000.log"));
    }
    std::unique_ptr<MenuHarness> harness() {
        // The harness gets the private bus, so a reveal does not reach the file manager of the
        // machine the test runs on.
        auto h = std::make_unique<MenuHarness>(m_desktop.bus());
        h->logFile = m_logPath.toStdString();
        return h;
    }
    static QString uri(const QString& path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    desktoptest::FileManagerDesktop m_desktop;
    QTemporaryDir m_log;
    QString m_logPath;
};

TEST_F(ActivityLog, ShowItemsReachesTheFileManagerWithTheLogFilesURI) {
    // Started before the reveal, since the name must have an owner by the time the log is shown.
    ASSERT_TRUE(m_desktop.startFileManager());
    auto h = harness();
    h->menu->helpMenu()->exportCofferixLogAction();
    EXPECT_EQ(m_desktop.nextFileManagerCall(), "ShowItems " + uri(m_logPath).toUtf8());
    // The folder must not be opened as well when the file manager has taken the call.
    EXPECT_TRUE(m_desktop.xdgOpenRuns().isEmpty());
}

TEST_F(ActivityLog, WithoutAFileManagerTheFolderOpens) {
    auto h = harness();
    h->menu->helpMenu()->exportCofferixLogAction();
    // The program runs as a process of its own, so its record has to be waited for.
    ASSERT_TRUE(m_desktop.waitForXdgOpenRuns(1));
    // What is opened is the folder that holds the log, not the log file itself.
    EXPECT_EQ(m_desktop.xdgOpenRuns(), QStringList{uri(m_log.path())});
}

TEST_F(ActivityLog, WithoutALogFileNothingHappens) {
    ASSERT_TRUE(m_desktop.startFileManager());
    auto h = harness();
    // The harness's callback returns this optional, so from here on the menu is told there is no
    // log file.
    h->logFile.reset();
    h->menu->helpMenu()->exportCofferixLogAction();
    // A reveal made after it is the first the stand-in sees.
    h->revealer->showItem(m_logPath);
    // That nothing was sent cannot be waited for, so the direct reveal serves as a marker. Had the
    // menu entry sent a call too, that one would be read here and the marker would be left unread
    // for the next check.
    EXPECT_TRUE(m_desktop.nextFileManagerCall().startsWith("ShowItems "));
    EXPECT_FALSE(m_desktop.hasUnreadFileManagerCall());
    EXPECT_TRUE(m_desktop.xdgOpenRuns().isEmpty());
}

}  // namespace

#include "MenusTest.moc"
