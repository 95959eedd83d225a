/*
 * A table of small streams is recorded and compared with the exact events expected: values, then
 * at most one completion or error. Exceptions thrown by a stream's body or by a map function must
 * arrive as that error. Separate tests cover running the body per subscription and reading an
 * error by type.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "Recorder.h"
#include "rx/Observable.h"

namespace {

struct GrammarCase {
    std::string name;
    // A factory rather than a stream, so the stream is built inside the test that runs the row.
    std::function<rx::Observable<int>()> stream;
    Events events;
};

class GrammarTest : public testing::TestWithParam<GrammarCase> {};

TEST_P(GrammarTest, DeliversValuesThenAtMostOneEnd) {
    Recorder<int> recorder;
    recorder.subscribe(GetParam().stream());
    // The rows emit inside subscribe(), so the record is complete by now without any waiting.
    EXPECT_EQ(recorder.events(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrammarTest,
    testing::Values(
        GrammarCase{"Just", [] { return rx::Observable<int>::just(7); }, {"7", "completed"}},
        GrammarCase{"Empty", [] { return rx::Observable<int>::empty(); }, {"completed"}},
        GrammarCase{
            "Error", [] { return rx::Observable<int>::error(failure("boom")); }, {"error:boom"}},
        GrammarCase{"NothingAfterCompletion",
                    [] {
                        return rx::Observable<int>::create([](rx::Observer<int> o) {
                            o.onNext(1);
                            o.onCompleted();
                            // The stream is over from here on: a value, an error and a second
                            // completion must all be dropped.
                            o.onNext(2);
                            o.onError(failure("late"));
                            o.onCompleted();
                        });
                    },
                    {"1", "completed"}},
        GrammarCase{"NothingAfterError",
                    [] {
                        return rx::Observable<int>::create([](rx::Observer<int> o) {
                            o.onError(failure("first"));
                            // An error closes the stream just as a completion does.
                            o.onNext(2);
                            o.onCompleted();
                        });
                    },
                    {"error:first"}},
        GrammarCase{"ThrowInTheBodyIsTheError",
                    [] {
                        return rx::Observable<int>::create([](rx::Observer<int> o) {
                            o.onNext(1);
                            // The 1 has already been delivered and stays; the exception follows it
                            // as the error.
                            throw std::runtime_error("body");
                        });
                    },
                    {"1", "error:body"}},
        GrammarCase{"ThrowInMapIsTheError",
                    [] {
                        return rx::Observable<int>::just(3).map([](int v) -> int {
                            // The value in the message shows that the function ran with 3, and no
                            // completion may follow although just() would send one.
                            throw std::runtime_error("map " + std::to_string(v));
                        });
                    },
                    {"error:map 3"}},
        GrammarCase{"MapChain",
                    [] {
                        // 3 becomes 4, then the text "40", whose length is 2. The type changes
                        // from int to string and back along the chain.
                        return rx::Observable<int>::just(3)
                            .map([](int v) { return v + 1; })
                            .map([](int v) { return std::to_string(v * 10); })
                            .map([](const std::string& s) { return static_cast<int>(s.size()); });
                    },
                    {"2", "completed"}}),
    [](const auto& info) { return info.param.name; });

TEST(GrammarTest, CreateRunsItsBodyOncePerSubscription) {
    int runs = 0;
    auto stream = rx::Observable<int>::create([&runs](rx::Observer<int> o) {
        // The counter is shared by reference, so the value tells which run produced it: 1 for the
        // first subscriber and 2 for the second.
        o.onNext(++runs);
        o.onCompleted();
    });
    Recorder<int> first;
    Recorder<int> second;
    first.subscribe(stream);
    second.subscribe(stream);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(first.events(), (Events{"1", "completed"}));
    EXPECT_EQ(second.events(), (Events{"2", "completed"}));
}

TEST(GrammarTest, ErrorAsGivesTheErrorOfThatTypeOnly) {
    const auto error = failure("typed");
    ASSERT_TRUE(rx::errorAs<std::runtime_error>(error));
    EXPECT_STREQ(rx::errorAs<std::runtime_error>(error)->what(), "typed");
    // logic_error and runtime_error are siblings under std::exception, so the cast must not match.
    EXPECT_FALSE(rx::errorAs<std::logic_error>(error));
    // An empty Error holds no exception and must give an empty result too.
    EXPECT_FALSE(rx::errorAs<std::runtime_error>(rx::Error()));
}

}  // namespace
