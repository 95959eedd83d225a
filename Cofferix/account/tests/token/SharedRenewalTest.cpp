/*
 * Drives SharedRenewal by hand, without network or threads: `Request` stands in for the renewal
 * and counts what is done to it, while `Heard` records what one subscriber receives. A case
 * subscribes first, which fills `running`, and then ends the request through that observer.
 */
#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

#include "account/token/SharedRenewal.h"

namespace accounttest {
namespace {

using cofferix::SharedRenewal;

// A request that counts its starts and releases (a cancel, or the release after its end) and ends
// when the case says.
struct Request {
    int starts = 0;
    int cancels = 0;
    int ends = 0;  // onEnd calls
    // The observer of the latest start; a restart replaces it. It is empty until someone
    // subscribes, so a case must subscribe before using it.
    std::optional<rx::Observer<QString>> running;

    // The lambdas keep `this`, so the Request has to outlive the stream and its subscriptions.
    rx::Observable<QString> stream() {
        return SharedRenewal::stream(
            rx::Observable<QString>::create([this](rx::Observer<QString> observer) {
                ++starts;
                running = observer;
                return rx::Disposable([this] { ++cancels; });
            }),
            [this] { ++ends; });
    }
};

struct Heard {
    std::vector<QString> tokens;
    int errors = 0;
    int completions = 0;

    rx::Disposable listen(const rx::Observable<QString>& stream) {
        return stream.subscribe([this](const QString& token) { tokens.push_back(token); },
                                [this](rx::Error) { ++errors; }, [this] { ++completions; });
    }
};

}  // namespace

TEST(SharedRenewal, OneRequestForEverySubscriberAndItsTokenForOneThatComesAfterTheEnd) {
    Request request;
    const auto stream = request.stream();
    Heard early, alsoEarly, late;
    early.listen(stream);
    alsoEarly.listen(stream);
    ASSERT_EQ(request.starts, 1);

    request.running->onNext(QStringLiteral("new"));
    // The token has already ended the renewal, so this completion is ignored: `ends` stays 1, and
    // the single completion each subscriber hears is the one sent along with the token.
    request.running->onCompleted();
    EXPECT_EQ(request.ends, 1);
    late.listen(stream);

    for (const Heard* heard : {&early, &alsoEarly, &late}) {
        EXPECT_EQ(heard->tokens, std::vector<QString>{QStringLiteral("new")});
        EXPECT_EQ(heard->completions, 1);
    }
    EXPECT_EQ(request.starts, 1);
}

TEST(SharedRenewal, AFailureReachesSubscribersThatComeAfterIt) {
    Request request;
    const auto stream = request.stream();
    Heard early, late;
    early.listen(stream);
    request.running->onError(std::make_exception_ptr(std::runtime_error("refused")));
    late.listen(stream);

    EXPECT_EQ(early.errors, 1);
    EXPECT_EQ(late.errors, 1);
    EXPECT_TRUE(late.tokens.empty());
    EXPECT_EQ(request.starts, 1);
    EXPECT_EQ(request.ends, 1);
}

TEST(SharedRenewal, TheLastSubscriberLeavingCancelsItAndALaterOneStartsAgain) {
    Request request;
    const auto stream = request.stream();
    Heard first, second;
    const auto one = first.listen(stream);
    const auto two = second.listen(stream);
    // Two are subscribed, so the first to leave still leaves one and nothing is cancelled; the
    // second empties the list and cancels the request.
    one.dispose();
    EXPECT_EQ(request.cancels, 0);
    two.dispose();
    EXPECT_EQ(request.cancels, 1);
    EXPECT_EQ(request.ends, 1);

    Heard again;
    again.listen(stream);
    EXPECT_EQ(request.starts, 2);
    request.running->onNext(QStringLiteral("token"));
    EXPECT_EQ(again.tokens, std::vector<QString>{QStringLiteral("token")});
    EXPECT_TRUE(first.tokens.empty());
}

}  // namespace accounttest
