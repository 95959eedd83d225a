#include <gtest/gtest.h>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>

#include "shell/app/SingleInstance.h"

namespace {

constexpr int kStartMs = 60000;

QDBusConnectionInterface& bus() {
    return *QDBusConnection::sessionBus().interface();
}

bool nameOwned() {
    return bus().isServiceRegistered(QStringLiteral("com.cofferix.Cofferix")).value();
}

uint ownerPid() {
    return bus().servicePid(QStringLiteral("com.cofferix.Cofferix")).value();
}

// One run of the program with folders of its own and every service on a closed local port.
class AppProcess {
public:
    explicit AppProcess(const QStringList& arguments = {},
                        const QString& program = QStringLiteral(COFFERIX_PROGRAM)) {
        const QString config = m_folder.filePath("config.json");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray closed = "\"https://127.0.0.1:9\"";
            file.write(
                "{\"accountBaseURL\": " + closed + ", \"accountStagingBaseURL\": " + closed +
                ", \"cloudStorageBaseURL\": " + closed +
                ", \"cloudStorageStagingBaseURL\": " + closed + ", \"updates.baseURL\": " + closed +
                ", \"remoteConfig.baseURL\": " + closed + ", \"crashReports.baseURL\": " + closed +
                ", \"analytics.baseURL\": " + closed + ", \"marketing.baseURL\": " + closed +
                ", \"mqttHost\": \"127.0.0.1\", \"mqttPort\": 9" +
                // The keys a deployment gives, so that only the closed services fail.
                ", \"crashReports.apiKey\": \"test\", \"updates.publicKey\": \"" +
                QByteArray(32, '\x11').toBase64() + "\"}");
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("COFFERIX_CONFIG_FILE", config);
        environment.insert("HOME", m_folder.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
        environment.insert("XDG_CACHE_HOME", m_folder.filePath("cache"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(m_folder.filePath("home"));
        m_process.setProcessEnvironment(environment);
        // Standard error is kept for the checks, and shown again when the run is over.
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_process.start(program, arguments);
    }
    ~AppProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        const QByteArray errors = standardError();
        std::fwrite(errors.constData(), 1, static_cast<std::size_t>(errors.size()), stderr);
    }

    // What the program wrote on standard error so far.
    QByteArray standardError() {
        m_errors += m_process.readAllStandardError();
        return m_errors;
    }

    qint64 pid() const { return m_process.processId(); }
    void signal(int number) const { ::kill(static_cast<pid_t>(pid()), number); }
    // The exit code of a normal end; -1 for a crash or no end in time.
    int finish(int limitMs = kStartMs) {
        if (!m_process.waitForFinished(limitMs) || m_process.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return m_process.exitCode();
    }
    // Every line of the run's log files.
    // The folder of its home, configuration and caches.
    QString folder() const { return m_folder.path(); }
    QByteArray log() const {
        QByteArray all;
        QDirIterator files(m_folder.filePath("cache"), {QStringLiteral("*.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) {
                all += file.readAll();
            }
        }
        return all;
    }
    bool logged(const char* text) const { return log().contains(text); }
    // Waits in poll(2) on a process descriptor: the relaunch is waiting for the old process.
    bool holdsProcessDescriptor() const {
        QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid()), QDir::System);
        while (fds.hasNext()) {
            // The link of a process descriptor reads "anon_inode:[pidfd]".
            if (QFile::symLinkTarget(fds.next()).contains(QStringLiteral("pidfd"))) {
                return true;
            }
        }
        return false;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QByteArray m_errors;
};

qsizetype lineOf(const QByteArray& log, const char* text) {
    return log.indexOf(text);
}

class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(nameOwned()) << "another Cofferix owns the name"; }
};

TEST_F(AppProcessTest, ASecondStartHandsItsUrlToTheFirstAfterItsLaunchAndEnds) {
    AppProcess first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameOwned(); }, kStartMs));
    AppProcess second({QStringLiteral("cofferix://acknowledgements")});
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(ownerPid(), static_cast<uint>(first.pid()));
    const char* opened = "Open request for cofferix://acknowledgements";
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.logged(opened); }, kStartMs));
    const QByteArray log = first.log();
    EXPECT_LT(lineOf(log, "Started app with user logged out"), lineOf(log, opened));
    EXPECT_EQ(log.count(opened), 1);

    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 0);
    const QByteArray ending = first.log();
    EXPECT_TRUE(ending.contains("Signal 15: ending as on power off"));
    EXPECT_TRUE(ending.contains("Will terminate: lockers unmounted"));
    EXPECT_TRUE(ending.endsWith('\n'));
    EXPECT_FALSE(nameOwned());
}

