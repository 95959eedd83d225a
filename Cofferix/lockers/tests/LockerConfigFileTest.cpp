// The configuration file of a locker folder: the identifier-reading rule, the exact bytes written,
// folders made only by writes, and the configuration versions.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>
#include <vector>

#include "api/records/JsonReader.h"
#include "api/testing/RecordingDoubles.h"
#include "common/CommonError.h"
#include "lockers/records/ConfigReaderWriter.h"
#include "lockers/records/ConfigVersion.h"
#include "lockers/records/LockerFileError.h"
#include "lockers/records/LockerPaths.h"
#include "lockers/testing/LockerFolders.h"

namespace {

using cofferix::ConfigReaderWriter;
using cofferix::ConfigVersion;
using cofferix::LockerPaths;

constexpr const char* kDecodeItem = "Error: trying to decode ItemContainerConfig";
constexpr const char* kDecodeConfig = "Error: trying to decode Config";

enum class Outcome { id, configParsingFailed, readError };

struct IdCase {
    const char* name;
    QByteArray content;  // the file's bytes; ignored for a folder
    bool folderInPlace;
    Outcome outcome;
    std::string id;
};

QByteArray largeJson() {
    return QByteArray("{\"GUID\":\"0a1b\",\"pad\":\"") + QByteArray(100 * 1024, 'x') + "\"}";
}

const std::vector<IdCase>& idCases() {
    static const std::vector<IdCase> cases = {
        {"UpperCaseGuid", R"({"GUID":"0A1B2C3D-AAAA-BBBB-CCCC-DDDDEEEEFFFF"})", false, Outcome::id,
         "0a1b2c3d-aaaa-bbbb-cccc-ddddeeeeffff"},
        {"ExtraMembers", R"({"Extra":[1,2],"GUID":"0a1b","More":null})", false, Outcome::id,
         "0a1b"},
        {"ConfigShapedWithTextCryptoVersion",
         R"({"GUID":"0A1B","ContainerConfigVersion":2,"CryptoConfigVersion":"1","Users":[]})",
         false, Outcome::id, "0a1b"},
        {"GuidNumber", R"({"GUID":5})", false, Outcome::configParsingFailed, ""},
        {"GuidNull", R"({"GUID":null})", false, Outcome::configParsingFailed, ""},
        {"EmptyFile", "", false, Outcome::configParsingFailed, ""},
        {"NotJson", "GUID=0a1b", false, Outcome::configParsingFailed, ""},
        {"JsonArray", R"([{"GUID":"0a1b"}])", false, Outcome::configParsingFailed, ""},
        {"LargerThan64KiB", largeJson(), false, Outcome::configParsingFailed, ""},
        {"FolderInPlace", "", true, Outcome::readError, ""},
    };
    return cases;
}

// Every path below `root` with its size, to see that a read changes nothing.
QStringList snapshot(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << path + QLatin1Char(':') + QString::number(QFileInfo(path).size());
    }
    entries.sort();
    return entries;
}

void PrintTo(const IdCase& row, std::ostream* out) {
    *out << row.name;
}

class LockerConfigIdTest : public testing::TestWithParam<IdCase> {};

