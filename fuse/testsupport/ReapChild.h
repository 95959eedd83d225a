#pragma once

#include <sys/types.h>

#include <chrono>

namespace fusetest {

// Waits, within `timeout`, for the child to end: its wait status, and `child` becomes -1; or -1
// when it did not end in time.
int ReapChild(pid_t& child, std::chrono::milliseconds timeout);

}  // namespace fusetest
