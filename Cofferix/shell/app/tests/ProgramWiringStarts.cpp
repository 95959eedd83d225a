#include "ProgramWiringStarts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <atomic>
#include <functional>
#include <map>

#include "SharedLocker.h"
#include "ShownAlert.h"
#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"
#include "account/user/UserState.h"
#include "api/ResponseDecoding.h"
#include "api/testing/EmulatorAccount.h"
#include "cloudsync/disk/CloudDirectoryProvider.h"
#include "cloudsync/quota/Quota.h"
#include "cloudsync/state/LockerSyncMetadataStorage.h"
#include "core/CXCoreClientProtocol.h"
#include "core/CXCoreSessionServices.h"
#include "core/CoreClientServices.h"
#include "core/ports/CloudLockersListReconcilerPort.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "foundation/AppDependencies.h"
#include "identity/creation/CreateIdentityFlowViewController.h"
#include "identity/crypto/CryptoToolbox.h"
#include "identity/keychain/KeychainService.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "lockers/changes/LockerDeletionViewModel.h"
#include "lockers/list/UserLockersHandler.h"
#include "lockers/screens/CreateLockerPanelViewController.h"
#include "lockers/screens/LockerDeletionViewController.h"
#include "lockers/screens/LockerListPane.h"
#include "lockers/sync/CloudFilesListHandler.h"
#include "mqtt/testing/TestBroker.h"
#include "notifications/list/NotificationCenterMessageService.h"
#include "notifications/list/NotificationCenterStatusService.h"
#include "notifications/list/NotificationFilterService.h"
#include "notifications/list/NotificationPendingNewUsersService.h"
#include "notifications/list/NotificationShareInvitesService.h"
#include "notifications/mqtt/MqttManager.h"
#include "reachability/ReachabilityMonitor.h"
#include "rx/Disposable.h"
#include "rx/Scheduler.h"
#include "shell/LockersPort.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/LockerChangesRegistration.h"
#include "shell/app/TerminationController.h"
#include "shell/testsupport/RecordingStatusItem.h"
#include "shell/tray/TrayBarApp.h"
#include "signin/LogoutService.h"
#include "signin/SigningViewController.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/user/CurrentUser.h"
#include "storage/user/RealmHelper.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/LockerSecureTextField.h"
#include "uikit/textfields/LockerTextField.h"

