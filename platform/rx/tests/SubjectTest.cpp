/*
 * Checks what a subscriber sees depending on when it joins: a PublishSubject gives later events
 * only, or its end if that has passed, while a BehaviorRelay first gives its current value. A
 * debug-only death test covers overlapping emissions.
 */
#include <gtest/gtest.h>

#include <string>

#include "Recorder.h"
#include "rx/BehaviorRelay.h"
#include "rx/PublishSubject.h"

namespace {

TEST(SubjectTest, PublishSubjectHasNoReplay) {
    rx::PublishSubject<int> subject;
    Recorder<int> early;
    Recorder<int> late;
    early.subscribe(subject.asObservable());
    subject.onNext(1);
    late.subscribe(subject.asObservable());
    subject.onNext(2);
    EXPECT_EQ(early.events(), (Events{"1", "2"}));
    EXPECT_EQ(late.events(), (Events{"2"}));
}

TEST(SubjectTest, PublishSubjectGivesTheEndAtOnceAfterItsEnd) {
    rx::PublishSubject<int> failed;
    failed.onError(failure("over"));
    // Sent after the end, so it must be ignored; the late subscriber sees the error alone.
    failed.onNext(3);
    Recorder<int> afterError;
    afterError.subscribe(failed.asObservable());
    EXPECT_EQ(afterError.events(), (Events{"error:over"}));

    rx::PublishSubject<int> completed;
    completed.onCompleted();
    Recorder<int> afterCompletion;
    afterCompletion.subscribe(completed.asObservable());
    EXPECT_EQ(afterCompletion.events(), (Events{"completed"}));
}

TEST(SubjectTest, BehaviorRelayGivesTheCurrentValueThenChanges) {
    rx::BehaviorRelay<std::string> relay("locked");
    relay.accept("unlocking");
    Recorder<std::string> recorder;
    // By now "unlocking" has replaced "locked", so the initial value must not appear among the
    // events.
    recorder.subscribe(relay.asObservable());
    relay.accept("unlocked");
    EXPECT_EQ(relay.value(), "unlocked");
    EXPECT_EQ(recorder.events(), (Events{"unlocking", "unlocked"}));
}

#ifndef NDEBUG
TEST(SubjectDeathTest, EmittingFromTwoThreadsAtOnceStops) {
    EXPECT_DEATH(
        {
            rx::PublishSubject<int> subject;
            subject.asObservable().subscribe([&](int v) {
                if (v == 1) {
                    // Joining inside the callback keeps onNext(1) open while the other thread
                    // emits 2, so the overlap does not depend on timing. The test for 1 keeps the
                    // callback from starting further threads.
                    std::thread([&] { subject.onNext(2); }).join();
                }
            });
            subject.onNext(1);
        },
        "PublishSubject: events emitted from two threads at once");
}
#endif

}  // namespace
