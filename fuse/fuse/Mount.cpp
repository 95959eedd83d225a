/*
 * Gets a FUSE device descriptor by running a separate mount helper, and takes mounts down again.
 * Mount first runs the helper with --load and waits for it, then starts it again with one end of a
 * socket pair and blocks until the descriptor arrives at the other end. A detached thread
 * meanwhile drains the helper's output and collects its exit status, because the helper may
 * outlive the call. Unmounting uses umount2 for root and fusermount3 otherwise, through the same
 * spawn, drain and wait steps.
 */
#include "fuse/Mount.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "fuse/Log.h"

extern char** environ;

namespace fuse {
namespace {

// Output of a helper run, filled by its background waiter.
struct HelperRun {
    // Guards the fields below. The waiter fills them under one lock, so done being set means the
    // status and both texts are complete.
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    int waitStatus = 0;
    std::string out;
    std::string err;
};

// Decodes a raw wait status: 256 gives exit status 1. The -1 that waitChild returns on failure
// matches neither test and prints as wait status -1.
std::string exitText(int status) {
    if (WIFEXITED(status)) {
        return fmt::format("exit status {}", WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return fmt::format("signal: {}", strsignal(WTERMSIG(status)));
    }
    return fmt::format("wait status {}", status);
}

// The program's own path as it was started (its first command-line argument).
std::string ownArgv0() {
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(f, first, '\0');
    return first;
}

// Starts `argv` with `env` (null: ours), its output captured when `run` is given; `keepFd` is
// left open in the child (all our descriptors are close-on-exec). Returns the pid or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>* env, int keepFd,
            int outFds[2], int errFds[2], std::string& error) {
    // Both pointer arrays are built before the fork: allocating in the child could hang on a heap
    // lock that another thread held at that moment. They point into the caller's strings.
    std::vector<char*> av;
    for (const auto& a : argv) {
        av.push_back(const_cast<char*>(a.c_str()));
    }
    av.push_back(nullptr);
    std::vector<char*> ev;
    if (env != nullptr) {
        for (const auto& e : *env) {
            ev.push_back(const_cast<char*>(e.c_str()));
        }
        ev.push_back(nullptr);
    }
    char* const* envp = env != nullptr ? ev.data() : environ;
    const pid_t pid = fork();
    if (pid < 0) {
        error = fmt::format("fork: {}", strerror(errno));
        return -1;
    }
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        if (outFds != nullptr) {
            dup2(outFds[1], STDOUT_FILENO);
            dup2(errFds[1], STDERR_FILENO);
        }
        if (keepFd >= 0) {
            // Descriptor flags belong to one process, so the parent's copy stays close-on-exec and
            // programs started by other threads do not inherit it.
            fcntl(keepFd, F_SETFD, 0);
        }
        // Returns only on failure. The parent has its pid by then, so a missing helper shows up as
        // exit status 127 from the wait and not as an error from spawn.
        execve(av[0], av.data(), envp);
        const char msg[] = "Mounter: cannot start the mount helper\n";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, msg, sizeof msg - 1);
        _exit(127);
    }
    return pid;
}

// Reads both pipes together, so that a child which fills one of them is not stuck while we wait on
// the other. Each descriptor is closed at its end of file; callers leave that to this function.
void readAll(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores entries with a negative descriptor, which is how a finished pipe is
            // left out. The test is for any event, not only POLLIN, because a hang-up can come
            // alone, and read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

int waitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}

std::string findFusermount() {
    for (const char* p : {"/usr/bin/fusermount3", "/bin/fusermount3", "/usr/local/bin/fusermount3"}) {
        if (access(p, X_OK) == 0) {
            return p;
        }
    }
    return "fusermount3";
}

