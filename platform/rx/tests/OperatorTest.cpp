/*
 * Operators are driven by hand through subjects, so each test decides the exact interleaving of
 * values and ends and checks the record between steps. Streams that combine several sources are
 * tested for when they complete and for disposing the remaining sources on an error. Sources that
 * set a flag when disposed make that visible. Two tables cover error recovery and the operators
 * that select values.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "Recorder.h"
#include "rx/DisposeBag.h"
#include "rx/Merge.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"
#include "rx/Zip.h"

namespace {

// A stream that never ends by itself and notes when it is disposed.
rx::Observable<int> pending(bool& disposed) {
    // The flag is captured by reference and must outlive the subscription. It can turn true only
    // if this body has run and the Disposable it returned was disposed.
    return rx::Observable<int>::create([&disposed](rx::Observer<int>) {
        return rx::Disposable([&disposed] { disposed = true; });
    });
}

TEST(OperatorTest, FlatMapMergesTheInnerStreamsAndCompletesAfterAll) {
    rx::PublishSubject<int> outer;
    // The handler stores each inner subject here, so the test can send through it after flatMap
    // has subscribed to it.
    std::map<int, std::unique_ptr<rx::PublishSubject<int>>> inners;
    Recorder<int> recorder;
    recorder.subscribe(outer.asObservable().flatMap([&](int key) {
        inners[key] = std::make_unique<rx::PublishSubject<int>>();
        return inners[key]->asObservable();
    }));
    outer.onNext(1);
    outer.onNext(2);
    inners[1]->onNext(10);
    inners[2]->onNext(20);
    inners[1]->onNext(11);
    // The outer stream ends with two inner streams open, and the next line closes only one, so no
    // completion may be recorded yet.
    outer.onCompleted();
    inners[1]->onCompleted();
    EXPECT_EQ(recorder.events(), (Events{"10", "20", "11"}));
    inners[2]->onCompleted();
    EXPECT_EQ(recorder.events(), (Events{"10", "20", "11", "completed"}));
}

TEST(OperatorTest, FlatMapLatestDisposesTheOlderInnerStream) {
    rx::PublishSubject<std::string> keys;
    std::map<std::string, bool> disposed;
    std::map<std::string, std::unique_ptr<rx::PublishSubject<int>>> inners;
    Recorder<int> recorder;
    recorder.subscribe(keys.asObservable().flatMapLatest([&](const std::string& key) {
        inners[key] = std::make_unique<rx::PublishSubject<int>>();
        return inners[key]->asObservable();
    }));
    keys.onNext("old");
    inners["old"]->onNext(1);
    keys.onNext("new");
    // The map still owns the old subject, so sending through it is valid even though nobody
    // listens any more.
    inners["old"]->onNext(2);  // replaced: goes nowhere
    inners["new"]->onNext(3);
    // The end of the outer stream must wait for the inner stream that is still running.
    keys.onCompleted();
    // The end of a replaced inner stream must not be taken for the end of the current one.
    inners["old"]->onCompleted();
    EXPECT_EQ(recorder.events(), (Events{"1", "3"}));
    inners["new"]->onCompleted();
    EXPECT_EQ(recorder.events(), (Events{"1", "3", "completed"}));

    // The second half checks the disposal itself; the silence of the old subject above would also
    // fit a stream that was merely ignored.
    bool olderDisposed = false;
    rx::PublishSubject<int> outer;
    rx::DisposeBag bag;
    outer.asObservable()
        .flatMapLatest([&, first = std::make_shared<bool>(true)](int) {
            // True on the first call only, so the first value opens the pending stream and the
            // second opens just(9). The state sits behind a shared_ptr because the lambda is not
            // mutable and cannot change its own captures.
            if (std::exchange(*first, false)) {
                return pending(olderDisposed);
            }
            return rx::Observable<int>::just(9);
        })
        .subscribe()
        .disposed(bag);
    outer.onNext(1);
    EXPECT_FALSE(olderDisposed);
    // The second value replaces the pending stream, which has to be disposed by the time onNext()
    // returns.
    outer.onNext(2);
    EXPECT_TRUE(olderDisposed);
}

TEST(OperatorTest, ZipOfTwoSingleValueStreamsGivesOneTuple) {
    rx::PublishSubject<int> number;
    rx::PublishSubject<std::string> name;
    std::vector<std::tuple<int, std::string>> tuples;
    int completions = 0;
    rx::zip(number.asObservable(), name.asObservable())
        .subscribe([&](const auto& t) { tuples.push_back(t); }, {}, [&] { ++completions; });
    name.onNext("seven");
    // This source completes while its value still waits in the buffer; the value must be kept for
    // the pair to come.
    name.onCompleted();
    EXPECT_TRUE(tuples.empty());
    number.onNext(7);
    EXPECT_EQ(tuples, (std::vector<std::tuple<int, std::string>>{{7, "seven"}}));
    // The tuple is out, but only one of the two sources has completed, so zip is still open.
    EXPECT_EQ(completions, 0);
    number.onCompleted();
    EXPECT_EQ(completions, 1);
}

TEST(OperatorTest, ZipEndsWithTheFirstErrorAndDisposesTheOthers) {
    bool otherDisposed = false;
    std::string error;
    // The order of the sources matters. The pending one is subscribed and held first, so the error
    // from the second disposes it. The other way round, zip would skip the pending source after
    // the error, and the flag would stay false.
    rx::zip(pending(otherDisposed), rx::Observable<int>::error(failure("zip")))
        .subscribe([](const auto&) { ADD_FAILURE() << "no tuple expected"; },
                   [&](rx::Error e) { error = rx::errorAs<std::runtime_error>(e)->what(); });
    EXPECT_EQ(error, "zip");
    EXPECT_TRUE(otherDisposed);
}

TEST(OperatorTest, MergeInterleavesAndCompletesAfterBoth) {
    rx::PublishSubject<int> left;
    rx::PublishSubject<int> right;
    Recorder<int> recorder;
    recorder.subscribe(rx::merge(left.asObservable(), right.asObservable()));
    left.onNext(1);
    right.onNext(2);
    // One side has ended, yet the 3 sent by the other must still pass.
    left.onCompleted();
    right.onNext(3);
    EXPECT_EQ(recorder.events(), (Events{"1", "2", "3"}));
    right.onCompleted();
    EXPECT_EQ(recorder.events(), (Events{"1", "2", "3", "completed"}));
}

TEST(OperatorTest, MergeEndsWithAnErrorOfEitherAndDisposesTheOther) {
    // Both orders must give the same result. With the failing stream first, the flag can only turn
    // true if merge still subscribes to the pending one and then disposes it.
    for (const bool errorFirst : {true, false}) {
        bool otherDisposed = false;
        Recorder<int> recorder;
        const auto failing = rx::Observable<int>::error(failure("merge"));
        recorder.subscribe(errorFirst ? rx::merge(failing, pending(otherDisposed))
                                      : rx::merge(pending(otherDisposed), failing));
        EXPECT_EQ(recorder.events(), (Events{"error:merge"})) << errorFirst;
        EXPECT_TRUE(otherDisposed) << errorFirst;
    }
}

struct CatchCase {
    std::string name;
    std::function<rx::Observable<int>(rx::Error)> handler;
    Events events;
};

class CatchErrorTest : public testing::TestWithParam<CatchCase> {};

TEST_P(CatchErrorTest, ContinuesWithTheHandlersStream) {
    Recorder<int> recorder;
    recorder.subscribe(rx::Observable<int>::create([](rx::Observer<int> o) {
                           o.onNext(1);
                           // The handler takes over here; the 1 already sent is kept, which is why
                           // each row's events begin with it.
                           o.onError(failure("first"));
                       }).catchError(GetParam().handler));
    EXPECT_EQ(recorder.events(), GetParam().events);
}

// The replacement stream supplies the rest, including its own end: just(-1) gives a value and a
// completion, a failing stream gives its own error, and a handler that throws turns its exception
// into the error.
INSTANTIATE_TEST_SUITE_P(
    Table, CatchErrorTest,
    testing::Values(
        CatchCase{"FailureBecomesAValue",
                  [](rx::Error) { return rx::Observable<int>::just(-1); },
                  {"1", "-1", "completed"}},
        CatchCase{"AnotherError",
                  [](rx::Error) { return rx::Observable<int>::error(failure("second")); },
                  {"1", "error:second"}},
        CatchCase{"HandlerThrows",
                  [](rx::Error) -> rx::Observable<int> { throw std::runtime_error("handler"); },
                  {"1", "error:handler"}}),
    [](const auto& info) { return info.param.name; });

// A source that sends 1, 2, 3 and 4, then completes, noting whether it was disposed first.
struct SelectionCase {
    std::string name;
    std::function<rx::Observable<int>(rx::Observable<int>)> select;
    Events events;
    // Whether the four values alone lead to a disposal, before the source completes.
    bool sourceDisposed;

    // GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
    friend void PrintTo(const SelectionCase& row, std::ostream* out) { *out << row.name; }
};

class SelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTest, PassesTheSelectedValuesAndEndsAsTheOperatorSays) {
    rx::PublishSubject<int> source;
    bool disposed = false;
    Recorder<int> recorder;
    recorder.subscribe(GetParam().select(rx::Observable<int>::create([&](rx::Observer<int> o) {
        // The handlers hold copies of the observer, so it stays usable after this body has
        // returned.
        const auto joined = source.asObservable().subscribe([o](int v) { o.onNext(v); },
                                                            [o](rx::Error e) { o.onError(e); },
                                                            [o] { o.onCompleted(); });
        // Noting the disposal also ends the inner subscription, so later values from the subject
        // no longer reach the operator.
        return rx::Disposable([&disposed, joined] {
            disposed = true;
            joined.dispose();
        });
    })));
    for (int value : {1, 2, 3, 4}) {
        source.onNext(value);
    }
    // Read before the source completes, so that a disposal made at completion cannot change the
    // answer.
    EXPECT_EQ(disposed, GetParam().sourceDisposed);
    source.onCompleted();
    EXPECT_EQ(recorder.events(), GetParam().events);
}

// take(2) completes on the value 2 and must dispose the source with 3 and 4 still to come. skip(9)
// drops all four values but still passes the completion on. take(0) completes without any disposal
// being noted.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionTest,
    testing::Values(SelectionCase{"FilterKeepsTheEvenOnes",
                                  [](rx::Observable<int> s) {
                                      return s.filter([](int v) { return v % 2 == 0; });
                                  },
                                  {"2", "4", "completed"},
                                  false},
                    SelectionCase{"FilterThatThrowsFails",
                                  [](rx::Observable<int> s) {
                                      return s.filter([](int v) -> bool {
                                          if (v == 2) {
                                              // The 1 has passed by now. The exception becomes the
                                              // error and disposes the source, so 3 and 4 are not
                                              // seen.
                                              throw std::runtime_error("filter");
                                          }
                                          return true;
                                      });
                                  },
                                  {"1", "error:filter"},
                                  true},
                    SelectionCase{"SkipLeavesOutTheFirstTwo",
                                  [](rx::Observable<int> s) { return s.skip(2); },
                                  {"3", "4", "completed"},
                                  false},
                    SelectionCase{"SkipMoreThanSent",
                                  [](rx::Observable<int> s) { return s.skip(9); },
                                  {"completed"},
                                  false},
                    SelectionCase{"TakeTwoCompletesAndDisposesTheSource",
                                  [](rx::Observable<int> s) { return s.take(2); },
                                  {"1", "2", "completed"},
                                  true},
                    SelectionCase{"TakeNoneCompletesAtOnce",
                                  [](rx::Observable<int> s) { return s.take(0); },
                                  {"completed"},
                                  false}),
    [](const auto& info) { return info.param.name; });

TEST(OperatorTest, TakeCountsEachSubscriptionOnItsOwn) {
    const auto firstTwo = rx::Observable<int>::create([](rx::Observer<int> o) {
                              // The 7 is one more than take(2) lets through, and the body never
                              // completes, so the completion recorded must come from take.
                              for (int v : {5, 6, 7}) {
                                  o.onNext(v);
                              }
                          }).take(2);
    Recorder<int> first;
    Recorder<int> second;
    first.subscribe(firstTwo);
    second.subscribe(firstTwo);
    EXPECT_EQ(first.events(), (Events{"5", "6", "completed"}));
    // A count kept in the stream rather than per subscription would already be used up here,
    // leaving the second record without its values.
    EXPECT_EQ(second.events(), first.events());
}

}  // namespace
