/*
 * Sends requests to the local emulator through the service and checks what reaches the caller:
 * body, error, queue, log lines or silence. Tests build a request with at() and either wait for
 * its result through run() or call executeRequest() or requestData() themselves. Where it matters
 * whether a request went out, the emulator's log is searched after a mark taken with
 * lastLoggedId(). Answers come asynchronously, so the tests that bypass run() turn the main loop
 * before they look at flags or counters.
 */
#include <QDir>
#include <QDirIterator>

#include "ApiHarness.h"
#include "api/ApiRequests.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/MainLoop.h"

namespace apitest {
namespace {

using namespace cofferix;

using ExecutionTest = ApiHarness;

std::shared_ptr<TestRequest> at(std::string pathAndQuery) {
    auto request = std::make_shared<TestRequest>();
    request->pathValue = std::move(pathAndQuery);
    return request;
}

TEST_F(ExecutionTest, A2xxAnswerGivesExactlyTheBodyAndLogsNothing) {
    auto request = at("/test/bytes");
    request->paramsValue = nlohmann::json{{"size", 1000}};
    const auto result = run(request);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    const QByteArray& body = std::get<QByteArray>(result);
    ASSERT_EQ(body.size(), 1000);
    // The expected byte at index i is i % 251, so index 260 gives 9. A pattern that repeated at
    // 256 would give 4 there.
    EXPECT_EQ(static_cast<unsigned char>(body[260]), 260 % 251);
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(ExecutionTest, TheCompletionRunsOnTheCallersQueue) {
    dispatch::SerialQueue queue("api-test");
    // Both flags are atomic because the completion writes them on the queue while this thread
    // polls. `done` is set last, so onQueue is already final when the wait ends.
    std::atomic<bool> onQueue = false;
    std::atomic<bool> done = false;
    m_service->executeRequest(at(uniqueEchoPath()), &queue, [&](RequestResult) {
        onQueue = dispatch::currentQueue() == &queue;
        done = true;
    });
    ASSERT_TRUE(dispatch::testing::runMainUntil([&] { return done.load(); }));
    EXPECT_TRUE(onQueue);
}

TEST_F(ExecutionTest, DisposingDuringAStallCancelsAndDeliversNothing) {
    const auto before = lastLoggedId();
    int events = 0;
    auto subscription = m_service->requestData(at("/test/stall"), nullptr)
                            .subscribe([&](const QByteArray&) { ++events; },
                                       [&](rx::Error) { ++events; }, [&] { ++events; });
    // Wait until the emulator has logged the request. Disposing earlier could stop it before it
    // was sent, and the stall would not be tested.
    ASSERT_TRUE(dispatch::testing::runMainUntil(
        [&] { return !loggedRequests("/test/stall", before).empty(); }));
    subscription.dispose();
    // Events already queued for the main thread run here, so a late delivery would still be
    // counted.
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(events, 0);
}

TEST_F(ExecutionTest, AServiceThatIsGoneMakesNoRequest) {
    auto stream = m_service->requestData(at(uniqueEchoPath()), nullptr);
    // The test must drop its other links to the service before its own pointer; the weak pointer
    // then proves that the unsubscribed stream does not keep the service alive.
    m_renewal.reset();
    m_handler->setTokenRenewalDelegate(nullptr);
    std::weak_ptr<APIService> weak = m_service;
    m_service.reset();
    ASSERT_TRUE(weak.expired());
    int events = 0;
    stream.subscribe([&](const QByteArray&) { ++events; }, [&](rx::Error) { ++events; },
                     [&] { ++events; });
    dispatch::testing::drainMainQueue();
    EXPECT_EQ(events, 0);
}

TEST_F(ExecutionTest, ARedirectToAnotherOriginIsNotFollowed) {
    const auto before = lastLoggedId();
    // The same emulator under another host name counts as another origin. A followed redirect
    // would therefore succeed and show up in its log.
    const QString elsewhere =
        QString(emulator().origin).replace("127.0.0.1", "localhost") + "/test/echo/redirected";
    auto request = at("/test/status/302");
    request->paramsValue = nlohmann::json{{"location", elsewhere.toStdString()}};
    const auto result = run(request);
    ASSERT_TRUE(std::holds_alternative<CommonError>(result));
    EXPECT_TRUE(loggedRequests("/test/echo/redirected", before).empty());
}

TEST_F(ExecutionTest, DescriptionsNameTheKindNeverTheURL) {
    auto refused = at("/v1/users/oauth/token");
    // Port 1 on the loopback address is expected to have no listener, which gives a refusal
    // without an HTTP status.
    refused->hostValue = QStringLiteral("https://127.0.0.1:1");
    refused->paramsValue =
        nlohmann::json{{"verifier", "secret-verifier"}, {"email", "someone@example.com"}};
    auto result = run(refused);
    ASSERT_TRUE(std::holds_alternative<CommonError>(result));
    EXPECT_EQ(std::get<CommonError>(result).text(), "connection refused");

    auto failing = at("/test/status/500");
    // The same private values go through the HTTP failure too, so the searches below cover both
    // kinds of error.
    failing->paramsValue = refused->paramsValue;
    result = run(failing);
    EXPECT_EQ(std::get<CommonError>(result).text(), "HTTP 500");
    EXPECT_EQ(std::get<CommonError>(result).responseStatus(), 500);

    for (const auto& line : m_log.lines()) {
        EXPECT_EQ(line.find("secret-verifier"), std::string::npos) << line;
        EXPECT_EQ(line.find("example.com"), std::string::npos) << line;
        EXPECT_EQ(line.find(m_account.token.toStdString()), std::string::npos) << line;
    }
    for (const auto& error : m_crashReporter->errors()) {
        EXPECT_EQ(QString(error.what()).indexOf("secret-verifier"), -1);
    }
}

TEST_F(ExecutionTest, NoCookieOrCacheFileUnderHome) {
    // The result does not matter here; the request only gives the network code an occasion to
    // write files.
    run(at(uniqueEchoPath()));
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        EXPECT_FALSE(file.contains("cookie", Qt::CaseInsensitive) ||
                     file.contains("QtNetwork", Qt::CaseInsensitive))
            << file.toStdString();
    }
}

}  // namespace
}  // namespace apitest
