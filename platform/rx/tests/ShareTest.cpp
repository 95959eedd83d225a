/*
 * Checks that share() serves its current subscribers from one upstream subscription, drops it at
 * an error or at the last dispose, and starts a new one for the next subscriber. Upstream counts
 * how often its body is subscribed and disposed, and those two counters tell sharing from separate
 * subscriptions. The last test does the same under contention, with one thread emitting while four
 * others come and go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"

namespace {

// An upstream over a subject that counts its subscriptions and disposals.
struct Upstream {
    rx::PublishSubject<int> subject;
    // Atomic because the threaded test subscribes and disposes from several threads.
    std::atomic<int> subscriptions{0};
    std::atomic<int> disposals{0};

    rx::Observable<int> stream() {
        return rx::Observable<int>::create([this](rx::Observer<int> o) {
            ++subscriptions;
            // The callbacks hold their own copy of the observer, since they run long after this
            // body has returned.
            auto inner = subject.asObservable().subscribe([o](int v) { o.onNext(v); },
                                                          [o](rx::Error e) { o.onError(e); },
                                                          [o] { o.onCompleted(); });
            return rx::Disposable([this, inner] {
                ++disposals;
                inner.dispose();
            });
        });
    }
};

TEST(ShareTest, TwoSubscribersShareOneUpstreamAndALateOneSeesOnlyLaterEvents) {
    Upstream upstream;
    auto shared = upstream.stream().share();
    Recorder<int> first;
    Recorder<int> second;
    rx::DisposeBag bag;
    first.subscribe(shared).disposed(bag);
    upstream.subject.onNext(1);
    // Joins after the 1 was emitted, so it gets only the 2, and the upstream count stays at 1.
    second.subscribe(shared).disposed(bag);
    upstream.subject.onNext(2);
    EXPECT_EQ(upstream.subscriptions, 1);
    EXPECT_EQ(first.events(), (Events{"1", "2"}));
    EXPECT_EQ(second.events(), (Events{"2"}));
}

TEST(ShareTest, TheErrorReachesEverySubscriberAndTheNextOneStartsANewUpstream) {
    int subscriptions = 0;
    rx::PublishSubject<int>* current = nullptr;
    // Keeps the earlier subjects alive after a new one starts. The pointers are held by
    // unique_ptr, so growing the vector does not move the subject that `current` points to.
    std::vector<std::unique_ptr<rx::PublishSubject<int>>> subjects;
    auto shared = rx::Observable<int>::create([&](rx::Observer<int> o) {
                      ++subscriptions;
                      subjects.push_back(std::make_unique<rx::PublishSubject<int>>());
                      current = subjects.back().get();
                      return current->asObservable().subscribe([o](int v) { o.onNext(v); },
                                                               [o](rx::Error e) { o.onError(e); });
                  }).share();
    Recorder<int> first;
    Recorder<int> second;
    first.subscribe(shared);
    second.subscribe(shared);
    current->onError(failure("expired"));
    EXPECT_EQ(first.events(), (Events{"error:expired"}));
    EXPECT_EQ(second.events(), (Events{"error:expired"}));

    Recorder<int> renewed;
    rx::DisposeBag bag;
    // The error ended the shared subscription, so this subscribe runs the create body again: the
    // count goes to 2 and `current` moves to a new subject. The 5 sent there must not reach
    // `first`.
    renewed.subscribe(shared).disposed(bag);
    current->onNext(5);
    EXPECT_EQ(subscriptions, 2);
    EXPECT_EQ(renewed.events(), (Events{"5"}));
    EXPECT_EQ(first.events(), (Events{"error:expired"}));
}

TEST(ShareTest, TheLastDisposeDisposesTheUpstream) {
    Upstream upstream;
    auto shared = upstream.stream().share();
    auto first = shared.subscribe();
    auto second = shared.subscribe();
    // One subscriber remains, so the upstream must stay; the second dispose takes the last one
    // away and releases it.
    first.dispose();
    EXPECT_EQ(upstream.disposals, 0);
    second.dispose();
    EXPECT_EQ(upstream.disposals, 1);
    rx::DisposeBag bag;
    // A shared stream that has lost all its subscribers can be used again, with a second upstream
    // subscription.
    shared.subscribe().disposed(bag);
    EXPECT_EQ(upstream.subscriptions, 2);
}

TEST(ShareTest, ConcurrentSubscribeAndDisposeFromSeveralThreads) {
    Upstream upstream;
    auto shared = upstream.stream().share();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};  // outlives calls still running when a dispose returns
    std::thread emitter([&] {
        // A single thread emits, because a subject does not accept events from two threads at
        // once.
        for (int i = 0; !stop; ++i) {
            upstream.subject.onNext(i);
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                // Makes 1200 short subscriptions in all. How many of them overlap and share an
                // upstream varies from run to run, so the test compares the two upstream counters
                // with each other and not with a fixed number.
                auto subscription = shared.subscribe([&seen](int) { ++seen; });
                subscription.dispose();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Stopped only after the subscribing threads are joined, so that events keep flowing during
    // their subscribes and disposes.
    stop = true;
    emitter.join();
    EXPECT_EQ(upstream.subscriptions, upstream.disposals);
}

}  // namespace
