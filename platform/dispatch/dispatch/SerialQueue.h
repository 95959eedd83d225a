#pragma once

#include <memory>
#include <string>
#include <thread>

#include "dispatch/Queue.h"

namespace dispatch {

namespace internal {
class Worklist;
}

// One worker thread, named after the label (cut to the kernel's 15 bytes at a character
// boundary), running tasks first in, first out. No Qt event loop runs there. Every member but the
// destructor is safe from any thread.
class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label, Clock& clock = steadyClock());
    // Runs the tasks already due, drops delayed ones and joins the worker. Not from the queue's
    // own thread (ends the process). Queues that serve the whole run are never destroyed, so no
    // static destructor waits on a blocked task.
    ~SerialQueue() override;

    void async(Task task) override;
    void asyncAfter(Duration delay, Task task) override;

private:
    void work();

    std::unique_ptr<internal::Worklist> m_tasks;
    std::thread m_worker;
};

}  // namespace dispatch
