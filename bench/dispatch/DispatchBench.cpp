// The cost per task of a serial-queue hand-off (tasks queued from another thread, and a sync
// round trip), of a main-queue post from another thread into the Qt loop, and per value of a map
// chain of three, each beside a bare mutex-and-condition-variable hand-off (or the plain calls)
// measured in the same run. Best of the rounds: the machine is shared, so single runs are noisy.
//
// Usage: cx_dispatch_bench [tasks (default 200000)]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"
#include "rx/Observable.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

// The reference: one consumer thread taking std::function tasks from a locked deque.
class BareHandOff {
public:
    BareHandOff() : m_thread([this] { work(); }) {}
    ~BareHandOff() {
        post(nullptr);
        m_thread.join();
    }

    void post(std::function<void()> task) {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
    }

    void sync(const std::function<void()>& task) {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
        post([&] {
            task();
            std::lock_guard lock(mutex);
            ran = true;
            done.notify_one();
        });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return ran; });
    }

private:
    void work() {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return !m_tasks.empty(); });
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            if (!task) {
                return;
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::thread m_thread;
};

double nanosPer(int count, const std::function<void()>& work) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        work();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = std::min(best, ns / count);
    }
    return best;
}

template <class Queue>
void queueAndWait(Queue& queue, int tasks, long& counter) {
    for (int i = 0; i < tasks; ++i) {
        queue.post([&counter] { ++counter; });
    }
    queue.sync([] {});
}

struct SerialAsPost {
    dispatch::SerialQueue& queue;
    void post(std::function<void()> task) { queue.async(std::move(task)); }
    void sync(const std::function<void()>& task) { queue.sync(task); }
};

void report(const char* what, double ours, double reference, const char* referenceName) {
    std::printf("%-34s %9.1f ns   %-22s %9.1f ns   ratio %5.2f\n", what, ours, referenceName,
                reference, ours / reference);
}

}  // namespace

int main(int argc, char** argv) {
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int roundTrips = std::max(1, tasks / 20);
    QCoreApplication application(argc, argv);

    long counter = 0;
    BareHandOff bare;
    dispatch::SerialQueue serial("bench.serial");
    SerialAsPost serialPost{serial};

    const double bareAsync = nanosPer(tasks, [&] { queueAndWait(bare, tasks, counter); });
    const double serialAsync = nanosPer(tasks, [&] { queueAndWait(serialPost, tasks, counter); });
    report("serial queue: async, per task", serialAsync, bareAsync, "bare hand-off");

    const double bareSync = nanosPer(roundTrips, [&] {
        for (int i = 0; i < roundTrips; ++i) {
            bare.sync([&counter] { ++counter; });
        }
    });
    const double serialSync = nanosPer(roundTrips, [&] {
        for (int i = 0; i < roundTrips; ++i) {
            serial.sync([&counter] { ++counter; });
        }
    });
    report("serial queue: sync round trip", serialSync, bareSync, "bare round trip");

    // Posts from a plain thread; the GUI thread runs the Qt loop until the last one has run.
    const double mainPost = nanosPer(tasks, [&] {
        std::thread poster([&] {
            for (int i = 0; i < tasks; ++i) {
                dispatch::main().post([&counter] { ++counter; });
            }
            dispatch::main().post([] { QCoreApplication::exit(0); });
        });
        QCoreApplication::exec();
        poster.join();
    });
    report("main queue: post from a thread", mainPost, bareAsync, "bare hand-off");

    // A map chain of three over values emitted into it, against the three calls made directly.
    const auto one = [](long v) { return v + 1; };
    const auto two = [](long v) { return v * 3; };
    const auto three = [](long v) { return v ^ 0x55; };
    volatile long sink = 0;
    const double direct = nanosPer(tasks, [&] {
        for (int i = 0; i < tasks; ++i) {
            sink = three(two(one(i)));
        }
    });
    const auto chain = rx::Observable<long>::create([tasks](rx::Observer<long> o) {
                           for (int i = 0; i < tasks; ++i) {
                               o.onNext(i);
                           }
                           o.onCompleted();
                       })
                           .map(one)
                           .map(two)
                           .map(three);
    const double mapped = nanosPer(tasks, [&] { chain.subscribe([&](long v) { sink = v; }); });
    report("rx: map chain of three, per value", mapped, direct, "direct calls");
    std::printf("(%ld tasks ran)\n", counter);
    return 0;
}
