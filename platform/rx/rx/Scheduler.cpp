/*
 * Builds each scheduler from a function that moves a task onto a dispatch queue.
 */
#include "rx/Scheduler.h"

#include "dispatch/MainQueue.h"

namespace rx {

MainScheduler::MainScheduler()
    : Scheduler([](dispatch::Task task) { dispatch::main().post(std::move(task)); }) {}

// Captured by reference, so the queue must outlive the scheduler and its copies.
SerialScheduler::SerialScheduler(dispatch::SerialQueue& queue)
    : Scheduler([&queue](dispatch::Task task) { queue.async(std::move(task)); }) {}

GlobalScheduler::GlobalScheduler(dispatch::QoS qos)
    : Scheduler([&queue = dispatch::globalQueue(qos)](dispatch::Task task) {
          queue.async(std::move(task));
      }) {}

}  // namespace rx
