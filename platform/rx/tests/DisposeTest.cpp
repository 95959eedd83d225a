/*
 * These tests pin down when a subscription stops: when its bag is destroyed or replaced, when it
 * is disposed from its own handler, or when the stream ends. Letting go of the Disposable alone
 * must not stop it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Recorder.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"

namespace {

TEST(DisposeTest, DestroyingTheBagDisposesItsSubscriptions) {
    rx::PublishSubject<int> subject;
    Recorder<int> recorder;
    {
        rx::DisposeBag bag;
        recorder.subscribe(subject.asObservable()).disposed(bag);
        subject.onNext(1);
    }
    subject.onNext(2);
    EXPECT_EQ(recorder.events(), (Events{"1"}));
}

TEST(DisposeTest, ReplacingTheBagDisposesTheOldOnesSubscriptions) {
    rx::PublishSubject<int> subject;
    Recorder<int> old;
    Recorder<int> kept;
    rx::DisposeBag bag;
    old.subscribe(subject.asObservable()).disposed(bag);
    // Assigning a new bag must dispose what the old one held, so only the later subscription sees
    // the 1.
    bag = rx::DisposeBag();
    kept.subscribe(subject.asObservable()).disposed(bag);
    subject.onNext(1);
    EXPECT_TRUE(old.events().empty());
    EXPECT_EQ(kept.events(), (Events{"1"}));
}

TEST(DisposeTest, DisposeFromInsideTheObserverStopsFurtherCalls) {
    rx::PublishSubject<int> subject;
    std::vector<int> seen;
    // Declared ahead of the subscription so that the handler can reach it by reference; it is
    // assigned before the first value is sent.
    rx::Disposable subscription;
    subscription = subject.asObservable().subscribe([&](int v) {
        seen.push_back(v);
        subscription.dispose();
        subject.onNext(v + 100);  // re-entrant: dropped, the subscription is gone
    });
    subject.onNext(1);
    subject.onNext(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST(DisposeTest, DroppingTheDisposableDoesNotCancel) {
    rx::PublishSubject<int> subject;
    Recorder<int> recorder;
    { (void)recorder.subscribe(subject.asObservable()); }
    subject.onNext(4);
    EXPECT_EQ(recorder.events(), (Events{"4"}));
}

TEST(DisposeTest, ASubscriptionWithNoHandlersIsFreedAfterItsEnd) {
    // The only strong reference moves into the map function, so the weak pointer shows when the
    // operator chain is freed.
    auto tracked = std::make_shared<int>(0);
    std::weak_ptr<int> watch = tracked;
    rx::PublishSubject<int> subject;
    subject.asObservable()
        .map([tracked = std::move(tracked)](int v) { return v + *tracked; })
        .subscribe();
    EXPECT_FALSE(watch.expired());  // alive while the stream runs
    subject.onCompleted();
    // The subject is still in scope here, so the end itself has to release the chain.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
