#include "fuse/ConnectionGuardian.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "fuse/Log.h"
#include "fuse/StaleMounts.h"

namespace fuse {
namespace {

// One command to the guardian: a whole record per datagram.
struct Command {
    uint32_t op;
    uint32_t connection;
};
constexpr uint32_t kRemember = 1;
constexpr uint32_t kForget = 2;

// The guardian arms this signal to learn that the thread which forked it is gone.
constexpr int kDeathSignal = SIGUSR1;
// Where the guardian keeps its command socket: its only descriptor.
constexpr int kGuardianFd = 3;
constexpr size_t kMaxGuarded = 64;

// 0 marks a free slot; no allocation.
using Table = std::array<unsigned, kMaxGuarded>;

// Async-signal-safe: adds `connection` once; false when the table is full.
bool putIn(Table& table, unsigned connection) {
    unsigned* free = nullptr;
    for (unsigned& g : table) {
        if (g == connection) {
            return true;
        }
        if (g == 0 && free == nullptr) {
            free = &g;
        }
    }
    if (free != nullptr) {
        *free = connection;
    }
    return free != nullptr;
}

void takeOut(Table& table, unsigned connection) {
    for (unsigned& g : table) {
        if (g == connection) {
            g = 0;
        }
    }
}

// The guardian's own table: each connection with the abort file the mounting process opened
// for it, or -1 when it could not. Connection numbers are used again by later mounts, so the
// descriptor, which stays with its connection, is what the guardian aborts through.
struct Guarded {
    unsigned connection = 0;
    int abortFd = -1;
};
using GuardedTable = std::array<Guarded, kMaxGuarded>;

void remember(GuardedTable& table, unsigned connection, int abortFd) {
    Guarded* free = nullptr;
    for (Guarded& g : table) {
        if (g.connection == connection) {
            if (abortFd >= 0) {
                if (g.abortFd >= 0) {
                    ::close(g.abortFd);
                }
                g.abortFd = abortFd;
            }
            return;
        }
        if (g.connection == 0 && free == nullptr) {
            free = &g;
        }
    }
    if (free == nullptr) {
        if (abortFd >= 0) {
            ::close(abortFd);
        }
        return;
    }
    free->connection = connection;
    free->abortFd = abortFd;
}

void forget(GuardedTable& table, unsigned connection) {
    for (Guarded& g : table) {
        if (g.connection == connection) {
            if (g.abortFd >= 0) {
                ::close(g.abortFd);
            }
            g = Guarded{};
        }
    }
}

// One command and the descriptor that came with it (-1 for none); the byte count or -1.
ssize_t receiveCommand(int sock, Command& c, int& fd) {
    fd = -1;
    iovec iov{&c, sizeof c};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(sock, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (n < 0) {
        return n;
    }
    for (cmsghdr* h = CMSG_FIRSTHDR(&msg); h != nullptr; h = CMSG_NXTHDR(&msg, h)) {
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS &&
            h->cmsg_len == CMSG_LEN(sizeof(int))) {
            std::memcpy(&fd, CMSG_DATA(h), sizeof fd);
        }
    }
    return n;
}

void closeAllBut(int keep) {
    if (::close_range(0, static_cast<unsigned>(keep) - 1, 0) == 0 &&
        ::close_range(static_cast<unsigned>(keep) + 1, ~0U, 0) == 0) {
        return;
    }
    struct rlimit lim {};
    const rlim_t top = ::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY
                           ? lim.rlim_cur
                           : 65536;
    for (rlim_t fd = 0; fd < top; ++fd) {
        if (static_cast<int>(fd) != keep) {
            ::close(static_cast<int>(fd));
        }
    }
}

// The guardian's whole life. The parent is multithreaded: only async-signal-safe calls here,
// no allocation, no locks, and never a return into the parent's code.
[[noreturn]] void guardianMain(int sock, pid_t parent, pid_t parentThread) {
    if (sock != kGuardianFd) {
        if (::dup2(sock, kGuardianFd) < 0) {
            ::_exit(1);
        }
    }
    closeAllBut(kGuardianFd);  // above all the /dev/fuse descriptors: they keep mounts alive
    ::setsid();                // keystrokes at the terminal are for the parent, not for us

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR2}) {
        ::sigaction(s, &ignore, nullptr);
    }
    // The death signal stays blocked and is read from a descriptor: nothing can slip in
    // between a check and the wait, and no handler runs at all.
    sigset_t death;
    sigemptyset(&death);
    sigaddset(&death, kDeathSignal);
    ::sigprocmask(SIG_BLOCK, &death, nullptr);
    const int deathFd = ::signalfd(-1, &death, SFD_CLOEXEC | SFD_NONBLOCK);
    ::prctl(PR_SET_PDEATHSIG, kDeathSignal);
    // The forking thread may have died before the signal was armed.
    const bool alive = deathFd >= 0 && ::getppid() == parent &&
                       ::syscall(SYS_tgkill, parent, parentThread, 0) == 0;
    const char armed = 'a';
    if (alive) {
        (void)::send(kGuardianFd, &armed, 1, MSG_NOSIGNAL);
    }

