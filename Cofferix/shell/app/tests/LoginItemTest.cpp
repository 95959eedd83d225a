#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "VexoLogger/Logger.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/LoginItem.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
namespace {

class LoginItemTest : public ::testing::Test {
protected:
    std::shared_ptr<PersistentStorage> settings() {
        return std::make_shared<PersistentStorage>(
            SettingsFile(m_folder.filePath("settings"), vexo::appLogger()), vexo::appLogger());
    }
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
    EXPECT_FALSE(store->get(defaultsKeys::shouldLaunchAppOnStart).has_value());
}

TEST_F(LoginItemTest, TurningItOffRemovesTheEntryAndStoresFalse) {
    const auto store = settings();
    LoginItem login = item(store);
    login.apply();
    login.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    EXPECT_EQ(store->get(defaultsKeys::shouldLaunchAppOnStart), false);
    login.apply();
    EXPECT_FALSE(QFile::exists(login.entryPath()));
    login.setLaunchAtLogin(true);
    EXPECT_TRUE(QFile::exists(login.entryPath()));
    EXPECT_EQ(store->get(defaultsKeys::shouldLaunchAppOnStart), true);
}

TEST_F(LoginItemTest, AFailedWriteStillStoresTheChoice) {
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
    stored->set(defaultsKeys::showOnboarding, false);
    AppDelegate::applyFirstRunDefaults(*stored);
    EXPECT_FALSE(stored->get(defaultsKeys::avoidRemindingAboutCloud));
}

// The launcher's side: its own connection to the session bus, listening for killLauncher.
class Launcher : public QObject {
    Q_OBJECT
public:
    explicit Launcher(bool ownsName)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("launcher"))) {
        if (ownsName) {
            m_bus.registerService(QStringLiteral("com.cofferix.Cofferix.launcher"));
        }
        m_bus.connect(QString(), QString(), QStringLiteral("com.cofferix.Cofferix.Launcher"),
                      QStringLiteral("killLauncher"), this, SLOT(killLauncher(QString)));
        m_bus.connect(QString(), QString(), QStringLiteral("com.cofferix.Test"),
                      QStringLiteral("done"), this, SLOT(done()));
    }
    ~Launcher() override {
        m_bus.unregisterService(QStringLiteral("com.cofferix.Cofferix.launcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
    }

    QStringList objects;
    bool finished = false;

public Q_SLOTS:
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
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("com.cofferix.Cofferix.launcher"));
    }));
    killLauncherIfRunning(QDBusConnection::sessionBus());
    sendMarker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.finished; }));
    EXPECT_EQ(launcher.objects, QStringList{QStringLiteral("com.cofferix.Cofferix")});
}

TEST(KillLauncherTest, NotSentWithoutALauncher) {
    Launcher listener(false);
    killLauncherIfRunning(QDBusConnection::sessionBus());
    sendMarker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.finished; }));
    EXPECT_TRUE(listener.objects.isEmpty());
}

}  // namespace
}  // namespace cofferix

#include "LoginItemTest.moc"
