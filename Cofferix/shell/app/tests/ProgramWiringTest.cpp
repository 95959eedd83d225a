/*
 * Runs this test executable again as a child process, one named start at a time, so that what one
 * run leaves on disk meets the next run as after a real restart. A Person holds the folders and
 * credentials that its starts share and passes them on through environment variables. Each test
 * creates the account, requires firstStart to succeed and then runs the starts it is about, in a
 * fixed order. The checks of a start happen in the child, and the parent mostly judges its exit
 * code. The kill test and the picture test also inspect what the child left behind.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <csignal>
#include <memory>

#include "ProgramWiringStarts.h"
#include "api/testing/EmulatorAccount.h"
#include "mountwatch/MountInfo.h"
#include "tools/testing/PictureChecks.h"

namespace {

// A run of one start may sign in through the browser, derive keys and mount a locker.
constexpr int kStartMs = 300000;

// On the root disk: the lockers' folders keep their attributes there.
QString scratchTemplate() {
    // QTemporaryDir creates only the last folder of its path, so the parent has to exist first.
    QDir().mkpath(QStringLiteral(CX_TEST_SCRATCH));
    return QStringLiteral(CX_TEST_SCRATCH "/person-XXXXXX");
}

// One person's machine: the folders every start of the program shares, and the account.
class Person {
public:
    Person() {
        // These names must match the ones launch() puts into the environment.
        for (const char* folder : {"home", "config", "cache", "data", "runtime"}) {
            QDir().mkpath(m_folder.filePath(QString::fromLatin1(folder)));
        }
        // The XDG rules want the runtime folder open to its owner alone, mode 0700.
        QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // No mount outlives the person, whatever a start left.
    ~Person() { detachLeftMounts(); }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    // A fatal assertion leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void seedAccount() { ASSERT_TRUE(apitest::createWebAccount(m_email, m_webPassword)); }
    void markUnverified() {
        ASSERT_EQ(apitest::emulatorCall(
                      "POST", "/_emulator/accounts",
                      nlohmann::json{{"email", m_email.toStdString()}, {"verified", false}})
                      .status,
                  201);
    }

    // One start of the program with this person's folders; its exit code (-1: no normal end).
    int start(const char* name) const {
        const auto program = launch(name);
        // The wait also fails when the program could not be launched, so that case gives -1 too.
        if (!program->waitForFinished(kStartMs)) {
            program->kill();
            program->waitForFinished();
            return -1;
        }
        // The exit code means something only after a normal exit; a crash becomes -1 and cannot
        // pass for 0.
        return program->exitStatus() == QProcess::NormalExit ? program->exitCode() : -1;
    }

    // A start, running.
    std::unique_ptr<QProcess> launch(const char* name) const {
        // The child inherits the environment of the test run, including COFFERIX_WIRING_SHOTS, and
        // the entries below override single values.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_folder.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
        environment.insert("XDG_CACHE_HOME", m_folder.filePath("cache"));
        environment.insert("XDG_DATA_HOME", m_folder.filePath("data"));
        environment.insert("XDG_RUNTIME_DIR", m_folder.filePath("runtime"));
        // A run that takes pictures keeps its display.
        if (qEnvironmentVariableIsEmpty("COFFERIX_WIRING_SHOTS")) {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        }
        // The start is chosen by this variable and not by an argument; the argument list below
        // stays empty.
        environment.insert("COFFERIX_WIRING_START", name);
        environment.insert("COFFERIX_WIRING_EMAIL", m_email);
        environment.insert("COFFERIX_WIRING_WEB_PASSWORD", m_webPassword);
        environment.insert("COFFERIX_WIRING_MASTER", m_masterPassword);
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environment);
        // The child's output appears in the test's own output, which is where the reason for a
        // non-zero exit code can be read.
        program->setProcessChannelMode(QProcess::ForwardedChannels);
        program->start(QCoreApplication::applicationFilePath(), QStringList());
        return program;
    }

    // The child has this folder as HOME, so a file it writes there can be read by the parent, as
    // with unlocked-key.
    QString homeFile(const char* name) const {
        return m_folder.filePath(QStringLiteral("home/") + QString::fromLatin1(name));
    }

    // Detaches the mounts a killed start left under this person's folders.
    void detachLeftMounts() const {
        // With the closing slash the prefix matches only paths inside the folder, not a neighbour
        // whose name merely begins the same way.
        const std::string base = m_folder.path().toStdString() + '/';
        // MNT_DETACH takes a mount out of the tree even while it is busy, and MNT_FORCE aborts
        // requests that wait for a file system process that was killed.
        for (const mountwatch::MountEntry& entry : mountwatch::MountInfo::readOwn()) {
            if (entry.mountPoint.starts_with(base)) {
                ::umount2(entry.mountPoint.c_str(), MNT_FORCE | MNT_DETACH);
            }
        }
    }

private:
    // Members are destroyed after the destructor's body, so the mounts are detached before
    // QTemporaryDir deletes the tree.
    QTemporaryDir m_folder{scratchTemplate()};
    // A new address for each person keeps tests and repeated runs from meeting each other's
    // accounts.
    const QString m_email = QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
    const QString m_webPassword = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString m_masterPassword = QStringLiteral("a long master password");
};

TEST(ProgramWiring, ALockerMadeBeforeAQuitIsListedAndMountedAfterTheUnlockOfTheNextStart) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    // A failed first start leaves nothing for the next one to find, so it ends the test here.
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("unlockedStart"), 0);
}

TEST(ProgramWiring, TheLockersOfTheFirstStartStayListedAndNoFirstLockerIsMadeAgain) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    ASSERT_EQ(person.start("lockAndUnlockStart"), 0);
    EXPECT_EQ(person.start("unlockedStart"), 0);
}

// Every process of the session reads the Secret Service without a prompt: the unlocked key is
// not there while a start is unlocked, nor after that start was killed, and the next start asks
// for the master password again.
TEST(ProgramWiring, NoOtherProcessFindsTheUnlockedKeyWhileUnlockedNorAfterAKill) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    // launch() returns while the child still runs; start() would wait for its end.
    const auto program = person.launch("unlockedUntilKilledStart");
    QFile keyFile(person.homeFile("unlocked-key"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return keyFile.exists() || program->state() == QProcess::NotRunning; }, kStartMs));
    ::kill(static_cast<pid_t>(program->processId()), SIGKILL);
    program->waitForFinished();
    // A killed process unmounts nothing itself, and the last start below uses the same folders.
    person.detachLeftMounts();
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray keyHex = keyFile.readAll();
    // 64 hex digits are 32 bytes. An empty or cut key must not let the search below succeed by
    // finding nothing.
    ASSERT_GE(keyHex.size(), 64);
    const QByteArray seen = wiringtest::secretServiceSeenByAnotherProcess();
    // Proves that the listing was really read: an empty answer would also show no key.
    EXPECT_TRUE(seen.contains("account = token")) << seen.toStdString();
    EXPECT_FALSE(wiringtest::showsTheKey(seen, keyHex)) << seen.toStdString();
    EXPECT_EQ(person.start("unlockedStart"), 0);
}

TEST(ProgramWiring, SyncStateHandlers) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    // The order matters: syncStateStart runs in the folders that failedSyncStart has used.
    ASSERT_EQ(person.start("failedSyncStart"), 0);
    EXPECT_EQ(person.start("syncStateStart"), 0);
}

TEST(ProgramWiring, ACloudLockersRunsReachTheServiceItsFileRecordsAndTheQuota) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("cloudSyncStart"), 0);
}

TEST(ProgramWiring, AUserTheServiceNoLongerVerifiesGetsTheSignInScreenAtTheNextStart) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    // The account changes between two starts, while no process of the program runs, so only the
    // next start can notice it.
    ASSERT_NO_FATAL_FAILURE(person.markUnverified());
    EXPECT_EQ(person.start("signInStart"), 0);
}

TEST(ProgramWiring, TheNotificationConnectionFollowsTheSignInAndTheSignOut) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("notificationStart"), 0);
}

TEST(ProgramWiring, CloudLockersOnDisk) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("cloudLockerStart"), 0);
}

TEST(ProgramWiring, ReconcilePass) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("reconcilePassStart"), 0);
}

TEST(ProgramWiring, TheNotificationSourcesListAnInvitationAndTheSignOutForgetsTheirSettings) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("notificationSourcesStart"), 0);
}

TEST(ProgramWiring, TheNotificationHubListsAnotherUsersShareAndItsRemoval) {
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    EXPECT_EQ(person.start("notificationHubStart"), 0);
}

// The run of the label xvfb, on a display of its own: the pictures of the second start.
TEST(ProgramWiringPictures, TheUnlockScreenAfterARestartThenTheLockerListedAndMounted) {
    const QString folder = qEnvironmentVariable("COFFERIX_WIRING_SHOTS");
    // This check must stay ahead of the removal: QDir takes an empty path for the current
    // directory.
    if (folder.isEmpty()) {
        GTEST_SKIP() << "taken by the run on a display (ctest label xvfb)";
    }
    // Pictures of an earlier run must not stand in for ones this run failed to take.
    QDir(folder).removeRecursively();
    Person person;
    ASSERT_NO_FATAL_FAILURE(person.seedAccount());
    ASSERT_EQ(person.start("firstStart"), 0);
    ASSERT_EQ(person.start("unlockedStart"), 0);
    const QImage locked(folder + "/restart-master-password.png");
    const QImage unlocked(folder + "/restart-unlocked.png");
    // QImage is null when the file is missing or cannot be read.
    ASSERT_FALSE(locked.isNull());
    ASSERT_FALSE(unlocked.isNull());
    // A picture of a single colour means that nothing was drawn; two equal pictures would mean
    // that the unlock changed nothing on screen.
    EXPECT_FALSE(cofferixtest::isOneColour(locked));
    EXPECT_FALSE(cofferixtest::isOneColour(unlocked));
    EXPECT_NE(locked, unlocked);
}

}  // namespace
