/*
 * Runs the update engine end to end against the local emulator. A test publishes a release into a
 * channel of its own, or replaces the emulator's answer with a fault, and starts a check; a
 * recording driver answers the prompts in the user's place. The engine works asynchronously, so
 * the tests pump the main loop until the driver reaches a closing step or the engine is idle, and
 * assert only then. What happened is read back from the driver's steps, the installer script's
 * log, the relauncher's count and the emulator's request log. Published versions are chosen around
 * the running 1.4.2 (30) that emulatorConfiguration sets.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "UpdateTestSupport.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/testing/FakeClock.h"
#include "dispatch/testing/MainLoop.h"
#include "shell/updates/UpdateEngine.h"
#include "shell/updates/UpdateInstaller.h"

using namespace cofferix;
using namespace updatetest;

namespace {

// The whole sequence of a successful update, compared as one list, so that an extra, missing or
// reordered step fails. showDownloadDidReceiveData stands here once however many chunks arrive,
// because RecordingDriver folds consecutive chunks into one step.
const QStringList kInstalledSteps = {
    "showUserInitiatedUpdateCheck",   "showUpdateFound",
    "showDownloadInitiated",          "showDownloadDidReceiveExpectedContentLength",
    "showDownloadDidReceiveData",     "showDownloadDidStartExtractingUpdate",
    "showExtractionReceivedProgress", "showReadyToInstallAndRelaunch",
    "showInstallingUpdate",           "showUpdateInstalledAndRelaunched"};

// Content that is the same on every run but not constant, so lost or shifted bytes change the
// hash. Byte i is (i * 131 + 7) % 251: 7, 138, then 269 % 251 = 18. The pattern repeats every 251
// bytes. The product must fit an int, which holds up to about 16 million bytes.
QByteArray packageBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    }
    return bytes;
}

// One engine with the recorders it reports to, all living as long as the test's local variable.
struct EngineRun {
    explicit EngineRun(UpdateEngineConfiguration configuration)
        : engine(std::move(configuration), driver, relauncher) {}

    // Starts a check as the menu action would and pumps the main loop until a closing step. A
    // failed ASSERT leaves only this helper, not the calling test, so callers still check
    // lastError or the steps themselves. On a timeout the steps recorded so far are printed, which
    // shows where the engine stopped.
    void checkUntilEnded() {
        engine.checkForUpdates();
        ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return driver.ended(); }))
            << driver.steps.join(", ").toStdString();
    }

    // The order of these members matters: the constructor hands driver and relauncher to the
    // engine, so both must be built before it and destroyed after it.
    RecordingDriver driver;
    RecordingRelauncher relauncher;
    UpdateEngine engine;
};

// The successful path from feed to relaunch. 1.4.3 (31) is newer than the running 1.4.2 (30), and
// the 300 KiB package gives the download something to report in parts.
TEST(UpdateEngineTest, NewerSignedVersionIsVerifiedInstalledAndRelaunched) {
    const QString channel = freshChannel();
    const QByteArray package = packageBytes(300 * 1024);
    publish(channel, "1.4.3", "31", package);
    InstallerScript installer;
    EngineRun run(emulatorConfiguration(channel, installer));
    ASSERT_TRUE(run.engine.startUpdater());

    QString folder;
    run.engine.checkForUpdates();
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        if (run.engine.sessionInProgress() && folder.isEmpty()) {
            folder = run.engine.downloadFolder();
        }
        return run.driver.ended();
    }));

    EXPECT_EQ(run.driver.steps, kInstalledSteps);
    // The driver sums the chunk lengths, so this holds only if each byte was reported exactly
    // once.
    EXPECT_EQ(run.driver.received, static_cast<std::uint64_t>(package.size()));
    ASSERT_EQ(installer.calls().size(), 1);
    // The script logs the arguments it was given and not its own path, so the command {script,
    // --package, {file}} shows up as two entries, the second with the placeholder replaced.
    const QStringList arguments = installer.calls().first();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], "--package");
    EXPECT_TRUE(arguments[1].endsWith("/cofferix-update.deb"));
    EXPECT_EQ(installer.packageSizes(), QStringList{QString::number(package.size())});
    EXPECT_EQ(QFileInfo(QFileInfo(arguments[1]).path()).permissions() & 0x0077, 0);
    EXPECT_EQ(run.relauncher.relaunches, 1);
    // After a successful install the session stays open, since the process is about to be
    // replaced; after a refusal or a failed installer it must be closed again.
    EXPECT_TRUE(run.engine.sessionInProgress());
    // The package's folder is gone once the installer is done with it.
    EXPECT_FALSE(QFileInfo::exists(arguments[1]));
}

// One release the engine must turn down and the error it must give. tamper and terms go to publish
// as they are; a row that leaves out terms gets an empty string.
struct Refusal {
    const char* name;
    QString version, build, tamper;
    UpdateError::Kind kind;
    QString terms;
};

// Cases print by name.
void PrintTo(const Refusal& row, std::ostream* out) {
    *out << row.name;
}

class UpdateRefusalTest : public ::testing::TestWithParam<Refusal> {};

// Whatever the reason for the refusal, the outcome is the same: the right error, no installer
// call, no relaunch, no open session and no folder left on disk.
TEST_P(UpdateRefusalTest, NothingIsInstalled) {
    const Refusal& row = GetParam();
    const QString channel = freshChannel();
    publish(channel, row.version, row.build, packageBytes(4096), row.tamper, row.terms);
    InstallerScript installer;
    EngineRun run(emulatorConfiguration(channel, installer));
    QStringList folders;
    run.engine.checkForUpdates();
    // The folder is only known while the engine holds one, so it is noted on each turn of the
    // loop. The same path may be noted many times, which does no harm, and a release refused
    // before its download may leave the list empty.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] {
        if (!run.engine.downloadFolder().isEmpty()) {
            folders << run.engine.downloadFolder();
        }
        return run.driver.ended();
    }));
    ASSERT_TRUE(run.driver.lastError);
    EXPECT_EQ(run.driver.lastError->kind, row.kind) << run.driver.lastError->message.toStdString();
    // An equal version is an answer rather than a failure, so it closes with its own step, yet the
    // driver stores an error of kind noUpdate for it too.
    EXPECT_EQ(run.driver.steps.last(),
              row.kind == UpdateError::Kind::noUpdate ? "showUpdateNotFound" : "showUpdaterError");
    EXPECT_TRUE(installer.calls().isEmpty());
    EXPECT_EQ(run.relauncher.relaunches, 0);
    EXPECT_FALSE(run.engine.sessionInProgress());
    for (const QString& folder : folders) {
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
}

// The rows are measured against the running 1.4.2 (30). 1.4.1 with build 99 is older because the
// version outranks the build, and 1.4.2 with build 29 is older by its build alone. A wrong hash
// and a wrong size share the kind packageMismatch.
INSTANTIATE_TEST_SUITE_P(
    Releases, UpdateRefusalTest,
    ::testing::Values(Refusal{"signature", "1.5.0", "1", "signature",
                              UpdateError::Kind::signatureInvalid},
                      Refusal{"hash", "1.5.0", "1", "hash", UpdateError::Kind::packageMismatch},
                      Refusal{"size", "1.5.0", "1", "size", UpdateError::Kind::packageMismatch},
                      Refusal{"older", "1.4.1", "99", "", UpdateError::Kind::olderVersion},
                      Refusal{"olderBuild", "1.4.2", "29", "", UpdateError::Kind::olderVersion},
                      Refusal{"same", "1.4.2", "30", "", UpdateError::Kind::noUpdate},
                      // Genuinely signed, for another platform or replayed after its time.
                      Refusal{"otherPlatform", "1.5.0", "1", "", UpdateError::Kind::otherPlatform,
                              "&platform=linux/arm64"},
                      Refusal{"expired", "1.5.0", "1", "", UpdateError::Kind::expired,
                              "&expires=2001-01-01T00:00:00Z"}),
    [](const auto& info) { return std::string(info.param.name); });

// The release is the project's own Debian package (made by the test package_contents); the
// installer unpacks it into a throwaway root as `dpkg --root` or apt would install it.
TEST(UpdateEngineTest, ReleasedDebianPackageIsInstalledIntoTheGivenRoot) {
    // Exactly one package must match, because both the published bytes and the expected version
    // are taken from the first entry. A second one left over from an earlier build fails here
    // instead of being picked by chance.
    const QFileInfoList packages =
        QDir(QStringLiteral(CX_TEST_PACKAGE_DIR))
            .entryInfoList({QStringLiteral("cofferix_*_amd64.deb")}, QDir::Files);
    ASSERT_EQ(packages.size(), 1) << "no package in " CX_TEST_PACKAGE_DIR;
    QFile file(packages.first().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The name has the form name_version_architecture, so field 1 between the underscores is the
    // version: cofferix_1.4.3_amd64.deb would give 1.4.3.
    const QString version = packages.first().fileName().section(QLatin1Char('_'), 1, 1);
    const QString channel = freshChannel();
    publish(channel, version, QStringLiteral("1"), file.readAll());

    QTemporaryDir root;
    InstallerScript unused;
    UpdateEngineConfiguration configuration = emulatorConfiguration(channel, unused);
    // dpkg-deb -x only unpacks the files into the given folder. It runs no maintainer scripts and
    // needs no root rights, so the test leaves the machine's own package database alone.
    configuration.installCommand = QStringList{QStringLiteral("dpkg-deb"), QStringLiteral("-x"),
                                               QStringLiteral("{file}"), root.path()};
    // Set far below any real release, so that the package counts as newer whatever version it
    // carries.
    configuration.running = {QStringLiteral("0.0.1"), QStringLiteral("1")};
    EngineRun run(std::move(configuration));
    run.checkUntilEnded();

    EXPECT_EQ(run.driver.steps, kInstalledSteps);
    ASSERT_TRUE(run.driver.found);
    EXPECT_EQ(run.driver.found->version, version);
    const QFileInfo command(root.filePath(QStringLiteral("usr/bin/Cofferix")));
    EXPECT_TRUE(command.isSymLink());
    // QFileInfo follows the link for this question, so a link whose target was not unpacked fails
    // here.
    EXPECT_TRUE(command.isExecutable()) << command.symLinkTarget().toStdString();
    // The shared library must lie in the same folder as the program the link leads to, not beside
    // the link in usr/bin.
    EXPECT_TRUE(
        QFileInfo(command.symLinkTarget()).dir().exists(QStringLiteral("libcxcore_shared.so")));
    EXPECT_EQ(run.relauncher.relaunches, 1);
}

// A newer release published, and an engine whose installer is the tree's privileged step over
// the recording script.
class PrivilegedStepTest : public ::testing::Test {
protected:
    // The release is published before the engine exists, so a test body only has to run the check.
    // The command becomes the privileged step, {sha256}, {file}, then the script with --package,
    // so the script runs only if the step accepts the package.
    PrivilegedStepTest() {
        publish(m_channel, "1.4.3", "31", m_package);
        UpdateEngineConfiguration configuration = emulatorConfiguration(m_channel, m_installer);
        configuration.installCommand = privilegedStepOver(m_installer);
        m_run = std::make_unique<EngineRun>(configuration);
    }

    // Declared in the order the constructor needs them: the channel, package and script must exist
    // before it publishes and builds the run.
    const QString m_channel = freshChannel();
    const QByteArray m_package = packageBytes(5000);
    InstallerScript m_installer;
    std::unique_ptr<EngineRun> m_run;
};

// The step installs a copy it checked itself, in a folder of its own.
TEST_F(PrivilegedStepTest, InstallsItsOwnCheckedCopy) {
    QString folder;
    // The folder is read at the ready step, while the engine still holds the package; by the end
    // of the run it may be gone.
    m_run->driver.whenReady = [&] { folder = m_run->engine.downloadFolder(); };
    m_run->checkUntilEnded();

    EXPECT_EQ(m_run->driver.steps, kInstalledSteps);
    ASSERT_EQ(m_installer.calls().size(), 1);
    const QStringList arguments = m_installer.calls().first();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], "--package");
    EXPECT_TRUE(arguments[1].startsWith("/var/tmp/cofferix-install-"))
        << arguments[1].toStdString();
    // Also fails if the ready step was never reached: folder is then empty, and every string
    // starts with the empty string.
    EXPECT_FALSE(arguments[1].startsWith(folder));
    // The script measured the file it was given, so an incomplete copy would show up here.
    EXPECT_EQ(m_installer.packageSizes(), QStringList{QString::number(m_package.size())});
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(arguments[1]).path()));
    EXPECT_EQ(m_run->relauncher.relaunches, 1);
}

// Another process of the user swaps the checked package before the step runs.
TEST_F(PrivilegedStepTest, RefusesAPackageSwappedAfterItsCheck) {
    // The ready step comes after the engine's own check and before the install. The replacement
    // has the same 5000 bytes in length, so a comparison of sizes would let it pass and only the
    // hash tells the two apart. The file is closed when the lambda returns, before the driver's
    // reply is delivered.
    m_run->driver.whenReady = [&] {
        QFile file(m_run->engine.downloadFolder() + "/cofferix-update.deb");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(m_package.size(), 'x'));
    };
    m_run->checkUntilEnded();

    ASSERT_TRUE(m_run->driver.lastError);
    EXPECT_EQ(m_run->driver.lastError->kind, UpdateError::Kind::installFailed);
    // The status is that of the step itself, as the recording script behind it was not reached.
    EXPECT_EQ(m_run->driver.lastError->message, "the installer ended with status 3");
    EXPECT_TRUE(m_installer.calls().isEmpty());
    EXPECT_EQ(m_run->relauncher.relaunches, 0);
    EXPECT_FALSE(m_run->engine.sessionInProgress());
}

// The path itself contains the text {sha256}. A second pass over the result would turn
// /tmp/{sha256}/p.deb into /tmp/ab12/p.deb, a different file, so inserted text must not be
// searched again. The last argument shows that placeholders are also replaced inside a longer
// argument.
TEST(UpdateInstallerTest, PlaceholdersAreReplacedInOnePass) {
    const UpdateInstaller installer({"step", "{sha256}", "{file}", "--at={file}:{sha256}"});
    EXPECT_EQ(
        installer.argumentsFor("/tmp/{sha256}/p.deb", "ab12"),
        QStringList({"step", "ab12", "/tmp/{sha256}/p.deb", "--at=/tmp/{sha256}/p.deb:ab12"}));
}

// The script records its call before it exits with 3, so one call is expected along with the
// error. Build 1 is lower than the running 30, but 1.4.3 outranks 1.4.2, so the release is still
// offered.
TEST(UpdateEngineTest, FailedInstallerLeavesNoSessionAndNoRelaunch) {
    const QString channel = freshChannel();
    publish(channel, "1.4.3", "1", packageBytes(100));
    InstallerScript installer(3);
    EngineRun run(emulatorConfiguration(channel, installer));
    run.checkUntilEnded();
    EXPECT_EQ(installer.calls().size(), 1);
    ASSERT_TRUE(run.driver.lastError);
    EXPECT_EQ(run.driver.lastError->kind, UpdateError::Kind::installFailed);
    EXPECT_EQ(run.relauncher.relaunches, 0);
    EXPECT_FALSE(run.engine.sessionInProgress());
}

// The scheme is tested at both entrances: startUpdater returns false, and a check made in spite of
// that ends in insecureURL. The request log can be compared with empty because no other test uses
// this channel.
TEST(UpdateEngineTest, PlainHttpFeedIsRefusedWithoutARequest) {
    const QString channel = freshChannel();
    InstallerScript installer;
    UpdateEngineConfiguration configuration = emulatorConfiguration(channel, installer);
    configuration.baseURL.replace("https://", "http://");
    EngineRun run(configuration);
    QString reason;
    EXPECT_FALSE(run.engine.startUpdater(&reason));
    run.checkUntilEnded();
    ASSERT_TRUE(run.driver.lastError);
    EXPECT_EQ(run.driver.lastError->kind, UpdateError::Kind::insecureURL);
    EXPECT_TRUE(apitest::loggedRequests("/channels/" + channel).empty());
}

struct HostileFeed {
    const char* name;
    std::string body;
};

// Cases print by name.
void PrintTo(const HostileFeed& row, std::ostream* out) {
    *out << row.name;
}

class HostileFeedTest : public ::testing::TestWithParam<HostileFeed> {};

// The fault answers this channel's feed address with the row's body and status 200, so only the
// content can be the reason for the error. No release is published.
TEST_P(HostileFeedTest, EndsInTheErrorStep) {
    const QString channel = freshChannel();
    const std::string path = "/channels/" + channel.toStdString() + "/linux/amd64/appcast.json";
    apitest::ScopedFault fault({{"path", path}, {"status", 200}, {"body", GetParam().body}});
    InstallerScript installer;
    EngineRun run(emulatorConfiguration(channel, installer));
    run.checkUntilEnded();
    ASSERT_TRUE(run.driver.lastError);
    EXPECT_EQ(run.driver.lastError->kind, UpdateError::Kind::feedInvalid);
    EXPECT_TRUE(installer.calls().isEmpty());
}

// The bodies fail for different reasons, but the engine reports them all as feedInvalid;
// UpdateFeedTest tells the reasons apart. The large body is 71680 spaces and an empty object,
// which is valid JSON, as leading spaces are allowed.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HostileFeedTest,
    ::testing::Values(HostileFeed{"notJson", "<html>"},
                      HostileFeed{"missingField", R"({"version":"9.0","build":"1"})"},
                      HostileFeed{"tooLarge", std::string(70 * 1024, ' ') + "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The feed is genuine and announces 100 bytes, but the package's address answers with 5000. The
// engine must stop at the announced size and not report the surplus to the driver.
TEST(UpdateEngineTest, PackageLongerThanAnnouncedIsRefused) {
    const QString channel = freshChannel();
    const auto record = publish(channel, "1.4.3", "1", packageBytes(100));
    const QString url = QString::fromStdString(record["url"].get<std::string>());
    // The fault matches on the path alone, so the origin in front of /packages/ is cut off the
    // record's address.
    const std::string path = url.mid(url.indexOf("/packages/")).toStdString();
    apitest::ScopedFault fault({{"path", path}, {"status", 200}, {"body", std::string(5000, 'x')}});
    InstallerScript installer;
    EngineRun run(emulatorConfiguration(channel, installer));
    run.checkUntilEnded();
    ASSERT_TRUE(run.driver.lastError);
    EXPECT_EQ(run.driver.lastError->kind, UpdateError::Kind::packageMismatch);
    EXPECT_LE(run.driver.received, 100u);
    EXPECT_TRUE(installer.calls().isEmpty());
}

TEST(UpdateEngineTest, AutomaticChecksRunAtOnceAndEveryDay) {
    const QString channel = freshChannel();
    InstallerScript installer;
    dispatch::testing::FakeClock clock;
    // The scope comes before the run, so the engine is built under the fake clock and destroyed
    // before the real one returns.
    dispatch::testing::MainClockScope scope(clock);
    EngineRun run(emulatorConfiguration(channel, installer));
    const QString path = "/channels/" + channel + "/linux/amd64/appcast.json";
    auto checks = [&] { return apitest::loggedRequests(path).size(); };

    run.engine.setAutomaticallyChecksForUpdates(true);
    // A silent check gives the driver no closing step, so ended() would stay false; the end is
    // seen from isBusy instead.
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !run.engine.isBusy(); }));
    EXPECT_EQ(checks(), 1u);
    // A background check that finds nothing shows nothing.
    EXPECT_TRUE(run.driver.steps.isEmpty());
    // One minute short of the interval must start nothing, and the next minute completes it
    // exactly. An interval that is too short fails the first count, one that is too long the
    // second.
    clock.advance(UpdateEngine::kCheckInterval - std::chrono::minutes(1));
    EXPECT_EQ(checks(), 1u);
    clock.advance(std::chrono::minutes(1));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !run.engine.isBusy(); }));
    EXPECT_EQ(checks(), 2u);
}

}  // namespace