namespace wiringtest {
namespace {

using namespace cofferix;
using State = MainViewModelState;
using cofferix::testing::shownAlert;

// A step of a person at the program on a loaded machine: the browser, a key derivation, a mount.
constexpr int kStepMs = 90000;
const QString kNotes = QStringLiteral("notes.txt");
const QByteArray kNotesText = "written before the first quit\n";

// The folder the first start turns into a locker: its name has a space, as people's names do.
const QString kFolderName = QStringLiteral("Photos 2026");

MainWindow* mainWindow() {
    return dependencyResolver().resolve<MainWindowAccessProviderProtocol>()->firstMainWindow();
}

template <class T>
T* onWindow() {
    MainWindow* window = mainWindow();
    T* found = window ? window->findChild<T*>() : nullptr;
    return found && found->isVisible() ? found : nullptr;
}

QString alertTitles() {
    QStringList titles;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = dynamic_cast<uikit::AlertViewController*>(widget);
        if (alert && alert->isVisible()) {
            titles << alert->titleLabel()->text();
        }
    }
    return titles.join(QStringLiteral("; "));
}

// This run's application log as written so far.
QByteArray runLog() {
    vexo::drainLogs();
    const auto path = vexo::Logger::logFileURL();
    QFile file(path ? QString::fromStdString(path->string()) : QString());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's state, the listed lockers and the end of this run's application log, for a
// failure's message.
std::string logTail() {
    const auto state = dependencyResolver().resolve<UserState>();
    std::string lockers;
    for (const LockerStatus& locker : dependencyResolver().resolve<LockersPort>()->userLockers()) {
        lockers += " [" + locker.mountPoint.toStdString() + " " +
                   std::to_string(static_cast<int>(locker.mount)) + "]";
    }
    return "user ready: " + std::to_string(state->isUserReady()) + ", lockers:" + lockers +
           "\nlog: " + runLog().right(4000).toStdString();
}

std::shared_ptr<UserLockersHandler> lockerList() {
    return dependencyResolver().resolve<UserLockersHandler>();
}

// The folder names of the listed lockers, sorted.
QStringList listedNames() {
    QStringList names;
    for (const auto& locker : lockerList()->userLockers()) {
        names << locker->containerURL().fileName();
    }
    names.sort();
    return names;
}

// The first listed cloud locker; none while none is listed.
std::shared_ptr<Locker> cloudLocker() {
    for (const auto& locker : lockerList()->userLockers()) {
        if (locker->type() == LockerType::cloud) {
            return locker;
        }
    }
    return nullptr;
}

// Whether the lockers' handlers see the default route (a monitor that does not run says yes).
bool defaultRouteUp() {
    std::error_code error;
    const auto monitor = reachability::ReachabilityMonitor::shared(error);
    return !monitor || monitor->startNotifier() || monitor->isReachable();
}

// Whether the user's stored sync outcomes hold one for the locker.
bool storedOutcomeOf(const LockerSyncMetadataStorage& store, const QString& uuid) {
    return std::ranges::any_of(store.lockersMetadataDefaults(), [&](const auto& outcome) {
        return outcome.lockerId.toLower() == uuid.toLower();
    });
}

bool presentedMounted() {
    const auto& presented = lockerList()->currentlyPresentedLocker();
    return presented && presented->state() == LockerState::mounted;
}

// What the first start listed when it quit, kept in the person's home for the next starts.
QString listedAtFirstQuitFile() {
    return QDir::home().filePath(QStringLiteral("listed-at-first-quit.txt"));
}

QStringList listedAtFirstQuit() {
    QFile file(listedAtFirstQuitFile());
    return file.open(QIODevice::ReadOnly)
               ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
               : QStringList();
}

// The one start of this child, over the program's registration and its application delegate.
class ProgramStart : public ::testing::Test {
protected:
    void TearDown() override {
        // A quit as at power-off: every locker unmounted before the process ends.
        m_delegate.termination().powerOff();
        delete mainWindow();
    }

    void start() {
        m_delegate.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow() != nullptr; }, kStepMs));
    }
    MainViewModelState state() const {
        return m_delegate.mainViewModel() ? m_delegate.mainViewModel()->mainViewModelState()
                                          : State::initial;
    }
    void waitForState(State expected) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return state() == expected; }, kStepMs))
            << "state " << toString(state()).toStdString()
            << ", alerts: " << alertTitles().toStdString();
    }

    // The browser's part of a sign-in: the emulator's page completed with the person's account;
    // the page's cofferix:// link comes back as the program's second start would hand it over.
    void signIn() {
        PageCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        ASSERT_TRUE(QTest::qWaitFor([&] { return onWindow<SigningViewController>(); }, kStepMs));
        onWindow<SigningViewController>()->loginButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.page.isValid(); }, kStepMs))
            << alertTitles().toStdString();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

        QTemporaryDir tools;
        const QString callback = tools.filePath(QStringLiteral("callback"));
        QFile opener(tools.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$COFFERIX_WIRING_CALLBACK\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", tools.path() + ':' + environment.value("PATH"));
        environment.insert("COFFERIX_WIRING_CALLBACK", callback);
        environment.insert("COFFERIX_TEST_BROWSER_CA", apitest::emulator().ca);
        environment.insert("COFFERIX_TEST_BROWSER_EMAIL",
                           qEnvironmentVariable("COFFERIX_WIRING_EMAIL"));
        environment.insert("COFFERIX_TEST_BROWSER_PASSWORD",
                           qEnvironmentVariable("COFFERIX_WIRING_WEB_PASSWORD"));
        QProcess browser;
        browser.setProcessEnvironment(environment);
        browser.setProcessChannelMode(QProcess::ForwardedChannels);
        browser.start(QStringLiteral(TEST_BROWSER), {catcher.page.toString(QUrl::FullyEncoded)});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, kStepMs));
        ASSERT_EQ(browser.exitCode(), 0);
        QFile link(callback);
        ASSERT_TRUE(link.open(QIODevice::ReadOnly));
        const QUrl genuine(QString::fromUtf8(link.readAll()));
        ASSERT_TRUE(QUrlQuery(genuine).hasQueryItem(QStringLiteral("state")));

        // Callbacks any page or process could open first, even with the genuine token: each is
        // refused with one line and shows nothing, and the sign-in goes on.
        QUrl withoutState = genuine;
        QUrlQuery query(genuine);
        query.removeAllQueryItems(QStringLiteral("state"));
        withoutState.setQuery(query);
        QUrl otherState = withoutState;
        query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
        otherState.setQuery(query);
        const auto refused = [] {
            return runLog().count("Refused a sign-in callback that is not of the sign-in");
        };
        const int before = refused();
        m_delegate.open({withoutState});
        m_delegate.open({otherState});
        ASSERT_TRUE(QTest::qWaitFor([&] { return refused() == before + 2; }, kStepMs)) << logTail();
        QCoreApplication::processEvents();
        EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().toStdString();
        EXPECT_EQ(state(), State::userIsLoggedOut);

        m_delegate.open({genuine});
    }

    void createIdentity() {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return onWindow<CreateIdentityFlowViewController>(); }, kStepMs));
        auto* flow = onWindow<CreateIdentityFlowViewController>();
        // The password, then its confirmation.
        for (int step = 0; step < 2; ++step) {
            QLineEdit* field = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    field = flow->currentScreen()->findChild<QLineEdit*>(
                        QStringLiteral("securePasswordTextfield"));
                    return field && field->isVisible() && field->text().isEmpty();
                },
                kStepMs));
            field->setFocus();
            QTest::keyClicks(field, masterPassword());
            QTest::mouseClick(
                flow->currentScreen()->findChild<QPushButton*>(QStringLiteral("primaryButton")),
                Qt::LeftButton);
        }
        RecoveryKeyViewController* screen = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                screen = dynamic_cast<RecoveryKeyViewController*>(flow->currentScreen());
                return screen && !screen->recoveryKeyLabel()->text().isEmpty();
            },
            kStepMs))
            << alertTitles().toStdString();
        screen->progressView()->finishAnimation();
        const auto button = [&](const char* name) {
            return screen->findChild<QPushButton*>(QString::fromLatin1(name));
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return button("savedRecoveryInSafePlaceCheckbox")->width() > 0; }, kStepMs));
        QTest::mouseClick(button("savedRecoveryInSafePlaceCheckbox"), Qt::LeftButton);
        QTest::mouseClick(button("understandThatLoosingLocksMeOutCheckbox"), Qt::LeftButton);
        QTest::mouseClick(button("continueButton"), Qt::LeftButton);
        // The key came with the identity: the main window shows the lockers, with no unlock
        // screen over them.
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return onWindow<LockerListPane>() && !onWindow<CreateIdentityFlowViewController>() &&
                       !onWindow<MasterPasswordViewController>();
            },
            kStepMs))
            << "state " << toString(state()).toStdString() << "\n"
            << logTail();
    }

    void unlock() {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return onWindow<MasterPasswordViewController>(); }, kStepMs));
        // After a lock the screen takes a password once its unlock button is enabled again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* screen = onWindow<MasterPasswordViewController>();
                return screen && screen->rightSidePassView()->unlockButton()->isEnabled();
            },
            kStepMs));
        uikit::LockerSecureTextField* field =
            onWindow<MasterPasswordViewController>()->rightSidePassView()->passwordField();
        // A display without a window manager activates no window by itself.
        QApplication::setActiveWindow(mainWindow());
        field->setFocus();
        QTest::keyClicks(field, masterPassword());
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The mount points of the list's mounted lockers.
    static QStringList mountedLockers() {
        QStringList points;
        for (const LockerStatus& locker :
             dependencyResolver().resolve<LockersPort>()->userLockers()) {
            if (locker.mount == LockerStatus::Mount::mounted && !locker.mountPoint.isEmpty()) {
                points << locker.mountPoint;
            }
        }
        return points;
    }
    // The mounted locker of the folder the first start turned into one; empty while none is.
    static QString mountedFolderLocker() {
        for (const auto& locker : lockerList()->userLockers()) {
            if (locker->containerURL().fileName().startsWith(kFolderName) &&
                locker->state() == LockerState::mounted) {
                return locker->mountedPath();
            }
        }
        return {};
    }
    // Whether the mount table of this process holds a locker mounted at `path`.
    static bool mountedAt(const QString& path) {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        return table.open(QIODevice::ReadOnly) &&
               table.readAll().contains(' ' + path.toUtf8() + ' ');
    }
    // A mounted locker shows the notes the first start saved into it.
    static bool notesMounted() {
        return std::ranges::any_of(mountedLockers(), [](const QString& point) {
            QFile notes(point + '/' + kNotes);
            return notes.open(QIODevice::ReadOnly) && notes.readAll() == kNotesText;
        });
    }

    // After an unlock: every locker of the first start is listed, and none besides, with the
    // first of them mounted.
    void waitForTheFirstStartsLockers() {
        const QStringList expected = listedAtFirstQuit();
        ASSERT_EQ(expected.size(), 3) << expected.join(", ").toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames() == expected && presentedMounted(); },
                                    kStepMs))
            << "listed: " << listedNames().join(", ").toStdString() << "\n"
            << alertTitles().toStdString() << "\n"
            << logTail();
    }
    // No first locker made again: one Intro locker and one cloud locker folder on disk.
    static void expectNoSecondFirstLockers() {
        const QDir lockers(QDir::home().filePath(QStringLiteral("Cofferix")));
        EXPECT_EQ(lockers.entryList({QStringLiteral("Intro*")}, QDir::Dirs).size(), 1);
        const QStringList users = QDir(lockers.filePath(QStringLiteral(".cloud")))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(users.size(), 1);
        EXPECT_EQ(QDir(lockers.filePath(QStringLiteral(".cloud/") + users.front()))
                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                      .size(),
                  1);
    }

    // The main window as it shows now, into the pictures folder of a run that asks for them.
    static void savePicture(const QString& name) {
        const QString folder = qEnvironmentVariable("COFFERIX_WIRING_SHOTS");
        if (folder.isEmpty()) {
            return;
        }
        // What the last change scheduled is drawn first.
        QTest::qWait(300);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(mainWindow()->grab().save(folder + '/' + name));
    }

    static QString masterPassword() { return qEnvironmentVariable("COFFERIX_WIRING_MASTER"); }

    // A start unlocked with the first start's lockers listed: the user's results store and the
    // cloud locker.
    void unlockToTheCloudLocker(std::shared_ptr<LockerSyncMetadataStorage>& store,
                                std::shared_ptr<Locker>& locker) {
        start();
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStartsLockers());
        store = PersistentStorage::shared()->syncMetadataStorage();
        ASSERT_TRUE(store);
        locker = cloudLocker();
        ASSERT_TRUE(locker);
    }

    AppDelegate m_delegate;
};

class FirstStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_NO_FATAL_FAILURE(signIn());
        waitForState(State::showCreateIdentity);
        ASSERT_NO_FATAL_FAILURE(createIdentity());
        // The new user's first lockers, the Intro locker presented.
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return listedNames() == QStringList{QStringLiteral("Intro.locker"),
                                                    QStringLiteral("Personal.locker")} &&
                       presentedMounted() &&
                       lockerList()->currentlyPresentedLocker()->containerURL().fileName() ==
                           QStringLiteral("Intro.locker");
            },
            kStepMs))
            << "listed: " << listedNames().join(", ").toStdString() << "\n"
            << logTail();

        // A folder of the person's, turned into a locker from the file manager.
        const QString folder = QDir::home().filePath(kFolderName);
        ASSERT_TRUE(QDir().mkpath(folder));
        m_delegate.open({QUrl(QStringLiteral("cofferix://new?url[0]=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(folder)))});
        const QString question =
            uikit::localizedString(QStringLiteral("convert_folders_alert_title"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert(question); }, kStepMs))
            << alertTitles().toStdString();
        shownAlert(question)->primaryButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return !mountedFolderLocker().isEmpty(); }, kStepMs))
            << alertTitles().toStdString() << "\n"
            << logTail();

        // Saved into the open locker, as from any program.
        QFile notes(mountedFolderLocker() + '/' + kNotes);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        ASSERT_EQ(notes.write(kNotesText), kNotesText.size());
        notes.close();
        EXPECT_TRUE(notesMounted());

        QFile listed(listedAtFirstQuitFile());
        ASSERT_TRUE(listed.open(QIODevice::WriteOnly));
        listed.write(listedNames().join('\n').toUtf8());
        listed.close();

        // Ctrl+Q quits: every locker unmounted, the main loop told to end with 0.
        const QString mountPoint = mountedFolderLocker();
        ASSERT_TRUE(mountedAt(mountPoint));
        QApplication::setActiveWindow(mainWindow());
        QTest::keyClick(mainWindow(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(m_delegate.termination().hasTerminated());
        EXPECT_FALSE(mountedAt(mountPoint));
    }
};

class UnlockedStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return onWindow<MasterPasswordViewController>(); }, kStepMs));
        savePicture(QStringLiteral("restart-master-password.png"));
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStartsLockers());
        expectNoSecondFirstLockers();
        // The locker with the notes, chosen in the list.
        for (const auto& locker : std::vector(lockerList()->userLockers())) {
            if (locker->containerURL().fileName().startsWith(kFolderName)) {
                lockerList()->mountLockerAndMarkItAsPresented(locker->containerURL(), std::nullopt,
                                                              locker->type(), 3);
            }
        }
        ASSERT_TRUE(QTest::qWaitFor(&notesMounted, kStepMs))
            << alertTitles().toStdString() << "\n" << logTail();
        // The unlock screen has moved away from the list with the lockers.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* pane = onWindow<LockerListPane>();
                return !onWindow<MasterPasswordViewController>() && pane && pane->list().model() &&
                       pane->list().model()->rowCount() == listedAtFirstQuit().size();
            },
            kStepMs));
        savePicture(QStringLiteral("restart-unlocked.png"));

        // A user made with an identity never had legacy keys: the unlock's cloud-keys retrieval
        // ends at the missing legacy keychain, and the sealed form it finds missing on the way
        // is no error line.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return runLog().contains("Clould keys: couldn't find active user keychain"); },
            kStepMs))
            << logTail();
        const QByteArray log = runLog();
        EXPECT_TRUE(log.contains("Storage request: /v1/storage/kv/cloud_keys_v3 not stored"));
        EXPECT_FALSE(log.contains("Clould keys: fetch cloud_keys_v3 failure")) << logTail();
        for (const QByteArray& line : log.split('\n')) {
            EXPECT_FALSE(line.contains("[Error]") &&
                         line.contains("Failed to get the cloud keys at unlock"))
                << line.toStdString();
        }

        // Closing the window locks the locker and leaves the program running in the tray; the
        // tray brings a window back.
        const QString mountPoint = mountedFolderLocker();
        ASSERT_TRUE(mountedAt(mountPoint));
        mainWindow()->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mountedAt(mountPoint); }, kStepMs)) << logTail();
        EXPECT_FALSE(m_delegate.termination().hasTerminated());
        ASSERT_TRUE(QTest::qWaitFor([] { return mainWindow() == nullptr; }, kStepMs));
        m_delegate.tray()->helper().showMainApp(false);
        ASSERT_TRUE(QTest::qWaitFor([] { return mainWindow() != nullptr; }, kStepMs));

        // The sign-out from the tray: the icon says so, the window offers the sign-in.
        cofferix::testing::RecordingStatusItem item;
        TrayBarAppHelper& tray = m_delegate.tray()->helper();
        tray.setStatusItem(&item);
        m_delegate.mainViewModel()->trayDidRequestLogOut(ActionSelectedFrom::systemTray);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return item.image ==
                       TrayStateHandler::presentation(TraySyncState::loggedOut(), false).imageName;
            },
            kStepMs));
        waitForState(State::userIsLoggedOut);
        tray.setStatusItem(nullptr);

        // Locker names are the user's data: only debug lines of this and the first start name
        // them.
        for (const QByteArray& line : runLog().split('\n')) {
            if (line.contains(kFolderName.toUtf8()) || line.contains("Personal")) {
                EXPECT_TRUE(line.contains("[Debug]")) << line.toStdString();
            }
        }
    }
};