TEST_P(LockerConfigIdTest, ReadsTheIdentifierOrFailsAfterBothDecodeLogs) {
    const IdCase& row = GetParam();
    lockerstest::LockerFolders folders;
    QUrl locker;
    if (row.folderInPlace) {
        locker = folders.makeFolder("In Place.locker");
        QDir().mkpath(LockerPaths(locker).configPath());
    } else {
        locker = folders.makeLocker("Locker.locker", row.content);
    }
    const QStringList before = snapshot(folders.root());
    apitest::LogCapture log;
    ASSERT_TRUE(ConfigReaderWriter::configExists(locker));

    const ConfigReaderWriter reader(locker, log.logger());
    switch (row.outcome) {
        case Outcome::id:
            EXPECT_EQ(reader.lockerId(), row.id);
            EXPECT_EQ(log.count(kDecodeItem), 0u);
            break;
        case Outcome::configParsingFailed:
            try {
                reader.lockerId();
                ADD_FAILURE() << "no error";
            } catch (const cofferix::CommonError& error) {
                EXPECT_EQ(error.kind(), cofferix::CommonError::Case::configParsingFailed);
            }
            EXPECT_EQ(log.count(kDecodeItem), 1u);
            EXPECT_EQ(log.count(kDecodeConfig), 1u);
            break;
        case Outcome::readError:
            EXPECT_THROW(reader.lockerId(), cofferix::LockerFileError);
            break;
    }

    // The same rule through the logging entry point: an identifier, or a logged failure.
    const auto id = ConfigReaderWriter::lockerIdFromConfig(locker, log.logger());
    if (row.outcome == Outcome::id) {
        EXPECT_EQ(id, row.id);
    } else {
        EXPECT_FALSE(id);
        EXPECT_EQ(
            log.count(row.outcome == Outcome::readError ? "Could not read the file"
                                                        : "Error - could not read config file"),
            1u);
    }
    EXPECT_EQ(snapshot(folders.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, LockerConfigIdTest, testing::ValuesIn(idCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LockerConfigFile, AReaderOfAFolderWithoutCipherFolderCreatesNothing) {
    lockerstest::LockerFolders folders;
    const QUrl locker = folders.makeFolder("Bare.locker");
    apitest::LogCapture log;

    EXPECT_FALSE(ConfigReaderWriter::configExists(locker));
    EXPECT_THROW(ConfigReaderWriter(locker, log.logger()).lockerId(), cofferix::LockerFileError);
    EXPECT_FALSE(ConfigReaderWriter::lockerIdFromConfig(locker, log.logger()));
    EXPECT_FALSE(ConfigReaderWriter(locker, log.logger()).fullConfig());
    EXPECT_FALSE(QFileInfo::exists(LockerPaths(locker).cipherFolderPath()));
}

TEST(LockerConfigFile, WritesExactlyTheLowerCaseGuidAndMakesTheMissingFolders) {
    lockerstest::LockerFolders folders;
    // Neither the locker folder nor its cipher folder exists yet.
    const QUrl locker = QUrl::fromLocalFile(folders.root() + "/parent/New.locker");
    apitest::LogCapture log;
    const ConfigReaderWriter writer(locker, log.logger());

    writer.writeToDisk({"0A1B2C3D-AAAA-BBBB-CCCC-DDDDEEEEFFFF"});

    EXPECT_EQ(lockerstest::LockerFolders::readFile(LockerPaths(locker).configPath()),
              QByteArray(R"({"GUID":"0a1b2c3d-aaaa-bbbb-cccc-ddddeeeeffff"})"));
    EXPECT_EQ(log.count("Writing to config file"), 1u);
    EXPECT_EQ(writer.lockerId(), "0a1b2c3d-aaaa-bbbb-cccc-ddddeeeeffff");
    // Only the file itself: the atomic write leaves no temporary file beside it.
    EXPECT_EQ(QDir(LockerPaths(locker).cipherFolderPath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"_locker.config"});
}

TEST(LockerConfigFile, AFailedWriteIsThrownAndCreateOnlyLogsIt) {
    lockerstest::LockerFolders folders;
    const QUrl locker = folders.makeFolder("Blocked.locker");
    // A plain file where the cipher folder belongs.
    lockerstest::LockerFolders::writeFile(LockerPaths(locker).cipherFolderPath(), "not a folder");
    apitest::LogCapture log;
    const ConfigReaderWriter writer(locker, log.logger());

    EXPECT_THROW(writer.writeToDisk({"0a1b"}), cofferix::LockerFileError);
    EXPECT_NO_THROW(writer.create({"0a1b"}));
    EXPECT_EQ(log.count("Failed to create write config"), 1u);
    EXPECT_EQ(lockerstest::LockerFolders::readFile(LockerPaths(locker).cipherFolderPath()),
              QByteArray("not a folder"));
}

TEST(LockerConfigFile, TheMigrationReadsOnlyAWholeConfig) {
    lockerstest::LockerFolders folders;
    const QUrl older = folders.makeLocker(
        "Older.locker", R"({"GUID":"0A1B","ContainerConfigVersion":2,"CryptoConfigVersion":1,)"
                        R"("ContainerEncryptionPublicKey":"e","ContainerSigningPublicKey":"s",)"
                        R"("Users":[{"MappingId":"m","ShareInfo":"i","ContainerConfig":"c"}]})");
    const QUrl current = folders.makeLocker("Current.locker", R"({"GUID":"0a1b"})");
    apitest::LogCapture log;

    const auto config = ConfigReaderWriter(older, log.logger()).fullConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->uuid, "0A1B");
    EXPECT_EQ(config->configVersion, 2);
    ASSERT_EQ(config->users.size(), 1u);
    EXPECT_EQ(config->users[0].containerConfig, "c");
    EXPECT_FALSE(ConfigReaderWriter(current, log.logger()).fullConfig());
    EXPECT_EQ(log.count(kDecodeConfig), 1u);
}

TEST(ConfigVersionRecord, OnlyTheThreeTextsReadAndTheyOrderByText) {
    struct Row {
        const char* text;
        std::optional<ConfigVersion> version;
    };
    for (const Row& row :
         {Row{"1.0.0", ConfigVersion::v1}, Row{"2.0.0", ConfigVersion::v2},
          Row{"3.0.0", ConfigVersion::v3}, Row{"4.0.0", std::nullopt}, Row{"3.0", std::nullopt},
          Row{"3", std::nullopt}, Row{"", std::nullopt}}) {
        EXPECT_EQ(api::enumFromRaw<ConfigVersion>(row.text), row.version) << row.text;
    }
    EXPECT_LT(ConfigVersion::v1, ConfigVersion::v2);
    EXPECT_LT(ConfigVersion::v2, ConfigVersion::v3);
    EXPECT_FALSE(ConfigVersion::v3 < ConfigVersion::v3);
    EXPECT_EQ(cofferix::kCurrentConfigVersion, ConfigVersion::v3);
}

}  // namespace