    GuardedTable guarded{};
    bool ended = !alive;
    while (!ended) {
        pollfd p[2] = {{kGuardianFd, POLLIN, 0}, {deathFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            ended = errno != EINTR;
            continue;
        }
        // Every command already sent is taken in first: a death that comes right after a
        // mount must still find that mount's connection in the table.
        for (;;) {
            Command c{};
            int fd = -1;
            const ssize_t n = receiveCommand(kGuardianFd, c, fd);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                break;
            }
            if (n != static_cast<ssize_t>(sizeof c)) {
                if (fd >= 0) {
                    ::close(fd);
                }
                ended = true;  // the parent closed its end (or sent garbage): it is going away
                break;
            }
            if (c.op == kRemember && c.connection != 0) {
                remember(guarded, c.connection, fd);
            } else {
                if (fd >= 0) {
                    ::close(fd);
                }
                if (c.op == kForget && c.connection != 0) {
                    forget(guarded, c.connection);
                }
            }
        }
        if (p[1].revents != 0) {
            break;  // the thread that forked us is gone: the process is dying
        }
    }
    for (const Guarded& g : guarded) {
        if (g.connection == 0) {
            continue;
        }
        if (g.abortFd >= 0) {
            (void)!::write(g.abortFd, "1", 1);
        } else {
            (void)WriteAbortFile(g.connection);
        }
    }
    ::_exit(0);
}

// The parent's side. The mutex is also taken around every fork of the program, so a forked
// child finds it free and the state consistent.
struct State {
    std::mutex mu;
    std::condition_variable cv;
    pid_t owner = 0;  // the process this guardian serves
    pid_t guardian = 0;
    int sock = -1;
    bool starting = false;
    Table guarded{};
};

void endGuardianAtExit();

State& state() {
    static State* s = [] {
        auto* st = new State;  // never destroyed: the guardian thread outlives static teardown
        std::atexit(&endGuardianAtExit);
        ::pthread_atfork([] { state().mu.lock(); }, [] { state().mu.unlock(); },
                         [] {
                             State& c = state();
                             // Not ours to guard: a forked child gets its own guardian.
                             if (c.sock >= 0) {
                                 ::close(c.sock);
                             }
                             c.sock = -1;
                             c.owner = 0;
                             c.guardian = 0;
                             c.starting = false;
                             c.guarded.fill(0);
                             // Waiters of the parent's threads are not here: start afresh.
                             new (&c.cv) std::condition_variable();
                             c.mu.unlock();
                         });
        return st;
    }();
    return *s;
}

// A remember carries the connection's abort file, opened here while the mount is ours for
// certain; the guardian could only open it later, when the number may be another mount's.
bool sendCommand(int sock, uint32_t op, unsigned connection) {
    Command c{op, connection};
    const int fd = op == kRemember ? OpenAbortFile(connection) : -1;
    iovec iov{&c, sizeof c};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* h = CMSG_FIRSTHDR(&msg);
        h->cmsg_level = SOL_SOCKET;
        h->cmsg_type = SCM_RIGHTS;
        h->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(h), &fd, sizeof fd);
    }
    const bool sent = ::sendmsg(sock, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof c);
    if (fd >= 0) {
        ::close(fd);
    }
    return sent;
}

