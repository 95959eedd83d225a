/*
 * Prepares state that belongs to the whole process: the standard descriptors, the open file limit
 * and the handling of SIGINT and SIGTERM. On a signal the handler writes one byte into a pipe;
 * signalThread, blocked on the other end, then does what a handler may not, which is to take a
 * mutex and run the unmount callbacks. Those callbacks sit in the Registry, which LiveMounts fills
 * and empties under its mutex.
 */
#include "internal/process/ProcessSetup.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "internal/tlog/Log.h"

namespace cryptfs::process {

void ensurefds012()
{
    int fd = ::open("/dev/null", O_RDWR);
    if (fd < 0)
        ::_exit(30);
    // open and dup return the lowest free number, so the gaps fill in order. With 1 and 2 closed,
    // open gives 1, dup gives 2 and then 3; the loop ends and only 3 is closed.
    while (fd <= 2) {
        fd = ::dup(fd);
        if (fd < 0)
            ::_exit(30);
    }
    ::close(fd);
}

void setOpenFileLimit()
{
    constexpr rlim_t wanted = 4096;
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) {
        tlog::warnLog.Printf("Getting RLIMIT_NOFILE failed: {}", std::strerror(errno));
        return;
    }
    if (lim.rlim_cur >= wanted)
        return;
    lim.rlim_cur = wanted;
    // Fails when the hard limit is below 4096; the process then goes on with its old limit.
    if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) {
        const auto max = lim.rlim_max == RLIM_INFINITY ? std::string("unlimited")
                                                       : std::to_string(lim.rlim_max);
        tlog::warnLog.Printf("Setting RLIMIT_NOFILE to {{Cur:{} Max:{}}} failed: {}", wanted, max,
                             std::strerror(errno));
    }
}

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable exitingCv;
    bool exiting = false;
    uint64_t nextId = 1;
    std::map<uint64_t, std::pair<std::string, LiveMounts::Unmount>> mounts;
    int pipeWrite = -1;
    int pipeRead = -1;
};

Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: the signal thread outlives statics
    return *r;
}

extern "C" void wakeSignalThread(int signo)
{
    // Only async-signal-safe work here: one byte into the pipe.
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(signo);
    // The write end is non-blocking, so a full pipe drops the byte instead of hanging the handler.
    // Nothing is lost, since the thread acts on the first byte it reads.
    [[maybe_unused]] ssize_t n = ::write(registry().pipeWrite, &b, 1);
    // The signal may land between a failed call and the code that reads its errno.
    errno = saved;
}

void signalThread()
{
    Registry& r = registry();
    unsigned char b = 0;
    for (;;) {
        ssize_t n = ::read(r.pipeRead, &b, 1);
        if (n == 1)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        return;  // the pipe is gone; nothing more to wait for
    }
    std::vector<LiveMounts::Unmount> unmounts;
    {
        std::lock_guard lock(r.mutex);
        // From here on no mount leaves the registry, so every unmount below stays valid.
        r.exiting = true;
        for (auto& [id, entry] : r.mounts)
            unmounts.push_back(entry.second);
    }
    // Runs on copies with the mutex released, so a slow unmount does not hold up add.
    for (auto& unmount : unmounts)
        unmount();
    ::_exit(kSignalExitStatus);
}

void installSignalHandling()
{
    Registry& r = registry();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        tlog::warnLog.Printf("signal handling: pipe failed: {}", std::strerror(errno));
        return;
    }
    r.pipeRead = fds[0];
    r.pipeWrite = fds[1];
    ::fcntl(r.pipeWrite, F_SETFL, O_NONBLOCK);
    // Both pipe ends are stored before the thread and the handlers that use them start. When pipe2
    // fails, neither is set up and the two signals keep their former action.
    std::thread(signalThread).detach();
    struct sigaction sa{};
    sa.sa_handler = wakeSignalThread;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

uint64_t LiveMounts::add(std::string mountPoint, Unmount unmount)
{
    static std::once_flag once;
    std::call_once(once, installSignalHandling);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    uint64_t id = r.nextId++;
    r.mounts.emplace(id, std::make_pair(std::move(mountPoint), std::move(unmount)));
    return id;
}

void LiveMounts::remove(uint64_t id)
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    // While the process is ending on a signal, a mount keeps its server until the exit.
    r.exitingCv.wait(lock, [&] { return !r.exiting; });
    r.mounts.erase(id);
}

}  // namespace cryptfs::process
