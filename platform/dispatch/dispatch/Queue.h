#pragma once

#include <atomic>
#include <string>

#include "dispatch/Clock.h"

namespace dispatch {

// A queue that runs its tasks one at a time, first in, first out, on one thread: the main queue or
// a serial queue. Every member is safe from any thread. A task must not throw: an exception that
// escapes a task ends the process with a message naming the queue.
class Queue {
public:
    virtual ~Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Never runs the task inside the call, also when called on the queue's own thread.
    virtual void async(Task task) = 0;
    // Runs the task once the queue's clock has passed now + delay; tasks due at the same time run
    // in the order they were posted. A delay of 0 still runs later.
    virtual void asyncAfter(Duration delay, Task task) = 0;

    // Runs the task on the queue and returns once it, and everything queued before it, has run.
    // From the queue's own thread (the main queue's: the GUI thread) it could never return: that
    // ends the process with a message naming the queue. The main queue's loop must be running.
    void sync(const Task& task);

    const std::string& label() const { return m_label; }
    Clock& clock() const { return *m_clock.load(std::memory_order_acquire); }

protected:
    Queue(std::string label, Clock& clock) : m_label(std::move(label)), m_clock(&clock) {}
    void setClock(Clock& clock) { m_clock.store(&clock, std::memory_order_release); }

private:
    std::string m_label;
    std::atomic<Clock*> m_clock;
};

// The label of the queue the calling thread runs: the main queue's on the GUI thread, the queue's
// on a serial or global worker, "thread-<tid>" (the Linux thread id) on any other thread.
const std::string& currentQueueLabel();
// The main or serial queue the calling thread runs, or none (global workers and other threads).
Queue* currentQueue();
// True on the GUI thread: the thread that made the QCoreApplication, or before there is one, the
// process's first thread.
bool isMainThread();

}  // namespace dispatch
