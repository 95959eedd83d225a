#include <gtest/gtest.h>

#include <QtGlobal>
#include <algorithm>
#include <fstream>
#include <thread>

#include "LogTestSupport.h"
#include "VexoLogger/Logger.h"
#include "VexoLogger/QtMessages.h"
#include "VexoLogger/VexoLogWriter.h"

namespace vexo {
namespace {

using vexotest::lines;
using vexotest::SharedLoggerScope;

bool contains(const std::vector<std::string>& all, const std::string& part) {
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

TEST(LoggerTest, TheLogFileBeforeAnyLineIsTheOneAppLoggerWrites) {
    const auto file = Logger::logFileURL();
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::filesystem::exists(*file));
    EXPECT_EQ(file->parent_path(), *userCachesFolder() / "com.cofferix.Cofferix" / "Logs");

    appLogger().info("written by appLogger");
    drainLogs();
    EXPECT_EQ(Logger::logFileURL(), file);
    EXPECT_TRUE(contains(lines(*file), "[Info] [main] > written by appLogger"));
}

TEST(LoggerTest, QtMessagesGoToAppLoggerAtTheirLevels) {
    installQtMessageHandler();
    qDebug("qt debug");
    qWarning("qt warning");
    qCritical("qt critical");
    qInstallMessageHandler(nullptr);
    drainLogs();
    const auto written = lines(*Logger::logFileURL());
    EXPECT_TRUE(contains(written, "[Debug] [main] > qt debug"));
    EXPECT_TRUE(contains(written, "[Warning] [main] > qt warning"));
    EXPECT_TRUE(contains(written, "[Error] [main] > qt critical"));
}

TEST(LoggerTest, ALevelPassesItsOwnAndMoreSevereCalls) {
    cxtest::TempDir folder;
    const auto bundle = std::make_shared<const Bundle>("com.example.levels", std::nullopt);
    Logger logger(bundle, "", folder.path(), LogLevel::info, LogLevel::off);
    logger.verbose("verbose");
    logger.debug("debug");
    logger.info("info");
    logger.warning("warning");
    logger.error("error");
    logger.info(7);
    drainLogs();
    const auto written = lines(logger.proxy().fileLogger().currentLogFileInfo()->filePath);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_TRUE(written[0].ends_with(" [levels] [Info] [main] > info"));
    EXPECT_TRUE(written[1].ends_with(" [levels] [Warning] [main] > warning"));
    EXPECT_TRUE(written[2].ends_with(" [levels] [Error] [main] > error"));
    EXPECT_TRUE(written[3].ends_with(" [levels] [Info] [main] > 7"));
    EXPECT_EQ(logger.logsDirectory(), folder.path());
}

TEST(LoggerTest, APastTimestampIsKeptAndASynchronousCallIsWrittenOnReturn) {
    cxtest::TempDir folder;
    const auto bundle = std::make_shared<const Bundle>("com.example.past", std::nullopt);
    Logger logger(bundle, "", folder.path(), LogLevel::verbose, LogLevel::off);
    logger.info("then", LogCall{.timestamp = vexotest::ManualClock().now(), .asynchronous = false});
    const auto written = lines(logger.proxy().fileLogger().currentLogFileInfo()->filePath);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], "2025-01-31 09:15:02.125 +0100 [past] [Info] [main] > then");
}

// A value with a line break (as a URL's "%0A" decodes to) logged in a message or as an argument:
// it stays on its caller's line, and no line of its own is forged.
TEST(LoggerTest, ALoggedLineBreakCannotForgeALine) {
    cxtest::TempDir folder;
    const auto bundle = std::make_shared<const Bundle>("com.example.forge", std::nullopt);
    Logger logger(bundle, "", folder.path(), LogLevel::verbose, LogLevel::off);
    const std::string forged = "a\n2025-01-31 09:15:02.125 +0100 [Error] [main] > forged\r\x1b[2J";
    logger.info("Refused folder '" + forged + "'");
    logger.warning(std::string("x\ny"));
    drainLogs();
    const auto written = lines(logger.proxy().fileLogger().currentLogFileInfo()->filePath);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(written[0].ends_with(
        " [forge] [Info] [main] > Refused folder 'a\\n2025-01-31 09:15:02.125 +0100 [Error] "
        "[main] > forged\\r\\x1B[2J'"))
        << written[0];
    EXPECT_TRUE(written[1].ends_with(" [forge] [Warning] [main] > x\\ny")) << written[1];
}

TEST(AnnouncementTest, AMainBundleLoggerNamesItsBundleLevelAndFile) {
    SharedLoggerScope shared;
    cxtest::TempDir folder;
    Logger logger(Bundle::main(), "", folder.path(), defaultFileVexoLogLevel(),
                  defaultConsoleVexoLogLevel());
    const auto file = logger.proxy().fileLogger().currentLogFileInfo();
    ASSERT_TRUE(file);
    const auto written = shared.writtenLines();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_TRUE(written[0].ends_with("[Info] [main] > New logger instance:"));
    EXPECT_TRUE(written[1].starts_with("\tBundle: Cofferix, Version: ")) << written[1];
    EXPECT_TRUE(written[1].ends_with(" ")) << written[1];
    EXPECT_NE(written[1].find(" Build: "), std::string::npos) << written[1];
    EXPECT_EQ(written[2], "\tFile log level: Verbose");
    EXPECT_EQ(written[3], "\tLog file: " + file->filePath.string());
}

// The lines announcing a logger of the bundle "com.example.kit" with that build.
std::vector<std::string> kitAnnouncement(const std::string& build) {
    SharedLoggerScope shared;
    cxtest::TempDir folder;
    const auto bundle = std::make_shared<const Bundle>(
        "com.example.kit", Bundle::InfoDictionary{{"CFBundleVersion", build}});
    Logger logger(bundle, "", folder.path(), defaultFileVexoLogLevel(),
                  defaultConsoleVexoLogLevel());
    return shared.writtenLines();
}

TEST(AnnouncementTest, AnotherBundleHasNoLogFilePiece) {
    const auto written = kitAnnouncement("77");
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], "\tBundle: kit, Build: 77 ");
    EXPECT_EQ(written[2], "\tFile log level: Verbose");
}

TEST(AnnouncementTest, NoFileShowsUnknown) {
    SharedLoggerScope shared;
    cxtest::TempDir folder;
    std::ofstream(folder.path() / "file") << "in the way";
    ::testing::internal::CaptureStderr();
    Logger logger(Bundle::main(), "", folder.path() / "file" / "Logs", defaultFileVexoLogLevel(),
                  defaultConsoleVexoLogLevel());
    ::testing::internal::GetCapturedStderr();
    const auto written = shared.writtenLines();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "\tLog file: Unknown");
}

TEST(AnnouncementTest, ItsOwnLineBreaksStayAndThoseOfItsPiecesAreEscaped) {
    const auto written = kitAnnouncement("77\n\tLog file: /forged");
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], "\tBundle: kit, Build: 77\\n\\tLog file: /forged ");
    EXPECT_EQ(written[2], "\tFile log level: Verbose");
}

TEST(AnnouncementTest, ALoggerMadeOffAnyQueueIsNotAnnounced) {
    SharedLoggerScope shared;
    cxtest::TempDir folder;
    std::thread([&] {
        Logger logger(Bundle::main(), "", folder.path(), defaultFileVexoLogLevel(),
                      defaultConsoleVexoLogLevel());
    }).join();
    EXPECT_TRUE(shared.writtenLines().empty());
}

}  // namespace
}  // namespace vexo
