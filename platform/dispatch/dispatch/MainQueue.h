#pragma once

#include <memory>

#include "dispatch/Queue.h"

namespace dispatch {

namespace internal {
void startMainQueue();
}

// The queue of the GUI thread, run by the Qt event loop. Posts are safe from any thread and never
// run inside the call. Posts made before the QCoreApplication exists wait and run on the loop's
// first turn; while no application object exists after one was destroyed, posts are dropped.
// Qt objects that need an event loop (QTimer, QNetworkAccessManager, sockets) live on this
// thread: serial queues have no Qt event loop.
class MainQueue final : public Queue {
public:
    void post(Task task) { async(std::move(task)); }
    void postAfter(Duration delay, Task task) { asyncAfter(delay, std::move(task)); }

    void async(Task task) override;
    void asyncAfter(Duration delay, Task task) override;

    // For tests: the clock of later delayed posts and timers. Call on the GUI thread while no
    // delayed post is pending.
    void useClock(Clock& clock);

    class Loop;

private:
    friend MainQueue& main();
    friend void internal::startMainQueue();
    MainQueue();
    ~MainQueue() override;

    std::unique_ptr<Loop> m_loop;
};

// The main queue, labelled "main"; lives for the whole run.
MainQueue& main();

// Runs the closure on the main queue once `seconds` have passed; 0 still runs later. Returns at
// once.
void delayOnMain(double seconds, Task closure);

}  // namespace dispatch