// A lock and an unlock within one start list the same lockers and make none.
class LockAndUnlockStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStartsLockers());
        // The unlock screen has moved away before the person locks.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !onWindow<MasterPasswordViewController>(); }, kStepMs));
        m_delegate.mainViewModel()->lockApplication();
        waitForState(State::showMasterPasswordScreen);
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStartsLockers());
        expectNoSecondFirstLockers();
    }
};

class UnlockedUntilKilledStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStartsLockers());
        const auto key = dependencyResolver().resolve<KeychainServiceProtocol>()->secretKey();
        ASSERT_TRUE(key);
        const QByteArray hex = QByteArray(reinterpret_cast<const char*>(key->bytes().data()),
                                          static_cast<int>(key->size()))
                                   .toHex();
        const QByteArray seen = secretServiceSeenByAnotherProcess();
        // The search sees what the program stores there: the session token.
        EXPECT_TRUE(seen.contains("account = token")) << seen.toStdString();
        EXPECT_FALSE(showsTheKey(seen, hex)) << seen.toStdString();
        // Renamed into place: the parent reads it whole.
        QFile file(QDir::home().filePath(QStringLiteral("unlocked-key.part")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(hex);
        file.close();
        ASSERT_TRUE(file.rename(QDir::home().filePath(QStringLiteral("unlocked-key"))));
        // Killed by the parent meanwhile.
        QTest::qWait(kStepMs);
        ADD_FAILURE() << "not killed";
    }
};

// A run of the cloud locker ends with an error: the locker records it in the user's results
// store, which writes it encrypted into the settings before the quit.
class FailedSyncStart : public ProgramStart {
public:
    void TestBody() override {
        std::shared_ptr<LockerSyncMetadataStorage> store;
        std::shared_ptr<Locker> locker;
        ASSERT_NO_FATAL_FAILURE(unlockToTheCloudLocker(store, locker));
        EXPECT_FALSE(storedOutcomeOf(*store, locker->uuid()));
        const CXCoreSyncFileResult failing{
            QStringLiteral("f1"), QStringLiteral("a.txt"),
            CXCoreError::executionError({CXCoreErrorType::cxSyncUnsupportedFileType, {}}),
            CXCoreSyncFileOperation::upload};
        locker->notifyFileListChanged(CXCoreSyncResult(false, {}, {failing}), {}, {});
        EXPECT_EQ(locker->syncStateHandler().state(), SyncState::failed({failing}));
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return PersistentStorage::shared()->hasStoredValue(StoredKey::syncMetadata); },
            kStepMs));
    }
};

// After the restart the stored failure is the cloud locker's state and the tray's problem; the
// deletion panel's removal forgets it.
class SyncStateStart : public ProgramStart {
public:
    void TestBody() override {
        std::shared_ptr<LockerSyncMetadataStorage> store;
        std::shared_ptr<Locker> locker;
        ASSERT_NO_FATAL_FAILURE(unlockToTheCloudLocker(store, locker));
        ASSERT_TRUE(storedOutcomeOf(*store, locker->uuid()));
        if (!defaultRouteUp()) {
            GTEST_SKIP() << "no default route: every locker shows offline";
        }
        // Only the stored flag is known after a restart: failed, without files.
        EXPECT_EQ(locker->syncStateHandler().state(), SyncState::failed());
        for (const auto& other : lockerList()->userLockers()) {
            if (other != locker) {
                EXPECT_NE(other->syncStateHandler().state(), SyncState::failed());
            }
        }

        cofferix::testing::RecordingStatusItem item;
        TrayBarAppHelper& tray = m_delegate.tray()->helper();
        tray.setStatusItem(&item);
        const QString problem =
            TrayStateHandler::presentation(TraySyncState::failed(true), false).imageName;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                tray.refresh();
                return item.image == problem;
            },
            kStepMs))
            << item.image.toStdString();
        tray.setStatusItem(nullptr);

        lockerDeletionOpener(dependencyResolver())(locker);
        LockerDeletionViewController* panel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                panel = mainWindow()->findChild<LockerDeletionViewController*>();
                return panel && panel->isVisible();
            },
            kStepMs));
        const QString folder = locker->containerURL().toLocalFile();
        ASSERT_TRUE(QDir(folder).exists());
        panel->lockerNameTextField->setText(panel->viewModel->lockerName());
        panel->deleteButtonAction();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !storedOutcomeOf(*store, locker->uuid()); }, kStepMs))
            << logTail();
        // The registration's removal took the folder with its cipher files and file database.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return runLog().contains("Deleted locker, type - cloud locally"); }, kStepMs))
            << logTail();
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_FALSE(std::ranges::any_of(lockerList()->userLockers(),
                                         [&](const auto& listed) { return listed == locker; }));
    }
};