// Runs for the rest of the process: the guardian's death signal fires when this thread ends.
void guardianThread(int parentEnd, int childEnd) {
    State& s = state();
    const pid_t self = ::getpid();
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    const pid_t pid = ::fork();
    if (pid == 0) {
        guardianMain(childEnd, self, tid);
    }
    const int forkError = errno;
    ::close(childEnd);
    bool armed = false;
    if (pid > 0) {
        pollfd p{parentEnd, POLLIN, 0};
        char ack = 0;
        armed = ::poll(&p, 1, 10000) == 1 && ::recv(parentEnd, &ack, 1, 0) == 1 && ack == 'a';
    }
    {
        std::lock_guard lock(s.mu);
        s.starting = false;
        if (armed) {
            s.sock = parentEnd;
            s.guardian = pid;
            for (unsigned c : s.guarded) {
                if (c != 0) {
                    (void)sendCommand(parentEnd, kRemember, c);
                }
            }
        } else {
            s.owner = 0;
        }
    }
    s.cv.notify_all();
    if (!armed) {
        Log("cannot start the connection guardian: {}",
            pid < 0 ? std::strerror(forkError) : "it did not answer");
        ::close(parentEnd);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    bool unexpected = false;
    {
        std::lock_guard lock(s.mu);
        if (s.sock == parentEnd) {
            ::close(s.sock);
            s.sock = -1;
            s.guardian = 0;
            s.owner = 0;
            unexpected = true;
        }
    }
    if (unexpected) {
        Log("the connection guardian ended (status {}); the next mount starts another", status);
    }
    // Ending here is safe: there is no guardian left whose death signal this thread holds.
}

// At a normal exit the guardian is told to go and reaped, so that no finished guardian waits
// for a reaper that may never come. It aborts nothing then: a mount still served may yet be
// unmounted cleanly by a static destructor, its cached writes flushed.
void endGuardianAtExit() {
    State& s = state();
    pid_t guardian = 0;
    {
        std::lock_guard lock(s.mu);
        if (s.owner != ::getpid() || s.sock < 0) {
            return;
        }
        for (unsigned c : s.guarded) {
            if (c != 0) {
                (void)sendCommand(s.sock, kForget, c);
            }
        }
        ::close(s.sock);
        s.sock = -1;
        guardian = s.guardian;
        s.guardian = 0;
        s.owner = 0;
    }
    while (::waitpid(guardian, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void GuardConnection(unsigned connection) {
    if (connection == 0) {
        return;
    }
    State& s = state();
    std::unique_lock lock(s.mu);
    if (!putIn(s.guarded, connection)) {
        Log("more than {} mounts: connection {} is not guarded against a kill", kMaxGuarded,
            connection);
        return;
    }
    const pid_t self = ::getpid();
    if (s.owner == self && s.sock >= 0) {
        (void)sendCommand(s.sock, kRemember, connection);
        return;
    }
    if (!s.starting) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            Log("cannot start the connection guardian: {}", std::strerror(errno));
            return;
        }
        s.owner = self;
        s.starting = true;
        try {
            std::thread(guardianThread, pair[0], pair[1]).detach();
        } catch (const std::system_error& e) {
            s.owner = 0;
            s.starting = false;
            ::close(pair[0]);
            ::close(pair[1]);
            Log("cannot start the connection guardian: {}", e.what());
            return;
        }
    }
    // The thread sends every guarded connection, this one too, once the guardian is armed.
    s.cv.wait(lock, [&] { return !s.starting; });
}

void UnguardConnection(unsigned connection) {
    if (connection == 0) {
        return;
    }
    State& s = state();
    std::lock_guard lock(s.mu);
    takeOut(s.guarded, connection);
    if (s.owner == ::getpid() && s.sock >= 0) {
        (void)sendCommand(s.sock, kForget, connection);
    }
}

pid_t GuardianPid() {
    State& s = state();
    std::lock_guard lock(s.mu);
    return s.owner == ::getpid() ? s.guardian : 0;
}

}  // namespace fuse
