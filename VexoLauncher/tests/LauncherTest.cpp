/*
 * Checks the launcher in two ways: cases named Launcher run a copy of the real program as a child
 * process, and cases named LauncherDelegate drive an AppDelegate inside the test. Both kinds meet
 * on the session bus, where the names owned by the test, the launcher or the delegate decide what
 * happens. A child's result is read from its exit status and from a record file in its scratch
 * folder; a delegate's from its recorded launches and hasTerminated(). Bus names outlive a case
 * unless released, so the helper classes and the cases give them up before the next one begins.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "VexoLauncher/AppDelegate.h"

namespace vexolauncher {
namespace {

// An upper bound, not a pause: a wait ends as soon as its event occurs.
constexpr int kEndMs = 60000;
// The execute bits matter, as applicationProgram() refuses a file that is not executable.
const QFile::Permissions kRunnable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;

// interface() is null without a connection, so a session bus must be up before the first call.
QDBusConnectionInterface& bus() {
    return *QDBusConnection::sessionBus().interface();
}

bool owned(const QString& name) {
    return bus().isServiceRegistered(name).value();
}

// A name of this test's connection for the length of a case.
class OwnedName {
public:
    // Registered on the test's own connection, so a launcher process sees a name held by somebody
    // else.
    explicit OwnedName(QString name) : m_name(std::move(name)) {
        QDBusConnection::sessionBus().registerService(m_name);
    }
    // The connection is shared by the whole test process and stays open, so without this a later
    // case would still find the name taken.
    ~OwnedName() { QDBusConnection::sessionBus().unregisterService(m_name); }

private:
    QString m_name;
};

// With nothing and notExecutable, applicationProgram() returns an empty string; cannotStart passes
// that check and fails only when the system tries to run the file.
enum class Beside { stub, nothing, notExecutable, cannotStart };

// A copy of the launcher in a scratch folder, beside what stands in for Cofferix.
class LauncherFolder {
public:
    // The launcher looks for the application in its own folder, so the program is copied to where
    // each case can choose its neighbour.
    explicit LauncherFolder(Beside beside) {
        QFile::copy(QStringLiteral(LAUNCHER_PROGRAM), m_folder.filePath("VexoLauncher"));
        const QString application = m_folder.filePath(kExecutable);
        switch (beside) {
            case Beside::stub:
                QFile::copy(QStringLiteral(STUB_APPLICATION), application);
                QFile::setPermissions(application, kRunnable);
                break;
            case Beside::nothing:
                break;
            case Beside::notExecutable:
                write(application, "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner);
                break;
            case Beside::cannotStart:
                // The file exists and is executable, but its interpreter does not exist, so
                // running it fails.
                write(application, "#!/no/such/interpreter\n", kRunnable);
                break;
        }
    }
    // A launcher may still be waiting for its signal. Killing it closes its bus connection, which
    // frees the launcher's name for the next case.
    ~LauncherFolder() {
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.kill();
            m_launcher.waitForFinished();
        }
    }

    void start(const QString& kills = QStringLiteral("com.cofferix.Cofferix")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LAUNCHER_TEST_RECORD", record());
        environment.insert("LAUNCHER_TEST_SIGNALS", kills);
        m_launcher.setProcessEnvironment(environment);
        m_launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        m_launcher.start(m_folder.filePath("VexoLauncher"), QStringList());
        m_launcher.waitForStarted();
    }
    // The exit status of a normal end within `limit` ms; -1 otherwise.
    int finish(int limit = kEndMs) {
        // waitForFinished() is also false for a process that is not running, so a launcher that
        // never started, or a second call, gives -1.
        if (!m_launcher.waitForFinished(limit) || m_launcher.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return m_launcher.exitCode();
    }
    bool running() const { return m_launcher.state() == QProcess::Running; }

    // The stand-in's starts, a line each.
    QByteArray starts() const {
        // A missing record reads as empty, which the cases take as "never started".
        QFile file(record());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void write(const QString& path, const QByteArray& text, QFile::Permissions permissions) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text);
            file.setPermissions(permissions);
        }
    }

private:
    QString record() const { return m_folder.filePath("starts"); }

    // Declared before the process, so the folder is removed after the process object is gone.
    QTemporaryDir m_folder;
    QProcess m_launcher;
};

TEST(Launcher, EndsAtOnceWhenTheApplicationRuns) {
    // The name is taken before the launcher starts, as the launcher looks for it only once.
    OwnedName application(kApplicationId);
    LauncherFolder folder(Beside::stub);
    folder.start();
    EXPECT_EQ(folder.finish(5000), 0);
    EXPECT_EQ(folder.starts(), QByteArray());
}

TEST(Launcher, StartsTheApplicationOnceOwnsItsNameUntilTheSignalAndEnds) {
    LauncherFolder folder(Beside::stub);
    folder.start();
    EXPECT_EQ(folder.finish(), 0);
    EXPECT_EQ(folder.starts(), QByteArray("started, launcher name owned: True\n"));
}

TEST(Launcher, ANameThatBeginsWithTheApplicationsIsNotTheApplication) {
    OwnedName extension(kApplicationId + QStringLiteral(".CofferixFinderExtension"));
    LauncherFolder folder(Beside::stub);
    // A signal with another object first: only the application's own ends the launcher.
    folder.start(QStringLiteral("com.cofferix.Cofferix.x,com.cofferix.Cofferix"));
    EXPECT_EQ(folder.finish(), 0);
    EXPECT_EQ(folder.starts(), QByteArray("started, launcher name owned: True\n"));
}

TEST(Launcher, EndsWithoutAnExecutableApplicationBesideIt) {
    // No signal is sent here: the launcher must end by itself on finding no program to start.
    for (const Beside beside : {Beside::nothing, Beside::notExecutable}) {
        LauncherFolder folder(beside);
        folder.start();
        EXPECT_EQ(folder.finish(), 0);
    }
}

// A start that fails is not examined: the launcher waits for a later start's signal.
TEST(Launcher, KeepsWaitingWhenTheApplicationCannotStartAndASecondLauncherEndsAtOnce) {
    LauncherFolder first(Beside::cannotStart);
    first.start();
    // The name is taken before the launch step, so it alone does not show that the start has
    // failed.
    ASSERT_TRUE(QTest::qWaitFor([] { return owned(kLauncherName); }, kEndMs));
    // Leaves time for the failed start and runs the event loop, so that an unwanted exit would
    // show in running().
    QTest::qWait(2000);
    EXPECT_TRUE(first.running());

    LauncherFolder second(Beside::stub);
    second.start();
    // The first launcher holds the name and the second does not queue for it, so it ends before
    // its own launch step and its record stays empty.
    EXPECT_EQ(second.finish(5000), 0);
    EXPECT_EQ(second.starts(), QByteArray());
    EXPECT_TRUE(first.running());
}

// The in-process delegate, on a connection of its own beside a listener for this test's marker.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(QDBusConnection bus) {
        // The empty service and path match any sender and object. The slot takes no parameter, so
        // the signal's argument is dropped.
        bus.connect(QString(), QString(), QStringLiteral("com.cofferix.Test"),
                    QStringLiteral("done"), this, SLOT(done()));
    }
    bool finished = false;

public Q_SLOTS:
    void done() { finished = true; }
};

void sendFromTheTest(const QString& path, const QString& interface, const QString& member,
                     const QString& argument) {
    // A signal without a destination goes to each connection whose match rules fit it.
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, member);
    signal << argument;
    QDBusConnection::sessionBus().send(signal);
}

// A folder with an executable Cofferix, and the delegate's starts of it, recorded.
class DelegateFolder {
public:
    // An empty file is enough: it passes the check for an executable, and launch() records the
    // path instead of running it.
    DelegateFolder() { LauncherFolder::write(program(), QByteArray(), kRunnable); }
    QString path() const { return m_folder.path(); }
    QString program() const { return m_folder.filePath(kExecutable); }
    AppDelegate::Launch launch() {
        // Captures this, so the folder must outlive a delegate that holds the function.
        return [this](const QString& program) {
            launched << program;
            return true;
        };
    }

    QStringList launched;

private:
    QTemporaryDir m_folder;
};

TEST(LauncherDelegate, OnlyTheApplicationsKillLauncherEndsIt) {
    DelegateFolder folder;
    {
        // A separate named connection, so that the test's signals travel through the bus and the
        // launcher's name can be released by closing it.
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launcher"));
        AppDelegate delegate(connection, folder.path(), folder.launch());
        Listener listener(connection);
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(folder.launched, QStringList{folder.program()});
        EXPECT_TRUE(owned(kLauncherName));

        // Each of the four signals is wrong in one point. The first two reach killLauncher() and
        // fail its comparison; the other two do not match the path or interface it listens on.
        sendFromTheTest(kObjectPath, kLauncherInterface, kKillLauncher,
                        kApplicationId + QStringLiteral(".x"));
        sendFromTheTest(kObjectPath, kLauncherInterface, kKillLauncher, QString());
        sendFromTheTest(QStringLiteral("/other"), kLauncherInterface, kKillLauncher,
                        kApplicationId);
        sendFromTheTest(kObjectPath, QStringLiteral("com.cofferix.Other"), kKillLauncher,
                        kApplicationId);
        // After those on the same connection: each has been delivered when it arrives.
        sendFromTheTest(QStringLiteral("/test"), QStringLiteral("com.cofferix.Test"),
                        QStringLiteral("done"), QString());
        // Without the marker's arrival the next check would prove nothing, as the signals might
        // still be under way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.finished; }));
        EXPECT_FALSE(delegate.hasTerminated());

        sendFromTheTest(kObjectPath, kLauncherInterface, kKillLauncher, kApplicationId);
        // No exec() runs in this test, so the end is seen through hasTerminated().
        EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.hasTerminated(); }));
    }
    // The connection closes only when its last QDBusConnection copy is gone, hence the inner block
    // that first destroys the delegate and the local copy.
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !owned(kLauncherName); }));
    EXPECT_EQ(folder.launched.size(), 1);
}

TEST(LauncherDelegate, WithoutASessionBusStartsTheApplicationAndEnds) {
    DelegateFolder folder;
    // No socket exists at that path, so the connection is never established and the delegate takes
    // its branch without a bus.
    AppDelegate delegate(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=") + folder.path() + "/no-bus",
                                      QStringLiteral("no bus")),
        folder.path(), folder.launch());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(folder.launched, QStringList{folder.program()});
    // No waiting is needed: without a bus, launch and end both happen inside the call.
    EXPECT_TRUE(delegate.hasTerminated());
    QDBusConnection::disconnectFromBus(QStringLiteral("no bus"));
}

}  // namespace
}  // namespace vexolauncher

#include "LauncherTest.moc"