// Runs fusermount3 with `args`; its stderr goes to `err`.
int runFusermount(const std::vector<std::string>& args, std::string& err) {
    std::vector<std::string> argv{findFusermount()};
    argv.insert(argv.end(), args.begin(), args.end());
    int outFds[2], errFds[2];
    if (pipe2(outFds, O_CLOEXEC) != 0) {
        err = strerror(errno);
        return -1;
    }
    if (pipe2(errFds, O_CLOEXEC) != 0) {
        err = strerror(errno);
        close(outFds[0]);
        close(outFds[1]);
        return -1;
    }
    const pid_t pid = spawn(argv, nullptr, -1, outFds, errFds, err);
    // End of file reaches readAll only when every write end is closed, ours included.
    close(outFds[1]);
    close(errFds[1]);
    std::string out;
    if (pid < 0) {
        close(outFds[0]);
        close(errFds[0]);
        return -1;
    }
    // Output is drained before waiting, since a child blocked on a full pipe would not exit. The
    // callers take zero as success and any other result, -1 included, as failure.
    readAll(outFds[0], errFds[0], out, err);
    return waitChild(pid);
}

}  // namespace

std::string MounterPath(const std::string& bundlePath) {
    if (!bundlePath.empty()) {
        return bundlePath + "/Mounter";
    }
    return COFFERIX_MOUNTER_PATH;
}

// With Options holding ro, AllowOther set, FsName a and Name b, Mount joins the list to
// ro,allow_other,fsname=a,subtype=b.
std::vector<std::string> MountOptionList(const MountOptions& opts) {
    std::vector<std::string> list = opts.Options;
    if (opts.AllowOther) {
        list.emplace_back("allow_other");
    }
    if (!opts.FsName.empty()) {
        list.push_back("fsname=" + opts.FsName);
    }
    if (!opts.Name.empty()) {
        list.push_back("subtype=" + opts.Name);
    }
    return list;
}

std::string LoadFuse(const std::string& helper) {
    std::string error;
    const pid_t pid = spawn({helper, "--load"}, nullptr, -1, nullptr, nullptr, error);
    if (pid < 0) {
        return error;
    }
    const int status = waitChild(pid);
    if (status != 0) {
        return fmt::format("{} --load: {}", helper, exitText(status));
    }
    return {};
}

int getConnection(int sock, std::string& error) {
    char data[4] = {};
    // The descriptor travels as SCM_RIGHTS control data beside a few ordinary bytes. The buffer is
    // aligned because it is read through cmsghdr pointers.
    alignas(cmsghdr) char control[1024] = {};
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        // The flag marks the received descriptor close-on-exec in the same step, leaving no gap
        // for a fork in another thread.
        n = recvmsg(sock, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = fmt::format("getConnection: recvmsg: {}", strerror(errno));
        return -1;
    }
    const cmsghdr* c = CMSG_FIRSTHDR(&msg);
    if (n == 0 && c == nullptr) {
        error = "getConnection: the mount helper ended without handing over the device";
        return -1;
    }
    const int type = c != nullptr ? c->cmsg_type : 0;
    if (c == nullptr || c->cmsg_level != SOL_SOCKET || type != SCM_RIGHTS) {
        error = fmt::format("getConnection: recvmsg returned wrong control type: {}", type);
        return -1;
    }
    if (c->cmsg_len < CMSG_LEN(sizeof(int))) {
        error = fmt::format("getConnection: too short control message. Length: {}",
                            static_cast<size_t>(msg.msg_controllen));
        return -1;
    }
    int fd;
    std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    if (fd < 0) {
        error = fmt::format("getConnection: fd < 0: {}", fd);
        return -1;
    }
    return fd;
}