// A cloud locker made in the create-locker panel lies in the signed-in user's cloud folder,
// "<user id>/<uuid>/<name>.locker", where the listing of that folder finds it with its uuid.
class CloudLockerStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStartsLockers());
        auto* newLocker = mainWindow()->findChild<QPushButton*>(QStringLiteral("newLockerButton"));
        ASSERT_TRUE(newLocker);
        QTest::mouseClick(newLocker, Qt::LeftButton);
        CreateLockerPanelViewController* panel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                panel = mainWindow()->findChild<CreateLockerPanelViewController*>();
                return panel && panel->isVisible();
            },
            kStepMs));
        QTest::mouseClick(panel->findChild<uikit::LockerButton*>(QStringLiteral("cloudButton")),
                          Qt::LeftButton);
        panel->findChild<uikit::LockerTextField*>(QStringLiteral("fileNameTextField"))
            ->setText(kCloudLockerName);
        QTest::mouseClick(
            panel->findChild<uikit::LockerButton*>(QStringLiteral("confirmationButton")),
            Qt::LeftButton);
        std::shared_ptr<Locker> made;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& locker : lockerList()->userLockers()) {
                    if (locker->containerURL().fileName() == kCloudLockerName + ".locker") {
                        made = locker;
                    }
                }
                return made != nullptr;
            },
            kStepMs))
            << alertTitles().toStdString() << "\n"
            << logTail();
        EXPECT_EQ(made->type(), LockerType::cloud);

        const auto user = currentUser(*PersistentStorage::shared());
        ASSERT_TRUE(user.has_value());
        const QString userId = QString::number(user->id);
        const QString expected =
            QDir::home().filePath(QStringLiteral("Cofferix/.cloud/") + userId + '/' + made->uuid() +
                                  '/' + kCloudLockerName + ".locker");
        EXPECT_EQ(QDir::cleanPath(made->containerURL().toLocalFile()), QDir::cleanPath(expected));
        // Listed once its creation has begun; the configuration comes with its end.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFileInfo(expected + "/encrypted/_locker.config").isFile(); }, kStepMs))
            << logTail();
        // The creation ends with the locker mounted; the power-off of the tear-down unmounts it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return made->state() == LockerState::mounted; }, kStepMs))
            << logTail();

        // The program's own provider lists it.
        const auto provider = dependencyResolver().resolve<CloudDirectoryProvider>();
        ASSERT_TRUE(provider);
        const std::vector<LockerInfo> listed =
            CurrentLockersListInCloudDirProvider(*provider).lockers(userId);
        EXPECT_TRUE(std::ranges::any_of(listed, [&](const LockerInfo& info) {
            return info.uuid == made->uuid() &&
                   QDir::cleanPath(info.containerURL.toLocalFile()) == QDir::cleanPath(expected);
        })) << listed.size();
    }

private:
    const QString kCloudLockerName = QStringLiteral("Wiring Cloud");
};

// The panel's creation of a cloud locker runs one reconcile pass of the program's reconciler:
// one items request with the deleted items, and the new locker stays listed with its folder.
class ReconcilePassStart : public CloudLockerStart {
public:
    void TestBody() override {
        const std::int64_t since = lastRequestId();
        CloudLockerStart::TestBody();
        if (HasFatalFailure()) {
            return;
        }
        // Both runs of the instructions handler of the pass have ended.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return runLog().count("Reconcile: Handle instructions complete") >= 2; }, kStepMs))
            << logTail();
        const auto user = currentUser(*PersistentStorage::shared());
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(itemsRequestsWithDeleted(since, std::to_string(user->id)), 1) << logTail();
        EXPECT_FALSE(runLog().contains("No cloud lockers list reconciler is registered"));
        EXPECT_EQ(runLog().count("Reconcile: Start reconcile process"), 2);
        EXPECT_TRUE(std::ranges::any_of(lockerList()->userLockers(), [](const auto& locker) {
            return locker->type() == LockerType::cloud &&
                   QFileInfo::exists(locker->containerURL().toLocalFile());
        }));

        // A cloud locker made for the account without a folder here, as another computer
        // makes it: the next pass gives it its folder and lists it.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto box = CXIdentityCrypto::generateX25519KeyPair();
        auto signing = CXIdentityCrypto::generateEd25519KeyPair();
        ASSERT_TRUE(box.ok() && signing.ok());
        ASSERT_TRUE(
            untilEnd(dependencyResolver().resolve<CXCoreCreateLockerService>()->createLocker(
                {id, QStringLiteral("Made Elsewhere"), true, CXIdentityCrypto::randomBytes(32),
                 std::move(box).value().secretKey, std::move(signing).value().secretKey})));
        const QString folder =
            QDir::home().filePath(QStringLiteral("Cofferix/.cloud/") + QString::number(user->id) +
                                  '/' + id + QStringLiteral("/Made Elsewhere.locker"));
        ASSERT_FALSE(QFileInfo::exists(folder));
        ASSERT_NO_FATAL_FAILURE(reconcile());
        EXPECT_TRUE(QFileInfo(folder + "/encrypted/_locker.config").isFile()) << logTail();
        EXPECT_TRUE(listed(id));

        // Renamed there: the next pass moves its folder to the new name.
        ASSERT_TRUE(untilEnd(dependencyResolver().resolve<CXCoreClientProtocol>()->lockerRename(
            id, QStringLiteral("Renamed Elsewhere"))));
        ASSERT_NO_FATAL_FAILURE(reconcile());
        const QString renamed =
            QFileInfo(folder).path() + QStringLiteral("/Renamed Elsewhere.locker");
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(renamed); }, kStepMs))
            << logTail();
        EXPECT_FALSE(QFileInfo::exists(folder));

        // Deleted there ("item_deleted_at" in the listing): the next pass removes it.
        ASSERT_TRUE(
            untilEnd(dependencyResolver().resolve<CXCoreClientProtocol>()->lockerDelete(id)));
        ASSERT_NO_FATAL_FAILURE(reconcile());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(renamed); }, kStepMs))
            << logTail();
        EXPECT_FALSE(listed(id));
    }

private:
    template <class T>
    static bool untilEnd(const rx::Observable<T>& stream) {
        bool value = false;
        bool ended = false;
        const rx::Disposable subscription =
            stream.subscribe([&](const T&) { value = true; },
                             [&](const rx::Error&) { ended = true; }, [&] { ended = true; });
        const bool done = QTest::qWaitFor([&] { return value || ended; }, kStepMs);
        return done && value;
    }
    static void reconcile() {
        const auto reconciler = dependencyResolver().resolve<CloudLockersListReconcilerPort>();
        ASSERT_TRUE(reconciler);
        ASSERT_TRUE(untilEnd(reconciler->reconcileObservable())) << logTail();
    }
    static bool listed(const QString& id) {
        return std::ranges::any_of(lockerList()->userLockers(), [&](const auto& locker) {
            return locker->uuid().toLower() == id.toLower();
        });
    }
    static std::int64_t lastRequestId() {
        std::int64_t last = 0;
        for (const auto& logged :
             apitest::emulatorCall("GET", QStringLiteral("/_emulator/requests"))
                 .body.value("requests", nlohmann::json::array())) {
            last = std::max<std::int64_t>(last, logged.value("id", std::int64_t(0)));
        }
        return last;
    }
    // This user's answered items requests that asked for the deleted items too.
    static int itemsRequestsWithDeleted(std::int64_t since, const std::string& userId) {
        const auto answer = apitest::emulatorCall(
            "GET", QStringLiteral("/_emulator/requests?path_prefix=/v2/users/identities/items"
                                  "&since=%1")
                       .arg(since));
        int count = 0;
        for (const auto& logged : answer.body.value("requests", nlohmann::json::array())) {
            const std::string query = logged.value("query", "");
            count += logged.value("user_id", nlohmann::json()) == nlohmann::json(userId) &&
                             logged.value("method", "") == "GET" &&
                             query.find("with_deleted=true") != std::string::npos
                         ? 1
                         : 0;
        }
        return count;
    }
};

