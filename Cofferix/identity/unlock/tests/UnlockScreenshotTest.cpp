// Starts Cofferix on Xvfb for a signed-in user with keys and checks the picture of its window: the
// master-password screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTextStream>
#include <nlohmann/json.hpp>

#include "StoredIdentity.h"
#include "api/testing/RecordingDoubles.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"
#include "tools/testing/PictureChecks.h"

namespace unlocktest {
namespace {

// The emulator of the test fixture, as its info file names it.
std::pair<QString, QString> emulatorOriginAndCa() {
    // Returns two empty strings after a recorded failure if the file can't be opened. EXPECT is
    // used because ASSERT can't return from a function that has a result.
    QFile info(qEnvironmentVariable("COFFERIX_EMULATOR_INFO"));
    EXPECT_TRUE(info.open(QIODevice::ReadOnly)) << "the emulator fixture is not running";
    QString origin, ca;
    for (const QString& line : QString::fromUtf8(info.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("url="))) {
            origin = line.mid(4);
            // Removes all trailing slashes, so an origin ending in "//" loses both.
            while (origin.endsWith(u'/')) {
                origin.chop(1);
            }
        } else if (line.startsWith(QStringLiteral("ca="))) {
            ca = line.mid(3);
        }
    }
    return {origin, ca};
}

// Points every listed service at the one emulator origin. A failed ASSERT in here ends only this
// function, not the test that called it.
void writeConfig(const QString& path) {
    const auto [origin, ca] = emulatorOriginAndCa();
    nlohmann::json config;
    for (const char* key : {"accountBaseURL", "accountStagingBaseURL", "cloudStorageBaseURL",
                            "cloudStorageStagingBaseURL", "updates.baseURL", "remoteConfig.baseURL",
                            "crashReports.baseURL", "analytics.baseURL", "marketing.baseURL"}) {
        config[key] = origin.toStdString();
    }
    config["caBundle"] = ca.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(config.dump()));
}

// Writes the settings before the program starts, into the "Cofferix" folder below the given
// configuration home. The user's uuid equals the identity_id that StoredIdentity::identity()
// writes, and the user's salt is the one the keys were encrypted with, so the two entries belong
// together. The store is local and is gone when the function returns, before the other process is
// launched.
void seedUserWithKeys(const QString& configHome) {
    apitest::LogCapture log;
    cofferix::PersistentStorage settings(
        cofferix::SettingsFile(configHome + QStringLiteral("/Cofferix"), log.logger()),
        log.logger());
    const auto identity = StoredIdentity::make("master password", "RECOVERY", saltBytes(5));
    const nlohmann::json user{{"id", 90210},
                              {"email", "someone@example.com"},
                              {"salt", identity.salt},
                              {"created_at", "2024-01-02T03:04:05+0000"},
                              {"updated_at", "2024-01-02T03:04:05+0000"},
                              {"verified", true},
                              {"uuid", "00000000-0000-4000-8000-000000000001"}};
    settings.set(cofferix::defaultsKeys::currentUserData, QByteArray::fromStdString(user.dump()));
    settings.set(cofferix::defaultsKeys::currentUserIdentityData,
                 QByteArray::fromStdString(identity.identity().dump()));
}

TEST(UnlockScreenshot, TheWindowShowsTheMasterPasswordScreenOfAUserWithKeys) {
    const QString folder = QStringLiteral(OUTPUT_DIR);
    // Clears the previous run's output, so an old picture can't satisfy the checks when no new one
    // is written.
    QDir(folder).removeRecursively();
    for (const char* sub : {"home", "config", "data", "cache", "state"}) {
        ASSERT_TRUE(QDir().mkpath(folder + u'/' + QLatin1String(sub)));
    }
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/runtime")));
    // Access for the owner alone, mode 0700, is what the XDG base directory rules require of a
    // runtime directory.
    QFile::setPermissions(folder + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    seedUserWithKeys(folder + QStringLiteral("/config"));
    writeConfig(folder + QStringLiteral("/cofferix.json"));

    QProcess shot;
    // Joins error output to standard output, so the readAll() in the failure message below shows
    // both.
    shot.setProcessChannelMode(QProcess::MergedChannels);
    shot.start(QStringLiteral(UNLOCK_SHOT), {QStringLiteral(BUILD_DIR), folder});
    // Allows 150 seconds, since the default of waitForFinished() is only 30.
    ASSERT_TRUE(shot.waitForFinished(150000)) << "unlock-shot did not finish";
    ASSERT_EQ(shot.exitCode(), 0) << shot.readAll().toStdString();

    const QImage image(folder + QStringLiteral("/unlock-screen.png"));
    // A missing or unreadable file gives a null image, which must be ruled out before its size and
    // pixels are used.
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(cofferixtest::isOneColour(image));
    // The password pane is the right half: its title and subtitle are bright text.
    const QRect pane(image.width() / 2, image.height() / 4, image.width() / 2, image.height() / 2);
    // The rectangle leaves out the top and bottom quarters. For a picture of 1280 by 800 it starts
    // at (640, 200) and measures 640 by 400. Text on the left half therefore can't make this check
    // pass.
    EXPECT_GT(cofferixtest::brightPixels(image, pane, 180), 100) << "no text on the password pane";
}

}  // namespace
}  // namespace unlocktest

// GoogleTest goes first to take its own flags out of argv before Qt reads the arguments. A
// QCoreApplication is enough because this process only loads a QImage and opens no window.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
