/*
 * Checks the log lines written for file actions by sending a logger's output into a capture and
 * reading the lines back. Both message tests look for one complete line, then check its level and
 * its ending, so extra text after the counts would fail. The last test fixes the names and numeric
 * values of the actions.
 */
#include <gtest/gtest.h>

#include "api/testing/RecordingDoubles.h"
#include "browser/models/FilesActionLogger.h"

using namespace cofferix;

namespace {

// The paths need not exist, since just the number of URLs reaches the log.
QList<QUrl> fileUrls(int count) {
    QList<QUrl> urls;
    for (int index = 0; index < count; ++index) {
        urls << QUrl::fromLocalFile(QStringLiteral("/locker/file-%1.txt").arg(index));
    }
    return urls;
}

// The one line of the capture that holds `text`, empty when not exactly one does.
std::string onlyLineWith(const apitest::LogCapture& log, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : log.lines()) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    // Two matches count as none, so a message that is logged twice fails the caller's check.
    return found.size() == 1 ? found.front() : std::string();
}

}  // namespace

TEST(FilesActionLogger, TheSuccessLineCountsSucceededAndSelectedAtInfo) {
    apitest::LogCapture log;
    // The selected URLs go first and the succeeded ones second, the reverse of the order in the
    // line. The different counts, 5 and 3, would show a swap.
    FilesActionLogger(&log.logger())
        .successMessage(FileActionLogType::copy, fileUrls(5), fileUrls(3));
    const std::string line =
        onlyLineWith(log, "Action type - copy, succeeded urls count - 3, selected urls count - 5");
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find("[Info]"), std::string::npos) << line;
    EXPECT_TRUE(
        line.ends_with("> Action type - copy, succeeded urls count - 3, selected urls count - 5"))
        << line;
}

TEST(FilesActionLogger, TheFailureLineLeavesTheErrorOutAtError) {
    apitest::LogCapture log;
    FilesActionLogger(&log.logger())
        .errorMessage(FileActionLogType::deleteAction,
                      QStringLiteral("secret-path-in-error /home/someone"), fileUrls(2),
                      fileUrls(2));
    const std::string line =
        onlyLineWith(log, "Action type - delete, failed urls count - 2, selected urls count - 2");
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find("[Error]"), std::string::npos) << line;
    EXPECT_TRUE(
        line.ends_with("> Action type - delete, failed urls count - 2, selected urls count - 2"))
        << line;
    // Searches the whole capture, so the error text must not turn up on another line either.
    EXPECT_EQ(log.count("secret-path-in-error"), 0u);
}

TEST(FilesActionLogger, TheActionsAreWrittenByTheirNames) {
    EXPECT_EQ(fileActionLogText(FileActionLogType::deleteAction), QStringLiteral("delete"));
    EXPECT_EQ(fileActionLogText(FileActionLogType::copy), QStringLiteral("copy"));
    // The numbers are fixed as well as the names, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(FileActionLogType::deleteAction), 0);
    EXPECT_EQ(static_cast<int>(FileActionLogType::copy), 1);
}