// A start and a quit with nothing wrong but the closed services: nothing on standard error, no
// other error line (no stored key is no error), one announcement of the log.
TEST_F(AppProcessTest, ANormalStartAndQuitWritesNoErrorAnywhere) {
    AppProcess run;
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.logged("Started app with user"); }, kStartMs));
    run.signal(SIGTERM);
    EXPECT_EQ(run.finish(), 0);
    const QByteArray log = run.log();
    EXPECT_TRUE(log.contains("Will terminate: lockers unmounted"));
    // The only errors are of the services this run has closed.
    for (const QByteArray& line : log.split('\n')) {
        if (line.contains("[Error]")) {
            EXPECT_TRUE(line.toLower().contains("connect")) << line.toStdString();
        }
    }
    EXPECT_EQ(log.count("New logger instance"), 1) << log.toStdString();
    EXPECT_EQ(run.standardError(), QByteArray());
}

TEST_F(AppProcessTest, TheFirstStartsOwnUrlWaitsForItsLaunch) {
    AppProcess first({QStringLiteral("cofferix://acknowledgements"), QStringLiteral("not a url")});
    const char* opened = "Open request for cofferix://acknowledgements";
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.logged(opened); }, kStartMs));
    const QByteArray log = first.log();
    EXPECT_LT(lineOf(log, "Started app with user logged out"), lineOf(log, opened));
    first.signal(SIGINT);
    EXPECT_EQ(first.finish(), 0);
}

TEST_F(AppProcessTest, ASecondStartWithoutArgumentsActivatesTheFirst) {
    AppProcess first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameOwned(); }, kStartMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.logged("Started app with user"); }, kStartMs));
    // A call of the wrong types gets an error and changes nothing.
    QDBusMessage wrong = QDBusMessage::createMethodCall(
        QStringLiteral("com.cofferix.Cofferix"), QStringLiteral("/com/cofferix/Cofferix"),
        QStringLiteral("com.cofferix.Cofferix.Application"), QStringLiteral("OpenUrls"));
    wrong << 3;
    EXPECT_EQ(QDBusConnection::sessionBus().call(wrong).type(), QDBusMessage::ErrorMessage);
    AppProcess second({QStringLiteral("no-such-file-or-url")});
    EXPECT_EQ(second.finish(), 0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first.logged("Activated by a second start"); }, kStartMs));
    EXPECT_FALSE(first.logged("Open request for"));
    first.signal(SIGINT);
    EXPECT_EQ(first.finish(), 0);
}

