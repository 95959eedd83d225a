#pragma once

#include <string>

#include "dispatch/Queue.h"

// What every queue's thread shares: its identity for currentQueueLabel(), its kernel name, and
// the one place where a task runs.
namespace dispatch::internal {

// Names the calling thread after the label and makes it report the label (and the queue, when
// one is given) as its current queue.
void becomeWorker(const std::string& label, Queue* queue);
// The label cut to the kernel's 15 bytes at a UTF-8 character boundary.
std::string threadName(const std::string& label);

// Records the calling thread as the GUI thread.
void becomeGuiThread();

// Runs the task; an exception escaping it ends the process with a message naming the queue.
void runTask(const std::string& label, const Task& task) noexcept;

// Ends the process with the message: a programming error, in every build.
[[noreturn]] void fail(const std::string& message) noexcept;

}  // namespace dispatch::internal
