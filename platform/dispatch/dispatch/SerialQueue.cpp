/*
 * Pairs a worklist with one thread that blocks in waitNext(), runs what it gets and ends when the
 * list returns none.
 */
#include "dispatch/SerialQueue.h"

#include "dispatch/internal/Thread.h"
#include "dispatch/internal/Worklist.h"

namespace dispatch {

SerialQueue::SerialQueue(std::string label, Clock& clock)
    : Queue(std::move(label), clock),
      m_tasks(std::make_unique<internal::Worklist>(*this, nullptr)),
      m_worker([this] { work(); }) {}

SerialQueue::~SerialQueue() {
    if (currentQueue() == this) {
        internal::fail("serial queue \"" + label() + "\" destroyed from its own thread");
    }
    // Must precede the join: an idle worker sleeps in waitNext() and would otherwise never return.
    m_tasks->stop();
    m_worker.join();
}

void SerialQueue::work() {
    internal::becomeWorker(label(), this);
    while (auto task = m_tasks->waitNext()) {
        internal::runTask(label(), *task);
    }
}

void SerialQueue::async(Task task) {
    m_tasks->post(std::move(task));
}

void SerialQueue::asyncAfter(Duration delay, Task task) {
    m_tasks->postAfter(delay, std::move(task));
}

}  // namespace dispatch
