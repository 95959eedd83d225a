/*
 * Checks the start at login from both ends. The first cases use a temporary folder to see that the
 * stored choice and the autostart entry follow each other, and which program the entry names. The
 * later ones use the real session bus: the application tells a running launcher to end, and a
 * listener or the launcher's own delegate receives that signal. The bus cases need a session bus,
 * and no other process may own the launcher's name.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "CofferixFinderExtension/FinderSync.h"
#include "VexoLauncher/AppDelegate.h"
#include "VexoLogger/Logger.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/LoginItem.h"
#include "shell/app/SingleInstance.h"
#include "shell/opening/OpenRequestRouting.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
namespace {

// Each case gets a new fixture and so a new folder, which keeps stored choices and entries from
// leaking between cases. The autostart folder is not made here: writing the entry has to create
// it.
class LoginItemTest : public ::testing::Test {
protected:
    // Each call opens a new storage over the same settings folder. The cases keep the pointer they
    // pass to item(), so they can read back what the login item stored.
    std::shared_ptr<PersistentStorage> settings() {
        return std::make_shared<PersistentStorage>(
            SettingsFile(m_folder.filePath("settings"), vexo::appLogger()), vexo::appLogger());
    }
    // The program's path holds a space and a dollar sign on purpose, so the Exec line is right
    // only if it is both quoted and escaped.
    LoginItem item(std::shared_ptr<PersistentStorage> store) {
        return LoginItem(std::move(store), m_folder.filePath("autostart"),
                         QStringLiteral("/opt/Cofferix $HOME/bin/Cofferix"), vexo::appLogger());
    }

    QTemporaryDir m_folder;
};

TEST_F(LoginItemTest, NothingStoredWritesTheAutostartEntry) {
    const auto store = settings();
    LoginItem login = item(store);
    login.apply();
    QFile entry(login.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The program's path is one quoted argument, its dollar sign not expanded.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Cofferix \\$HOME/bin/Cofferix\"\n")) << text.data();
    EXPECT_TRUE(login.entryPath().endsWith("/autostart/com.cofferix.Cofferix.launcher.desktop"));
    // Start at login is on by default, but applying the default must not record it as the user's
    // choice.
    EXPECT_FALSE(store->get(defaultsKeys::shouldLaunchAppOnStart).has_value());
}

TEST_F(LoginItemTest, TurningItOffRemovesTheEntryAndStoresFalse) {
    const auto store = settings();
    LoginItem login = item(store);
    login.apply();
    login.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    // get returns an optional, and an empty one does not equal false, so this tells a stored "off"
    // from nothing stored.
    EXPECT_EQ(store->get(defaultsKeys::shouldLaunchAppOnStart), false);
    // Applying again must follow the stored false; if it fell back to the default, the entry would
    // return.
    login.apply();
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    login.setLaunchAtLogin(true);
    EXPECT_TRUE(QFile::exists(login.entryPath()));
    EXPECT_EQ(store->get(defaultsKeys::shouldLaunchAppOnStart), true);
}

// As installed: the launcher beside the program starts it at login.
TEST_F(LoginItemTest, TheEntryStartsTheLauncherBesideTheProgramAndPassesTheValidator) {
    const QString folder = m_folder.filePath("installed programs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Cofferix");
    // No launcher file exists yet, so the program itself is the one to start.
    EXPECT_EQ(LoginItem::programAtLogin(folder, program), program);
    QFile launcher(folder + QStringLiteral("/VexoLauncher"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    ASSERT_TRUE(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    launcher.close();
    EXPECT_EQ(LoginItem::programAtLogin(folder, program), launcher.fileName());

    const auto store = settings();
    // Built directly rather than through item(), because the entry has to name the path that
    // programAtLogin chose.
    LoginItem login(store, m_folder.filePath("autostart"),
                    LoginItem::programAtLogin(folder, program), vexo::appLogger());
    login.setLaunchAtLogin(true);
    QFile entry(login.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=\"" + launcher.fileName().toUtf8() + "\"\n"));
    QProcess validator;
    validator.setProcessChannelMode(QProcess::ForwardedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), {login.entryPath()});
    // This also fails when desktop-file-validate is not installed, as a process that could not
    // start never finishes.
    ASSERT_TRUE(validator.waitForFinished());
    EXPECT_EQ(validator.exitCode(), 0);
    login.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(login.entryPath()));
}

TEST_F(LoginItemTest, AFailedWriteStillStoresTheChoice) {
    // A plain file takes the place of the autostart folder, so no entry can be created below it.
    QFile blocker(m_folder.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto store = settings();
    LoginItem login = item(store);
    login.setLaunchAtLogin(true);
    EXPECT_EQ(store->get(defaultsKeys::shouldLaunchAppOnStart), true);
    EXPECT_FALSE(QFile::exists(login.entryPath()));
}

TEST_F(LoginItemTest, AFirstRunTurnsTheCloudReminderOffAndAStoredOnboardingFlagLeavesIt) {
    const auto fresh = settings();
    AppDelegate::applyFirstRunDefaults(*fresh);
    EXPECT_TRUE(fresh->get(defaultsKeys::avoidRemindingAboutCloud));

    QTemporaryDir other;
    auto stored = std::make_shared<PersistentStorage>(SettingsFile(other.path(), vexo::appLogger()),
                                                      vexo::appLogger());
    // The stored value is false, so it is the presence of the flag, not its value, that marks this
    // as no first run.
    stored->set(defaultsKeys::showOnboarding, false);
    AppDelegate::applyFirstRunDefaults(*stored);
    EXPECT_FALSE(stored->get(defaultsKeys::avoidRemindingAboutCloud));
}

// The launcher's side: its own connection to the session bus, listening for killLauncher.
class Launcher : public QObject {
    Q_OBJECT
public:
    // The named connection is separate from sessionBus(), so signals travel over the bus as
    // between two processes. With ownsName false it still listens but leaves the launcher's name
    // free, which lets a case notice a signal that should not have been sent.
    explicit Launcher(bool ownsName)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("launcher"))) {
        if (ownsName) {
            m_bus.registerService(QStringLiteral("com.cofferix.Cofferix.launcher"));
        }
        // The empty service and path match signals from any sender and any object; only the
        // interface and the signal name select.
        m_bus.connect(QString(), QString(), QStringLiteral("com.cofferix.Cofferix.Launcher"),
                      QStringLiteral("killLauncher"), this, SLOT(killLauncher(QString)));
        m_bus.connect(QString(), QString(), QStringLiteral("com.cofferix.Test"),
                      QStringLiteral("done"), this, SLOT(done()));
    }
    ~Launcher() override {
        m_bus.unregisterService(QStringLiteral("com.cofferix.Cofferix.launcher"));
        // Gives up the connection's name, so that the next Launcher opens a new connection instead
        // of getting this one back.
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
    }

    QStringList objects;
    bool finished = false;

public Q_SLOTS:
    // Every arrival is appended, so a signal sent twice shows up as two entries.
    void killLauncher(const QString& object) { objects << object; }
    void done() { finished = true; }

private:
    QDBusConnection m_bus;
};

// Sent after the call under test on the same connection, so it arrives after anything it sent.
void sendMarker() {
    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
        QStringLiteral("/test"), QStringLiteral("com.cofferix.Test"), QStringLiteral("done")));
}

TEST(KillLauncherTest, SentOnceWithTheApplicationsIdWhenTheLauncherRuns) {
    Launcher launcher(true);
    // The application's side asks the bus who is there, so the name has to be visible before the
    // call under test.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("com.cofferix.Cofferix.launcher"));
    }));
    killLauncherIfRunning(QDBusConnection::sessionBus());
    sendMarker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.finished; }));
    // Comparing the whole list checks the argument and that there was exactly one signal.
    EXPECT_EQ(launcher.objects, QStringList{QStringLiteral("com.cofferix.Cofferix")});
}

TEST(KillLauncherTest, NotSentWithoutALauncher) {
    Launcher listener(false);
    killLauncherIfRunning(QDBusConnection::sessionBus());
    sendMarker();
    // The marker gives the empty list below its meaning: without it, the check could pass just
    // because a signal had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.finished; }));
    EXPECT_TRUE(listener.objects.isEmpty());
}

// The launcher and the helper cannot link the application: their names are their own copies.
TEST(LauncherNames, TheLauncherAndTheHelperUseTheApplicationsNames) {
    EXPECT_EQ(vexolauncher::kApplicationId, SingleInstance::serviceName);
    EXPECT_EQ(vexolauncher::kObjectPath, SingleInstance::objectPath);
    // The helper's URL goes through the application's own routing, so a change of its form on one
    // side only fails here.
    const QUrl handOver = cofferixfinder::FinderSync::handOverURL({"/home/a/b"});
    EXPECT_EQ(routeOf({handOver.toString(QUrl::FullyEncoded)}, false), OpenRoute::folderConversion);

    // The launcher's own delegate, waiting, ends on what the application sends.
    QTemporaryDir folder;
    QFile program(folder.filePath(vexolauncher::kExecutable));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString connectionName = QStringLiteral("vexolauncher");
    {
        // The callback reports success without starting anything. The inner scope destroys the
        // delegate before its connection is closed by name below.
        vexolauncher::AppDelegate delegate(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName),
            folder.path(), [](const QString&) { return true; });
        delegate.applicationDidFinishLaunching();
        // The delegate must still be waiting here; had it ended already, the wait below would
        // prove nothing about the signal.
        ASSERT_FALSE(delegate.hasTerminated());
        killLauncherIfRunning(QDBusConnection::sessionBus());
        EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.hasTerminated(); }));
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

}  // namespace
}  // namespace cofferix

#include "LoginItemTest.moc"