// A cloud locker's runs through the runner the program's factory makes: a file written into
// the mounted volume reaches the emulator, the locker's file records, its results and the
// quota; marked offloaded, its record and the locker's state follow at the next run.
class CloudSyncStart : public ProgramStart {
public:
    void TestBody() override {
        std::shared_ptr<LockerSyncMetadataStorage> store;
        std::shared_ptr<Locker> locker;
        ASSERT_NO_FATAL_FAILURE(unlockToTheCloudLocker(store, locker));
        const auto user = currentUser(*PersistentStorage::shared());
        ASSERT_TRUE(user.has_value());
        const QString userId = QString::number(user->id);
        // The first start's sign-in stored the service's default quota.
        EXPECT_EQ(storedQuota(userId), (Quota{std::int64_t(100) << 30, 0}));
        constexpr std::int64_t kLimit = 5'000'000'000;
        ASSERT_EQ(apitest::emulatorCall(
                      "POST", "/_emulator/cloudstorage/quotas",
                      nlohmann::json{{"user_id", userId.toStdString()}, {"limit", kLimit}})
                      .status,
                  201);

        lockerList()->mountLockerAndMarkItAsPresented(locker->containerURL(), std::nullopt,
                                                      locker->type(), 3);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return locker->state() == LockerState::mounted && locker->objectStoreHelper(); },
            kStepMs))
            << logTail();
        QFile file(locker->mountedPath() + QStringLiteral("/a.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("synced through the runner\n"), 26);
        file.close();
        const QString lockerId = locker->uuid().toLower();
        const nlohmann::json before = objectsOf(lockerId);

        ASSERT_NO_FATAL_FAILURE(syncOnce(*locker));
        const nlohmann::json after = objectsOf(lockerId);
        ASSERT_GT(after.size(), before.size()) << after.dump();
        for (const auto& object : after) {
            const auto inspected = apitest::emulatorCall(
                "GET", QStringLiteral("/_emulator/cloudstorage/objects/") +
                           QString::fromStdString(object["uploaded_object_id"].get<std::string>()));
            EXPECT_EQ(inspected.body["locker_id"], lockerId.toStdString());
            EXPECT_GT(inspected.body["size"].get<std::int64_t>(), 0);
        }
        const std::optional<FileItem> record = recordOf(*locker, QStringLiteral("a.txt"));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->state, QStringLiteral("onloaded"));
        EXPECT_EQ(record->size, 26);
        EXPECT_TRUE(std::ranges::any_of(store->lockersMetadataDefaults(), [&](const auto& outcome) {
            return outcome.lockerId.toLower() == lockerId && outcome.success;
        }));
        // Without a default route every locker shows offline.
        const bool online = defaultRouteUp();
        EXPECT_TRUE(
            !online ||
            QTest::qWaitFor(
                [&] { return locker->syncStateHandler().state() == SyncState::Case::synced; },
                kStepMs));
        // The run's quota refresh: the seeded total and the bytes the service counts.
        const std::int64_t used = apitest::emulatorCall("GET", QStringLiteral("/v1/quotas/self"),
                                                        std::nullopt, sessionToken())
                                      .body["used"]
                                      .get<std::int64_t>();
        EXPECT_GT(used, 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return storedQuota(userId) == Quota{kLimit, used};
            },
            kStepMs))
            << (storedQuota(userId) ? storedQuota(userId)->used : -1);

        const auto lists = PersistentStorage::shared()->cloudFilesListHandler();
        ASSERT_TRUE(lists);
        lists->offload({CloudFileModel{record->id, record->name, std::nullopt, 0, lockerId}});
        ASSERT_NO_FATAL_FAILURE(syncOnce(*locker));
        const std::optional<FileItem> offloaded = recordOf(*locker, QStringLiteral("a.txt"));
        ASSERT_TRUE(offloaded.has_value());
        EXPECT_EQ(offloaded->state, QStringLiteral("offloaded"));
        EXPECT_TRUE(
            !online ||
            QTest::qWaitFor(
                [&] { return locker->syncStateHandler().state() == SyncState::Case::offloaded; },
                kStepMs));
    }

private:
    static void syncOnce(Locker& locker) {
        std::optional<bool> success;
        locker.sync({}, [&success](bool succeeded) { success = succeeded; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return success.has_value(); }, kStepMs)) << logTail();
        EXPECT_TRUE(*success) << logTail();
    }
    static std::optional<QString> sessionToken() {
        return KeychainStringStore::shared().loadString(KeychainValueKey::token);
    }
    // The objects the service keeps of the locker.
    static nlohmann::json objectsOf(const QString& lockerId) {
        const auto answer = apitest::emulatorCall(
            "GET", QStringLiteral("/v1/uploaded-objects?limit=1000&locker_id=") + lockerId,
            std::nullopt, sessionToken());
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body.value("items", nlohmann::json::array());
    }
    static std::optional<FileItem> recordOf(const Locker& locker, const QString& name) {
        for (const FileItem& item : locker.objectStoreHelper()->allItems()) {
            if (item.name == name) {
                return item;
            }
        }
        return std::nullopt;
    }
    static std::optional<Quota> storedQuota(const QString& userId) {
        const PerUserMap stored = PersistentStorage::shared()->get(defaultsKeys::cloudStorage);
        return stored.contains(userId) ? decode<Quota>(stored.value(userId), false) : std::nullopt;
    }
};

class SignInStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        waitForState(State::userIsLoggedOut);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onWindow<SigningViewController>(); }, kStepMs));
        EXPECT_EQ(onWindow<MasterPasswordViewController>(), nullptr);
    }
};

// The program pins the broker of the run's emulator.
bool pinTheEmulatorsBroker() {
    const auto state = mqtt::testing::emulatorStateFolder();
    if (!state) {
        return false;
    }
    qputenv("COFFERIX_BROKER_PINNED_CERT",
            QFile::encodeName(QString::fromStdString((*state / "broker.der").string())));
    return true;
}

