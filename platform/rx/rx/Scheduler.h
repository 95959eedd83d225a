#pragma once

#include <functional>

#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/SerialQueue.h"

namespace rx {

// Where subscribeOn() subscribes and observeOn() delivers. A plain value: copies schedule onto the
// same queue. schedule() is safe from any thread and never runs the task inside the call.
class Scheduler {
public:
    void schedule(dispatch::Task task) const { m_schedule(std::move(task)); }

protected:
    explicit Scheduler(std::function<void(dispatch::Task)> schedule)
        : m_schedule(std::move(schedule)) {}

private:
    std::function<void(dispatch::Task)> m_schedule;
};

// The main queue.
class MainScheduler final : public Scheduler {
public:
    MainScheduler();
};

// A serial queue, which must outlive the streams that use the scheduler.
class SerialScheduler final : public Scheduler {
public:
    explicit SerialScheduler(dispatch::SerialQueue& queue);
};

// A global queue. Work runs concurrently; observeOn() still delivers one event at a time, in
// order.
class GlobalScheduler final : public Scheduler {
public:
    explicit GlobalScheduler(dispatch::QoS qos);
};

}  // namespace rx
