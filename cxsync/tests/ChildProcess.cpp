/*
 * Runs test code in forked children and brings its output back through a pipe. The run functions
 * collect everything and wait for the exit, while LiveChild hands over lines as they come and can
 * kill the child midway.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace cxsync::test {
namespace {

// write may take only part of the text, so the loop goes on from what was accepted.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Exit code 90 means that privileges could not be dropped, 91 that the body threw, and -1 that the
// child did not exit normally. Without root, `dropPrivileges` changes nothing.
ChildResult run(const std::function<std::string()>& body, bool dropPrivileges) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::abort();
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        int code = 0;
        if (dropPrivileges && ::geteuid() == 0) {
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(90);
            }
        }
        try {
            writeAll(fds[1], body());
        } catch (...) {
            code = 91;
        }
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    ChildResult result;
    // Read before waiting: a child with more output than the pipe holds would block in write while
    // the parent waited for its exit.
    result.output = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace

ChildResult runInChild(const std::function<std::string()>& body) { return run(body, false); }

ChildResult runUnprivileged(const std::function<std::string()>& body) { return run(body, true); }

// The child leaves through _exit, so it neither returns into the test runner nor runs its exit
// handlers.
LiveChild::LiveChild(
    const std::function<void(const std::function<void(const std::string&)>&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::abort();
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        int out = fds[1];
        try {
            body([out](const std::string& line) { writeAll(out, line + "\n"); });
        } catch (...) {
            ::_exit(91);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    m_fd = fds[0];
}

LiveChild::~LiveChild() {
    kill();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// One read may bring several lines or part of one, so the rest stays in m_buffer for the next
// call. At the end of the output, an unfinished last line is not returned.
bool LiveChild::readLine(std::string& line) {
    for (;;) {
        auto end = m_buffer.find('\n');
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        m_buffer.append(buffer, static_cast<std::size_t>(n));
    }
}

// Waiting reaps the child, and the -1 makes a second call, such as the destructor's, do nothing.
// The pipe stays open, so lines written before the kill can still be read.
void LiveChild::kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

}  // namespace cxsync::test
