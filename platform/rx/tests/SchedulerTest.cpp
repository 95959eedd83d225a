/*
 * Checks on which queue or thread work and events arrive, in what order, and what a dispose still
 * lets through. Work is handed to a serial queue or the main queue, and the test then lets that
 * queue run before it reads the results. The last test repeats a race between an emitting thread,
 * a delivering queue and a disposing thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "dispatch/testing/MainLoop.h"
#include "rx/DisposeBag.h"
#include "rx/Observable.h"
#include "rx/PublishSubject.h"

namespace {

using dispatch::testing::drainMainQueue;
using dispatch::testing::runMainUntil;

TEST(SchedulerTest, SubscribeOnRunsTheBodyOnTheQueueInSubscriptionOrder) {
    dispatch::SerialQueue queue("test.rx.subscribe");
    std::vector<std::string> bodies;  // written on the queue only
    auto stream = [&](std::string name) {
        return rx::Observable<int>::create([&, name](rx::Observer<int> o) {
                   // The suffix records where the body ran, so the one comparison below catches
                   // both a wrong queue and a wrong order.
                   bodies.push_back(name + (dispatch::currentQueue() == &queue ? "@queue" : "@?"));
                   o.onCompleted();
               })
            .subscribeOn(rx::SerialScheduler(queue));
    };
    stream("first").subscribe();
    stream("second").subscribe();
    // The queue is serial, so this empty block returns only after the two bodies queued before it.
    // Without it the vector could be read while it is being written.
    queue.sync([] {});
    EXPECT_EQ(bodies, (std::vector<std::string>{"first@queue", "second@queue"}));
}

TEST(SchedulerTest, ObserveOnMainDeliversInOrderOnTheGuiThreadOnALaterTurn) {
    dispatch::SerialQueue queue("test.rx.observe");
    std::vector<int> values;
    bool allOnGuiThread = true;
    bool completed = false;
    auto stream = rx::Observable<int>::create([](rx::Observer<int> o) {
                      for (int i = 0; i < 100; ++i) {
                          o.onNext(i);
                      }
                      o.onCompleted();
                  })
                      .subscribeOn(rx::SerialScheduler(queue))
                      .observeOn(rx::MainScheduler());
    stream.subscribe(
        [&](int v) {
            allOnGuiThread = allOnGuiThread && dispatch::isMainThread();
            values.push_back(v);
        },
        {}, [&] { completed = true; });
    // Deliveries need the main queue to turn, so the test runs it while waiting instead of
    // blocking. Completion is sent after the hundred values, so once it is seen the values are
    // complete.
    ASSERT_TRUE(runMainUntil([&] { return completed; }));
    EXPECT_TRUE(allOnGuiThread);
    ASSERT_EQ(values.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(values[i], i);
    }

    // Emitted on the GUI thread: still never inside the emitting call.
    rx::PublishSubject<int> subject;
    Recorder<int> recorder;
    rx::DisposeBag bag;
    recorder.subscribe(subject.asObservable().observeOn(rx::MainScheduler())).disposed(bag);
    subject.onNext(1);
    EXPECT_TRUE(recorder.events().empty());
    drainMainQueue();
    EXPECT_EQ(recorder.events(), (Events{"1"}));
}

TEST(SchedulerTest, ObserveOnDropsADeliveryPostedBeforeTheDispose) {
    rx::PublishSubject<int> subject;
    Recorder<int> recorder;
    auto subscription = recorder.subscribe(subject.asObservable().observeOn(rx::MainScheduler()));
    subject.onNext(1);  // posted to the main queue
    // The dispose falls between the posting and the main queue's turn, so the posted delivery must
    // notice it when it runs, not when it is posted.
    subscription.dispose();
    drainMainQueue();
    EXPECT_TRUE(recorder.events().empty());
}

TEST(SchedulerTest, ConcurrentDisposeRacingDeliveriesOnASerialScheduler) {
    dispatch::SerialQueue queue("test.rx.race");
    for (int round = 0; round < 100; ++round) {
        rx::PublishSubject<int> subject;
        std::atomic<bool> disposed{false};
        std::atomic<int> afterDispose{0};
        // Holds the dispose back until one delivery has happened, so that it lands among the
        // remaining ones and not before the first.
        std::latch firstDelivered(1);
        std::atomic<bool> signalled{false};
        auto subscription =
            subject.asObservable().observeOn(rx::SerialScheduler(queue)).subscribe([&](int) {
                afterDispose += disposed ? 1 : 0;
                // Only the first delivery gets false from the exchange. The latch starts at 1 and
                // must not be counted below zero.
                if (!signalled.exchange(true)) {
                    firstDelivered.count_down();
                }
            });
        std::thread emitter([&] {
            for (int i = 0; i < 200; ++i) {
                subject.onNext(i);
            }
        });
        firstDelivered.wait();
        subscription.dispose();
        // Set after dispose() has returned. A delivery begun earlier may still read it as true and
        // add 1, and a serial queue has at most one such call in progress.
        disposed = true;
        // Join first, then flush: after the join nothing more is posted, and the empty block waits
        // out what is queued. The other order could leave deliveries using this round's locals
        // after they are gone.
        emitter.join();
        queue.sync([] {});
        // Only a call already running when dispose() returned may see the flag.
        EXPECT_LE(afterDispose, 1);
    }
}

}  // namespace
