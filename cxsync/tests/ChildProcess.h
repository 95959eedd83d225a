#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace cxsync::test {

// Runs `body` in a forked child and returns what it wrote to its text channel once it exited.
// The child never returns into the test runner: it ends with _exit.
struct ChildResult {
    int exitCode = -1;
    std::string output;
};
ChildResult runInChild(const std::function<std::string()>& body);

// As runInChild, with the child's user dropped to "nobody" first when the tests run as root,
// so that file permissions apply to it.
ChildResult runUnprivileged(const std::function<std::string()>& body);

// A child that runs `body(writeLine)` and is left running; the parent reads its lines and
// kills it whenever it likes.
class LiveChild {
public:
    explicit LiveChild(const std::function<void(const std::function<void(const std::string&)>&)>& body);
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    // Blocks for the next line the child wrote; false once the child has ended.
    bool readLine(std::string& line);
    void kill();

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_buffer;
};

}  // namespace cxsync::test