int Mount(const std::string& mountPoint, const MountOptions& opts, const std::string& bundlePath,
          std::string& error) {
    const std::string helper = MounterPath(bundlePath);
    if (std::string why = LoadFuse(helper); !why.empty()) {
        error = why;
        return -1;
    }
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        error = fmt::format("socketpair: {}", strerror(errno));
        return -1;
    }
    std::string joined;
    for (const auto& o : MountOptionList(opts)) {
        joined += (joined.empty() ? "" : ",") + o;
    }
    const std::vector<std::string> argv{helper, mountPoint, "-o", joined};
    // This replaces our environment entirely. The helper learns its socket by number, which still
    // holds after exec because spawn keeps sv[0] open: if sv[0] is 7, it reads _FUSE_COMMFD=7.
    const std::vector<std::string> env{"_FUSE_CALL_BY_LIB=", "_FUSE_DAEMON_PATH=" + ownArgv0(),
                                       "_FUSE_COMMFD=" + std::to_string(sv[0])};
    int outFds[2], errFds[2];
    if (pipe2(outFds, O_CLOEXEC) != 0 || pipe2(errFds, O_CLOEXEC) != 0) {
        error = fmt::format("pipe: {}", strerror(errno));
        close(sv[0]);
        close(sv[1]);
        return -1;
    }
    const pid_t pid = spawn(argv, &env, sv[0], outFds, errFds, error);
    close(outFds[1]);
    close(errFds[1]);
    // Our copy of the helper's end goes at once, so that a helper that ends without handing
    // over the device ends the receive below.
    close(sv[0]);
    if (pid < 0) {
        close(outFds[0]);
        close(errFds[0]);
        close(sv[1]);
        return -1;
    }
    auto run = std::make_shared<HelperRun>();
    // The waiter owns the read ends and the pid, and shares run, so it can finish after Mount has
    // returned. Without it the helper could block on a full pipe or stay behind as a zombie.
    std::thread([run, pid, outFd = outFds[0], errFd = errFds[0]] {
        std::string out, err;
        readAll(outFd, errFd, out, err);
        const int status = waitChild(pid);
        while (!err.empty() && err.back() == '\n') {
            err.pop_back();
        }
        if (status != 0) {
            const std::string e = exitText(status);
            LogLine("error during mount: the mount helper ended with " + e);
            LogLine(fmt::format("message: Mounter failed: {}. Stderr: {}, Stdout: {}", e,
                                err, out));
        }
        std::lock_guard lock(run->mu);
        run->done = true;
        run->waitStatus = status;
        run->out = std::move(out);
        run->err = std::move(err);
        run->cv.notify_all();
    }).detach();
    const int fd = getConnection(sv[1], error);
    close(sv[1]);
    if (fd < 0) {
        // The helper has ended or is ending: its message tells why the mount failed.
        std::unique_lock lock(run->mu);
        // The waiter may still be collecting output. The limit keeps a helper that closed its
        // socket but did not exit from blocking Mount for good; after it the error lacks the
        // helper's text.
        if (run->cv.wait_for(lock, std::chrono::seconds(10), [&] { return run->done; })) {
            if (!run->err.empty()) {
                error += ": " + run->err;
            }
        }
        return -1;
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

std::error_code SoftUnmount(const std::string& mountPoint) {
    if (geteuid() == 0) {
        if (umount2(mountPoint.c_str(), 0) != 0) {
            return {errno, std::system_category()};
        }
        return {};
    }
    std::string err;
    // The double dash ends the options, so a mount point starting with a dash is still read as a
    // path.
    const int status = runFusermount({"-u", "--", mountPoint}, err);
    if (status != 0) {
        // fusermount3 reports only text; a refused soft unmount is a busy volume.
        return std::make_error_code(std::errc::device_or_resource_busy);
    }
    return {};
}

std::error_code DetachMount(const std::string& mountPoint) {
    if (geteuid() == 0) {
        // MNT_FORCE asks the file system to abort pending requests but can still be refused.
        // MNT_DETACH then takes the mount out of the tree at once and leaves the rest until its
        // last user is gone. A failure reports the errno of the second try.
        if (umount2(mountPoint.c_str(), MNT_FORCE) == 0) {
            return {};
        }
        if (umount2(mountPoint.c_str(), MNT_DETACH) == 0) {
            return {};
        }
        return {errno, std::system_category()};
    }
    std::string err;
    const int status = runFusermount({"-uz", "--", mountPoint}, err);
    if (status != 0) {
        return std::make_error_code(std::errc::io_error);
    }
    return {};
}

}  // namespace fuse