// The notification connection of a signed-in start: connected and subscribed by the launch, an
// event of the emulator acknowledged, cut by the sign-out with no retry bringing it back, and
// made again by the next sign-in.
class NotificationStart : public ProgramStart {
public:
    void TestBody() override {
        ASSERT_TRUE(pinTheEmulatorsBroker());
        const auto subscribed = [] { return runLog().count("MQTT: connect ack success"); };
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed() == 1; }, kStepMs)) << logTail();
        const auto user = currentUser(*PersistentStorage::shared());
        ASSERT_TRUE(user.has_value());
        const std::string messageId =
            QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        ASSERT_EQ(apitest::emulatorCall("POST", "/_emulator/notifications/publish",
                                        nlohmann::json{{"user_id", user->id},
                                                       {"type", "sync_cloud_files"},
                                                       {"attributes", {{"locker_id", "wiring-L"}}},
                                                       {"message_id", messageId}})
                      .status,
                  200);
        const QString acks = QStringLiteral("/_emulator/notifications/acks?message_id=") +
                             QString::fromStdString(messageId);
        const std::string processed =
            R"({"message_id": ")" + messageId + R"(", "track_type": "processed"})";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return apitest::emulatorCall("GET", acks)
                           .body.dump()
                           .find(nlohmann::json(processed).dump()) != std::string::npos;
            },
            kStepMs))
            << apitest::emulatorCall("GET", acks).body.dump();

        const auto manager = dependencyResolver().resolve<MqttManagerProtocol>();
        dependencyResolver().resolve<LogoutService>()->logout(ActionSelectedFrom::mainApp);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return manager->mqtt().connectionState() == mqtt::ConnectionState::disconnected;
            },
            kStepMs));
        EXPECT_FALSE(manager->isConfigured());
        waitForState(State::userIsLoggedOut);
        EXPECT_EQ(subscribed(), 1);

        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed() == 2; }, kStepMs)) << logTail();
    }
};

// Another account with an identity, which shares real lockers with the person.
struct Sharer {
    Sharer() {
        const CryptoToolbox toolbox;
        email =
            apitest::emulatorCall("GET", "/_emulator/accounts/" + QString::number(account.userId))
                .body["user"]["email"]
                .get<std::string>();
        made = apitest::emulatorCall(
                   "POST", "/_emulator/identities",
                   nlohmann::json{{"user_id", account.userId},
                                  {"identity",
                                   {{"keys",
                                     {{{"identity_key_id", keyId},
                                       {"public_key", toolbox.encodeBase64(keys.publicKey)},
                                       {"dek_info", "XChaCha20-Poly1305-IETF"},
                                       {"version", "1.2.0"}}}}}}})
                   .status == 201;
    }
    // The shared locker value's id.
    std::optional<std::string> shareWith(const User& user, const std::string& name) const {
        const CryptoToolbox toolbox;
        return listtest::shareLocker(
            {email, keyId, keys, account.token},
            {user.email, user.identity->keys->identityKeyId,
             *toolbox.decodeBase64(user.identity->keys->publicKey, CXBase64Variant::standard)},
            name);
    }

    const apitest::Account account = apitest::createAccount();
    const CXKeyPair keys = CryptoToolbox().generateSigningKeyPair();
    const std::string keyId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::string email;
    bool made = false;
};

// The unlocked user sees another user's real share as an invitation; the read status and a
// discard filter are kept in the settings, and the sign-out forgets all three of their keys.
class NotificationSourcesStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return dependencyResolver()
                    .resolve<KeychainServiceProtocol>()
                    ->secretKey()
                    .has_value();
            },
            kStepMs));
        const auto filters = dependencyResolver().resolve<NotificationFilterServiceProtocol>();
        const auto status = dependencyResolver().resolve<NotificationCenterStatusServiceProtocol>();
        const auto invites =
            dependencyResolver().resolve<NotificationShareInvitesServiceProtocol>();
        ASSERT_TRUE(filters && status && invites);
        EXPECT_TRUE(dependencyResolver().resolve<NotificationPendingNewUsersServiceProtocol>());

        const auto user = currentUser(*PersistentStorage::shared());
        ASSERT_TRUE(user && user->identity && user->identity->keys);
        const Sharer sharer;
        ASSERT_TRUE(sharer.made);
        const std::string& sharerEmail = sharer.email;
        const auto valueId = sharer.shareWith(*user, "Shared with the wiring");
        ASSERT_TRUE(valueId);

        std::optional<std::vector<NotificationCenterMessage>> listed;
        const rx::Disposable listing =
            invites->shareInvites()
                .observeOn(rx::MainScheduler())
                .subscribe([&](const std::vector<NotificationCenterMessage>& messages) {
                    listed = messages;
                });
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed.has_value(); }, kStepMs)) << logTail();
        ASSERT_EQ(listed->size(), 1u) << logTail();
        EXPECT_EQ(listed->front().lockerName, "Shared with the wiring");
        EXPECT_EQ(listed->front().sharerEmail, sharerEmail);
        EXPECT_EQ(listed->front().itemUUID, *valueId);

        std::optional<NotificationCenterListStatus> computed;
        status->listStatus(*listed).subscribe(
            [&](NotificationCenterListStatus value) { computed = value; });
        EXPECT_EQ(computed, NotificationCenterListStatus::unreadedMessages);
        filters->addFilter(*valueId, {NotificationCenterMessageType::newInvite});
        // The centre scene's click on the notifications item.
        const auto settings = PersistentStorage::shared();
        settings->set(defaultsKeys::seenNotificationCenterLastSeenDate,
                      QDateTime::currentDateTimeUtc());
        EXPECT_TRUE(settings->get(defaultsKeys::seenNotificationCenterMessages));
        EXPECT_TRUE(settings->get(defaultsKeys::notificationCenterMessagesFilters));

        dependencyResolver().resolve<LogoutService>()->logout(ActionSelectedFrom::mainApp);
        waitForState(State::userIsLoggedOut);
        EXPECT_FALSE(settings->get(defaultsKeys::seenNotificationCenterMessages));
        EXPECT_FALSE(settings->get(defaultsKeys::notificationCenterMessagesFilters));
        EXPECT_FALSE(settings->get(defaultsKeys::seenNotificationCenterLastSeenDate));
    }
};

