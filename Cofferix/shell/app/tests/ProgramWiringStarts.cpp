#include "ProgramWiringStarts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"
#include "account/user/UserState.h"
#include "api/testing/EmulatorAccount.h"
#include "foundation/AppDependencies.h"
#include "identity/creation/CreateIdentityFlowViewController.h"
#include "identity/screens/RecoveryKeyViewController.h"
#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "lockers/screens/LockerListPane.h"
#include "shell/LockersPort.h"
#include "shell/MainViewModel.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/TerminationController.h"
#include "shell/testsupport/RecordingStatusItem.h"
#include "shell/tray/TrayBarApp.h"
#include "signin/SigningViewController.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/controls/FocusAwareLabel.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/ProgressView.h"
#include "uikit/strings/Localization.h"
#include "uikit/textfields/LockerSecureTextField.h"

namespace wiringtest {
namespace {

using namespace cofferix;
using State = MainViewModelState;

// A step of a person at the program on a loaded machine: the browser, a key derivation, a mount.
constexpr int kStepMs = 90000;
const QString kNotes = QStringLiteral("notes.txt");
const QByteArray kNotesText = "written before the first quit\n";

MainWindow* mainWindow() {
    return dependencyResolver().resolve<MainWindowAccessProviderProtocol>()->firstMainWindow();
}

template <class T>
T* onWindow() {
    MainWindow* window = mainWindow();
    T* found = window ? window->findChild<T*>() : nullptr;
    return found && found->isVisible() ? found : nullptr;
}

uikit::AlertViewController* shownAlert(const QString& title) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = dynamic_cast<uikit::AlertViewController*>(widget);
        if (alert && alert->isVisible() && alert->titleLabel()->text() == title) {
            return alert;
        }
    }
    return nullptr;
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
        m_delegate.open({QUrl(QString::fromUtf8(link.readAll()))});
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
        waitForState(State::userIsLoggedInAndHasKeys);
    }

    void unlock() {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return onWindow<MasterPasswordViewController>(); }, kStepMs));
        uikit::LockerSecureTextField* field =
            onWindow<MasterPasswordViewController>()->rightSidePassView()->passwordField();
        // A display without a window manager activates no window by itself.
        QApplication::setActiveWindow(mainWindow());
        field->setFocus();
        QTest::keyClicks(field, masterPassword());
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The mount point of the list's mounted locker; empty while none is mounted.
    static QString mountedLocker() {
        for (const LockerStatus& locker :
             dependencyResolver().resolve<LockersPort>()->userLockers()) {
            if (locker.mount == LockerStatus::Mount::mounted && !locker.mountPoint.isEmpty()) {
                return locker.mountPoint;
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
    // The mounted locker shows the notes the first start saved into it.
    static bool notesMounted() {
        QFile notes(mountedLocker() + '/' + kNotes);
        return notes.open(QIODevice::ReadOnly) && notes.readAll() == kNotesText;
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

    AppDelegate m_delegate;
};

class FirstStart : public ProgramStart {
public:
    void TestBody() override {
        start();
        ASSERT_NO_FATAL_FAILURE(signIn());
        waitForState(State::showCreateIdentity);
        ASSERT_NO_FATAL_FAILURE(createIdentity());

        // A folder of the person's, turned into a locker from the file manager.
        const QString folder = QDir::home().filePath(QStringLiteral("Projects"));
        ASSERT_TRUE(QDir().mkpath(folder));
        m_delegate.open({QUrl(QStringLiteral("cofferix://new?url[0]=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(folder)))});
        const QString question =
            uikit::localizedString(QStringLiteral("convert_folders_alert_title"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAlert(question); }, kStepMs))
            << alertTitles().toStdString();
        shownAlert(question)->primaryButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return !mountedLocker().isEmpty(); }, kStepMs))
            << alertTitles().toStdString() << "\n"
            << logTail();

        // Saved into the open locker, as from any program.
        QFile notes(mountedLocker() + '/' + kNotes);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        ASSERT_EQ(notes.write(kNotesText), kNotesText.size());
        notes.close();
        EXPECT_TRUE(notesMounted());

        // Ctrl+Q quits: every locker unmounted, the main loop told to end with 0.
        const QString mountPoint = mountedLocker();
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
        ASSERT_TRUE(QTest::qWaitFor(&notesMounted, kStepMs))
            << alertTitles().toStdString() << "\n" << logTail();
        // The unlock screen has moved away from the list with the locker.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* pane = onWindow<LockerListPane>();
                return !onWindow<MasterPasswordViewController>() && pane && pane->list().model() &&
                       pane->list().model()->rowCount() == 1;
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
        const QString mountPoint = mountedLocker();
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

template <class T>
void registerCase(const char* name) {
    ::testing::RegisterTest("WiringStart", name, nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new T; });
}

}  // namespace

bool registerStart(const std::string& name) {
    const std::map<std::string, std::function<void()>> starts = {
        {"firstStart", [] { registerCase<FirstStart>("firstStart"); }},
        {"unlockedStart", [] { registerCase<UnlockedStart>("unlockedStart"); }},
        {"signInStart", [] { registerCase<SignInStart>("signInStart"); }},
    };
    const auto found = starts.find(name);
    if (found == starts.end()) {
        return false;
    }
    found->second();
    return true;
}

}  // namespace wiringtest
