#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "LogTestSupport.h"
#include "VexoLogger/VexoLogWriter.h"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using vexotest::fileNames;
using vexotest::lines;

class LogFilesTest : public ::testing::Test {
protected:
    std::shared_ptr<VexoLogFileManager> manager(const std::filesystem::path& folder) {
        return std::make_shared<VexoLogFileManager>(Bundle::main(), "", folder, clock.function());
    }
    // A log file named at the clock's time now minus `age`, of `size` bytes.
    std::filesystem::path seed(std::chrono::milliseconds age, std::uintmax_t size) {
        clock.advance(-age);
        const auto path = folder.path() / manager(folder.path())->newLogFileName();
        clock.advance(age);
        std::ofstream(path) << std::string(size - 1, 's') << '\n';
        return path;
    }

    vexotest::ManualClock clock;
    cxtest::TempDir folder;
};

TEST_F(LogFilesTest, LinesAreWrittenAsTheyAreWithOneLineBreak) {
    VexoLogWriter writer(manager(folder.path()));
    writer.write("one\n");
    writer.write("two\nthree");
    writer.write("");
    writer.drain();
    const auto file = writer.currentLogFileInfo();
    ASSERT_TRUE(file);
    EXPECT_EQ(lines(file->filePath), (std::vector<std::string>{"one", "two", "three", ""}));
}

TEST_F(LogFilesTest, AFileIsClosedAtOneMebibyte) {
    VexoLogWriter writer(manager(folder.path()));
    const std::string line(1023, 'x');  // 1 KiB with its line break
    for (int i = 0; i < 1023; ++i) {
        writer.write(line);
    }
    writer.drain();
    const auto first = writer.currentLogFileInfo()->filePath;
    EXPECT_EQ(std::filesystem::file_size(first), 1024u * 1024u - 1024u);

    writer.write(line);
    clock.advance(1ms);
    writer.write("next");
    writer.drain();
    const auto second = writer.currentLogFileInfo()->filePath;
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::file_size(first), 1024u * 1024u);
    EXPECT_EQ(lines(second), (std::vector<std::string>{"next"}));
}

TEST_F(LogFilesTest, AFileIsClosedWhenItsNameIsADayOld) {
    VexoLogWriter writer(manager(folder.path()));
    writer.write("day one");
    writer.drain();
    const auto first = writer.currentLogFileInfo()->filePath;

    clock.advance(24h - 1ms);
    EXPECT_EQ(writer.currentLogFileInfo()->filePath, first);
    clock.advance(1ms);
    writer.write("day two");
    writer.drain();
    const auto second = writer.currentLogFileInfo()->filePath;
    EXPECT_NE(second, first);
    EXPECT_EQ(lines(first), (std::vector<std::string>{"day one"}));
    EXPECT_EQ(lines(second), (std::vector<std::string>{"day two"}));
}

struct RetentionCase {
    std::string name;
    // The seeds' ages; a negative age names a file after the clock's time.
    std::vector<std::chrono::milliseconds> ages;
};

class RetentionTest : public LogFilesTest, public ::testing::WithParamInterface<RetentionCase> {};

TEST_P(RetentionTest, AtMostFiveFilesOfTwentyMebibytesRemainWithTheCurrentOne) {
    for (const auto age : GetParam().ages) {
        seed(age, 4 * 1024 * 1024);
    }
    VexoLogWriter writer(manager(folder.path()));
    writer.write("current");
    writer.drain();
    const auto current = writer.currentLogFileInfo()->filePath;

    ASSERT_TRUE(std::filesystem::exists(current));
    EXPECT_EQ(lines(current), (std::vector<std::string>{"current"}));
    const auto names = fileNames(folder.path());
    EXPECT_EQ(names.size(), 5u);
    std::uintmax_t total = 0;
    for (const auto& name : names) {
        total += std::filesystem::file_size(folder.path() / name);
    }
    EXPECT_LE(total, 20u * 1024u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RetentionTest,
    ::testing::Values(RetentionCase{"OlderSeeds", {1h, 2h, 3h, 4h, 5h, 6h, 7h}},
                      RetentionCase{"SeedsNamedLater", {-1h, -2h, -3h, -4h, -5h, -6h, -7h}}),
    [](const auto& info) { return info.param.name; });

struct StartCase {
    std::string name;
    std::chrono::milliseconds age;
    std::uintmax_t size;
    bool continued;
};

class StartTest : public LogFilesTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, AStartContinuesTheNewestFileBelowBothLimits) {
    seed(GetParam().age + 1h, 10);
    const auto newest = seed(GetParam().age, GetParam().size);
    VexoLogWriter writer(manager(folder.path()));
    writer.write("after start");
    writer.drain();
    EXPECT_EQ(writer.currentLogFileInfo()->filePath == newest, GetParam().continued);
    EXPECT_EQ(lines(writer.currentLogFileInfo()->filePath).back(), "after start");
}

INSTANTIATE_TEST_SUITE_P(Table, StartTest,
                         ::testing::Values(StartCase{"Open", 1h, 100, true},
                                           StartCase{"DayOld", 24h, 100, false},
                                           StartCase{"Full", 1h, 1024 * 1024, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LogFilesTest, FoldersArePrivateAndSoAreFiles) {
    const auto logs = folder.path() / "cache" / "Logs";
    VexoLogWriter writer(manager(logs));
    const auto file = writer.currentLogFileInfo();
    ASSERT_TRUE(file);
    struct stat status {};
    ASSERT_EQ(::stat(logs.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((folder.path() / "cache").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(file->filePath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(LogFilesTest, ATakenNameGetsANumber) {
    const auto taken = seed(0ms, 2 * 1024 * 1024);  // too big to continue
    VexoLogWriter writer(manager(folder.path()));
    const auto file = writer.currentLogFileInfo();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filePath.filename(), "Cofferix 2025-01-31 09-15-02-125 1.log");
    EXPECT_TRUE(std::filesystem::exists(taken));
}

TEST_F(LogFilesTest, AFolderThatCannotBeMadeLeavesNoLogAndOneMessage) {
    std::ofstream(folder.path() / "file") << "in the way";
    VexoLogWriter writer(manager(folder.path() / "file" / "Logs"));
    ::testing::internal::CaptureStderr();
    writer.write("lost");
    writer.write("lost too");
    writer.drain();
    EXPECT_FALSE(writer.currentLogFileInfo());
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_EQ(error.find("cannot create"), error.rfind("cannot create")) << error;
}

}  // namespace
}  // namespace vexo