// Any process of the session can call the running program: requests beyond the bounds (100,000
// folders, one 20 MB URL) are each refused with one line before any URL of them is read, and the
// main loop goes on answering.
TEST_F(AppProcessTest, OversizedOpenRequestsAreRefusedWholeAndTheProgramGoesOnAnswering) {
    AppProcess first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameOwned(); }, kStartMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.logged("Started app with user"); }, kStartMs));
    const auto call = [](const char* method) {
        return QDBusMessage::createMethodCall(
            QStringLiteral("com.cofferix.Cofferix"), QStringLiteral("/com/cofferix/Cofferix"),
            QStringLiteral("com.cofferix.Cofferix.Application"), QString::fromLatin1(method));
    };
    const QStringList requests[] = {
        QVector<QString>(100000, QStringLiteral("cofferix://new?url[0]=%2Ftmp")).toList(),
        {QStringLiteral("cofferix://new?url[0]=") + QString(20 * 1024 * 1024, QLatin1Char('a'))},
    };
    for (const QStringList& urls : requests) {
        QDBusMessage open = call("OpenUrls");
        open << urls;
        EXPECT_NE(QDBusConnection::sessionBus().call(open, QDBus::Block, kStartMs).type(),
                  QDBusMessage::ErrorMessage);
    }
    EXPECT_NE(QDBusConnection::sessionBus().call(call("Activate")).type(),
              QDBusMessage::ErrorMessage);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first.logged("Activated by a second start"); }, kStartMs));
    const QByteArray log = first.log();
    EXPECT_EQ(log.count("Refused an open request"), 2) << log.toStdString();
    EXPECT_EQ(log.count("Refused an open request: 100000 URLs, more than 100"), 1);
    EXPECT_EQ(log.count("Refused an open request: a URL of 20971542 characters"), 1);
    EXPECT_FALSE(log.contains("Open request for"));
    first.signal(SIGINT);
    EXPECT_EQ(first.finish(), 0);
}

TEST_F(AppProcessTest, TheRelaunchWaitsForTheProcessItNames) {
    AppProcess first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameOwned(); }, kStartMs));
    AppProcess relaunch({QStringLiteral("--after-exit-of"), QString::number(first.pid())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return relaunch.holdsProcessDescriptor(); }, kStartMs));
    EXPECT_EQ(ownerPid(), static_cast<uint>(first.pid()));
    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return nameOwned() && ownerPid() == static_cast<uint>(relaunch.pid()); }, kStartMs));
    relaunch.signal(SIGTERM);
    EXPECT_EQ(relaunch.finish(), 0);
}

// The programs Cofferix on this test's session bus, by process id.
QList<uint> programsOnThisBus() {
    const QString program = QFileInfo(QStringLiteral(COFFERIX_PROGRAM)).canonicalFilePath();
    const QByteArray bus = "DBUS_SESSION_BUS_ADDRESS=" + qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QList<uint> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const uint pid = entry.toUInt(&number);
        if (!number || QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) != program) {
            continue;
        }
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) &&
            environment.readAll().split('\0').contains(bus)) {
            found << pid;
        }
    }
    return found;
}

// The programs the launcher started outlive it: the case ends them.
class EndsProgramsOnThisBus {
public:
    ~EndsProgramsOnThisBus() {
        for (const uint pid : programsOnThisBus()) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            cofferix::waitForProcessEnd(static_cast<pid_t>(pid),
                                        std::chrono::milliseconds(kStartMs));
        }
    }
};

// At login: the launcher beside the program starts it, and the program's launch ends the
// launcher; a later launcher finds the program running and starts nothing.
TEST_F(AppProcessTest, TheLauncherStartsTheProgramAndTheProgramsLaunchEndsIt) {
    const QString launcherProgram =
        QFileInfo(QStringLiteral(COFFERIX_PROGRAM)).path() + QStringLiteral("/VexoLauncher");
    AppProcess launcher({}, launcherProgram);
    // Declared after the launcher: they end before the launcher's folders go.
    const EndsProgramsOnThisBus started;
    EXPECT_EQ(launcher.finish(15000), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nameOwned(); }, kStartMs));
    const uint program = ownerPid();
    EXPECT_EQ(programsOnThisBus(), QList<uint>{program});
    EXPECT_TRUE(QTest::qWaitFor([&] { return launcher.logged("Started app with user logged out"); },
                                kStartMs));

    AppProcess again({}, launcherProgram);
    EXPECT_EQ(again.finish(5000), 0);
    EXPECT_EQ(programsOnThisBus(), QList<uint>{program});
}

}  // namespace
