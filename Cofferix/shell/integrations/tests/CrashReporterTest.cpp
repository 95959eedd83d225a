/*
 * Runs CrashReporter against the emulator and checks what arrives there, what is logged and what
 * is sent again. Each test takes a fresh project and temporary folder, so reports and crash files
 * don't mix between tests. A ReporterRun stands for one launch: several runs over the same folder
 * show what the reporter remembers from launch to launch. Uploads are answered through the main
 * queue, so the tests run it until onUploadFinished has filled answers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "IntegrationsTestSupport.h"
#include "UpdateTestSupport.h"
#include "api/testing/EmulatorAccount.h"
#include "api/testing/RecordingDoubles.h"
#include "common/CommonError.h"
#include "dispatch/testing/MainLoop.h"
#include "shell/integrations/CrashReporter.h"

using namespace cofferix;
using namespace integrationtest;

namespace {

CXSecretBytes secret(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return CXSecretBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
}

QString apiKey() {
    return updatetest::emulatorInfoValue("crash_reports_api_key");
}

// One start of the application: a fresh reporter over the same folders.
struct ReporterRun {
    ReporterRun(const QString& project, const QTemporaryDir& folders)
        : reporter({projectURL(project), apitest::emulator().ca, folders.filePath("cache"),
                    folders.filePath("crash_stacktrace.log"), "1.4.2", "Linux test"},
                   log.logger()) {
        // The callback holds this, so a ReporterRun must stay where it was built and not be copied
        // or moved.
        reporter.onUploadFinished = [this](bool sent) { answers.push_back(sent); };
    }

    // Starts with the key; true when the start posted the crash file, once it was answered.
    bool start(const QString& key = apiKey()) {
        reporter.start(secret(key));
        // Read right after start(), so a crash file's upload must already count as being sent when
        // start() returns.
        if (!reporter.isSendingCrashFile()) {
            return false;
        }
        EXPECT_TRUE(dispatch::testing::runMainUntil([&] { return !answers.empty(); }));
        // False here means the wait timed out, so a caller's ASSERT_TRUE covers both a missing
        // upload and a missing answer.
        return !answers.empty();
    }

    // Declared before reporter because members are built in this order and reporter's constructor
    // takes the logger from log.
    apitest::LogCapture log;
    CrashReporter reporter;
    std::vector<bool> answers;
};

void append(const QTemporaryDir& folders, const QByteArray& text) {
    QFile file(folders.filePath("crash_stacktrace.log"));
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(text);
}

TEST(CrashReporter, NonFatalReportCarriesTheKeyWhichNeverReachesTheLog) {
    const QString project = freshProject();
    QTemporaryDir folders;
    ReporterRun run(project, folders);
    EXPECT_FALSE(run.start());  // no crash file: nothing to post
    run.reporter.leaveBreadcrumb("lock was clicked in Toolbar screen");
    run.reporter.notify(CommonError::custom("The request failed"));
    // start() posted nothing, so the first answer belongs to notify().
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !run.answers.empty(); }));
    EXPECT_TRUE(run.answers.front());

    const auto reports = crashReports(project);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["kind"], "nonfatal");
    EXPECT_EQ(reports[0]["message"], "The request failed");
    EXPECT_EQ(reports[0]["breadcrumbs"],
              nlohmann::json::array({"lock was clicked in Toolbar screen"}));
    EXPECT_EQ(reports[0]["appVersion"], "1.4.2");
    EXPECT_EQ(reports[0]["os"], "Linux test");
    // The time differs from run to run, so only its type is checked.
    EXPECT_TRUE(reports[0]["time"].is_string());
    const auto logged = apitest::loggedRequests("/projects/" + project + "/v1/reports");
    ASSERT_EQ(logged.size(), 1u);
    // Searches the dumped headers for the header's name; the key's value is not compared.
    EXPECT_NE(logged[0]["headers"].dump().find("Crash-Api-Key"), std::string::npos);

    const auto lines = run.log.lines();
    // Without captured lines the loop below would pass without checking anything.
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(apiKey().toStdString()), std::string::npos) << line;
    }
}

TEST(CrashReporter, WrongKeyIsRefusedAndNotLogged) {
    const QString project = freshProject();
    QTemporaryDir folders;
    ReporterRun run(project, folders);
    const QString wrong(32, QLatin1Char('0'));
    // The result is ignored: with no crash file, start() has nothing to post and the key is first
    // tried by notify().
    run.start(wrong);
    run.reporter.notify(QStringLiteral("x"));
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return !run.answers.empty(); }));
    EXPECT_FALSE(run.answers.front());
    EXPECT_TRUE(crashReports(project).empty());
    EXPECT_EQ(run.log.count(wrong.toStdString()), 0u);
    // The refusal itself is logged, once, by its status and without the key.
    EXPECT_EQ(run.log.count("status 401"), 1u);
}

TEST(CrashReporter, NewCrashFileContentIsPostedOnceAtStart) {
    const QString project = freshProject();
    QTemporaryDir folders;
    append(folders, "SIGSEGV in worker\n#0 0x1 f()\n");
    {
        ReporterRun first(project, folders);
        ASSERT_TRUE(first.start());
        EXPECT_TRUE(first.answers.front());
    }
    {
        ReporterRun second(project, folders);
        // The file has not grown since the first launch, so there is nothing to post.
        EXPECT_FALSE(second.start());
    }
    append(folders, "SIGABRT later\n");
    {
        ReporterRun third(project, folders);
        ASSERT_TRUE(third.start());
    }
    const auto reports = crashReports(project);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["kind"], "fatal");
    EXPECT_EQ(reports[0]["message"], "SIGSEGV in worker\n#0 0x1 f()\n");
    // The second report holds just the 14 bytes appended after the 29 already sent, not the whole
    // file again.
    EXPECT_EQ(reports[1]["message"], "SIGABRT later\n");
}

TEST(CrashReporter, RefusedUploadGoesAgainAtTheNextStart) {
    const QString project = freshProject();
    QTemporaryDir folders;
    append(folders, "SIGBUS\n");
    {
        // The fault covers this project's reports path and ends with the scope, so the second
        // launch reaches the working service.
        apitest::ScopedFault fault(
            {{"path", ("/projects/" + project + "/v1/reports").toStdString()}, {"status", 503}});
        ReporterRun first(project, folders);
        ASSERT_TRUE(first.start());
        // The upload was made and answered, but with 503, so the content still counts as unsent.
        EXPECT_FALSE(first.answers.front());
    }
    ReporterRun second(project, folders);
    ASSERT_TRUE(second.start());
    EXPECT_TRUE(second.answers.front());
    const auto reports = crashReports(project);
    // The refused attempt left no report at the emulator; the single one comes from the second
    // launch.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["message"], "SIGBUS\n");
}

TEST(CrashReporter, LargeCrashFileSendsItsNewestMebibyte) {
    const QString project = freshProject();
    QTemporaryDir folders;
    // The file is four bytes over the limit, so the four oldest 'a' bytes must go: the message is
    // kMaxFatalBytes - 4 times 'a' and then "end\n".
    append(folders, QByteArray(CrashReporter::kMaxFatalBytes, 'a') + "end\n");
    ReporterRun run(project, folders);
    ASSERT_TRUE(run.start());
    const auto reports = crashReports(project);
    ASSERT_EQ(reports.size(), 1u);
    const std::string message = reports[0]["message"];
    EXPECT_EQ(message.size(), static_cast<std::size_t>(CrashReporter::kMaxFatalBytes));
    EXPECT_EQ(message.substr(message.size() - 4), "end\n");
}

TEST(CrashReporter, BreadcrumbsKeepTheLastHundred) {
    QTemporaryDir folders;
    ReporterRun run(freshProject(), folders);
    // Crumbs 0 to 129 are left and 100 are kept, so the first 30 drop out and the oldest one left
    // is "30". The reporter is never started here: crumbs are collected without it.
    for (int i = 0; i < 130; ++i) {
        run.reporter.leaveBreadcrumb(QString::number(i));
    }
    const QStringList crumbs = run.reporter.breadcrumbs();
    ASSERT_EQ(crumbs.size(), 100);
    EXPECT_EQ(crumbs.first(), "30");
    EXPECT_EQ(crumbs.last(), "129");
}

}  // namespace
