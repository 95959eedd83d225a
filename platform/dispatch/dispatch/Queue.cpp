/*
 * Blocks the caller on a flag in its own stack frame until the posted task has set it.
 */
#include "dispatch/Queue.h"

#include <condition_variable>
#include <mutex>

#include "dispatch/internal/Thread.h"

namespace dispatch {

void Queue::sync(const Task& task) {
    if (currentQueue() == this) {
        internal::fail("sync onto queue \"" + label() + "\" from its own thread");
    }
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    async([&] {
        internal::runTask(label(), task);
        // Held through the notify, so the caller cannot wake and destroy these locals before
        // notify_one() is done.
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_one();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return ran; });
}

}  // namespace dispatch