// The hub of the program's registration over the emulator and its broker: another user's real
// share shows within seconds as one invitation, its event acknowledged as processed once; a
// removal of the share adds one removed-share message.
class NotificationHubStart : public ProgramStart {
public:
    void TestBody() override {
        ASSERT_TRUE(pinTheEmulatorsBroker());
        start();
        ASSERT_NO_FATAL_FAILURE(unlock());
        ASSERT_TRUE(QTest::qWaitFor([] { return runLog().count("MQTT: connect ack success") == 1; },
                                    kStepMs))
            << logTail();
        const auto hub = dependencyResolver().resolve<NotificationCenterMessageServiceProtocol>();
        ASSERT_TRUE(hub);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return hub->currentMessagesSubject().value().has_value(); }, kStepMs))
            << logTail();
        const auto held = [&](NotificationCenterMessageType kind) {
            std::vector<NotificationCenterMessage> found;
            if (const auto list = hub->currentMessagesSubject().value()) {
                for (const auto& message : list->allMessages()) {
                    if (message.shareStatus == kind) {
                        found.push_back(message);
                    }
                }
            }
            return found;
        };

        const auto user = currentUser(*PersistentStorage::shared());
        ASSERT_TRUE(user && user->identity && user->identity->keys);
        const Sharer sharer;
        ASSERT_TRUE(sharer.made);
        ASSERT_TRUE(sharer.shareWith(*user, "Shared through the hub"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return held(NotificationCenterMessageType::newInvite).size() == 1; }, 5000))
            << logTail();
        const auto invitation = held(NotificationCenterMessageType::newInvite).front();
        EXPECT_EQ(invitation.lockerName, "Shared through the hub");
        EXPECT_EQ(invitation.sharerEmail, sharer.email);

        // The event as the manager logged it, among those of every user on the topic: the item
        // it names and its message id.
        const auto uid = dependencyResolver().resolve<MqttManagerProtocol>()->appUserUid();
        ASSERT_TRUE(uid);
        const QRegularExpression created(
            R"re("item_share_create".*lockerID: "([^"]+)".*messageID: "([^"]+)", targetUid: ")re" +
            QRegularExpression::escape(QString::fromStdString(*uid)) + '"');
        const auto match = created.match(QString::fromUtf8(runLog()));
        ASSERT_TRUE(match.hasMatch()) << logTail();
        const QString itemId = match.captured(1);
        const auto processedAcks = [](const QString& messageId) {
            int count = 0;
            const apitest::Answer answer = apitest::emulatorCall(
                "GET", QStringLiteral("/_emulator/notifications/acks?message_id=") + messageId);
            for (const auto& ack : answer.body["acks"]) {
                const auto payload = nlohmann::json::parse(ack["payload"].get<std::string>());
                count += payload.value("track_type", "") == "processed" ? 1 : 0;
            }
            return count;
        };
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return processedAcks(match.captured(2)) == 1; }, kStepMs));

        // A removal of the share by its owner, then one whose "user_email" is the user's own.
        const auto publish = [&](const char* type, const std::string& lockerId,
                                 const std::string& email) {
            const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            EXPECT_EQ(apitest::emulatorCall("POST", "/_emulator/notifications/publish",
                                            nlohmann::json{{"user_id", user->id},
                                                           {"type", type},
                                                           {"message_id", messageId.toStdString()},
                                                           {"attributes",
                                                            {{"locker_id", lockerId},
                                                             {"item_ids", {lockerId}},
                                                             {"user_email", email}}}})
                          .status,
                      200);
            EXPECT_TRUE(QTest::qWaitFor([&] { return processedAcks(messageId) == 1; }, kStepMs));
        };
        publish("item_share_remove", itemId.toStdString(), sharer.email);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return held(NotificationCenterMessageType::sharedLockerRemoved).size() == 1; },
            kStepMs))
            << logTail();
        const auto removal = held(NotificationCenterMessageType::sharedLockerRemoved).front();
        EXPECT_EQ(removal.itemUUID, itemId.toStdString());
        EXPECT_EQ(removal.sharerEmail, sharer.email);
        hub->removedShareService()->acknowledgeRemovedShare(removal);
        ASSERT_TRUE(held(NotificationCenterMessageType::sharedLockerRemoved).empty());
        // The user's own removal, then a share event whose rebuild shows what came before it.
        std::atomic<int> published = 0;
        const rx::Disposable counting = hub->currentMessagesSubject().asObservable().subscribe(
            [&](const std::optional<Notifications>&) { ++published; });
        publish("item_share_remove", itemId.toStdString(), user->email);
        const int before = published;
        publish("item_share_create", "another-item", sharer.email);
        ASSERT_TRUE(QTest::qWaitFor([&] { return published > before; }, kStepMs));
        EXPECT_TRUE(held(NotificationCenterMessageType::sharedLockerRemoved).empty());
        counting.dispose();
    }
};

template <class T>
void registerCase(const char* name) {
    ::testing::RegisterTest("WiringStart", name, nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new T; });
}

}  // namespace

QByteArray secretServiceSeenByAnotherProcess() {
    QProcess search;
    search.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--unlock"),
                  QStringLiteral("service"), QStringLiteral("Cofferix")});
    EXPECT_TRUE(search.waitForFinished(kStepMs));
    return search.readAllStandardOutput() + search.readAllStandardError();
}

bool showsTheKey(const QByteArray& seen, const QByteArray& keyHex) {
    const QByteArray key = QByteArray::fromHex(keyHex);
    return key.isEmpty() || seen.contains("secret_key") || seen.contains(key.left(16)) ||
           seen.contains(keyHex.left(32)) || seen.contains(keyHex.left(32).toUpper()) ||
           seen.contains(key.toBase64().left(20));
}

bool registerStart(const std::string& name) {
    const std::map<std::string, std::function<void()>> starts = {
        {"firstStart", [] { registerCase<FirstStart>("firstStart"); }},
        {"unlockedStart", [] { registerCase<UnlockedStart>("unlockedStart"); }},
        {"lockAndUnlockStart", [] { registerCase<LockAndUnlockStart>("lockAndUnlockStart"); }},
        {"signInStart", [] { registerCase<SignInStart>("signInStart"); }},
        {"unlockedUntilKilledStart",
         [] { registerCase<UnlockedUntilKilledStart>("unlockedUntilKilledStart"); }},
        {"failedSyncStart", [] { registerCase<FailedSyncStart>("failedSyncStart"); }},
        {"syncStateStart", [] { registerCase<SyncStateStart>("syncStateStart"); }},
        {"cloudSyncStart", [] { registerCase<CloudSyncStart>("cloudSyncStart"); }},
        {"notificationStart", [] { registerCase<NotificationStart>("notificationStart"); }},
        {"cloudLockerStart", [] { registerCase<CloudLockerStart>("cloudLockerStart"); }},
        {"reconcilePassStart", [] { registerCase<ReconcilePassStart>("reconcilePassStart"); }},
        {"notificationSourcesStart",
         [] { registerCase<NotificationSourcesStart>("notificationSourcesStart"); }},
        {"notificationHubStart",
         [] { registerCase<NotificationHubStart>("notificationHubStart"); }},
    };
    const auto found = starts.find(name);
    if (found == starts.end()) {
        return false;
    }
    found->second();
    return true;
}

}  // namespace wiringtest
