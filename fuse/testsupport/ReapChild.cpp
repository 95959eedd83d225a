/*
 * Polls for a child's exit with non-blocking waitpid calls about 10 ms apart, until a steady-clock
 * deadline.
 */
#include "testsupport/ReapChild.h"

#include <sys/wait.h>

#include <thread>

namespace fusetest {

int ReapChild(pid_t& child, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            // A reaped pid can be reused, so the caller's copy is cleared.
            child = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

}  // namespace fusetest
