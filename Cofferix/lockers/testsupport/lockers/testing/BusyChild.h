#pragma once

#include <sys/types.h>

#include <string>

namespace lockerstest {

// A child process working inside a folder (its current folder there, waiting on a pipe), which
// keeps a volume busy until stop() or the destructor ends it.
class BusyChild {
public:
    BusyChild() = default;
    ~BusyChild() { stop(); }
    BusyChild(const BusyChild&) = delete;
    BusyChild& operator=(const BusyChild&) = delete;

    // False when the child could not be started.
    bool start(const std::string& folder);
    void stop();

private:
    pid_t m_child = -1;
    int m_input = -1;
};

}  // namespace lockerstest
