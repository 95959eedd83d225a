#include "fuse/StaleMounts.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "fuse/ConnectionGuardian.h"
#include "fuse/Log.h"
#include "fuse/Mount.h"
#include "fuse/Server.h"

namespace fuse {
namespace {

constexpr char kConnections[] = "/sys/fs/fuse/connections";

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(oct, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Writes the abort file path of `connection` into `buf` without allocating.
void abortPath(unsigned connection, char (&buf)[64]) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + connection % 10);
        connection /= 10;
    } while (connection != 0 && n < 15);
    size_t at = 0;
    for (const char* p = kConnections; *p != '\0'; ++p) {
        buf[at++] = *p;
    }
    buf[at++] = '/';
    while (n > 0) {
        buf[at++] = digits[--n];
    }
    for (const char* p = "/abort"; *p != '\0'; ++p) {
        buf[at++] = *p;
    }
    buf[at] = '\0';
}

}  // namespace

int OpenAbortFile(unsigned connection) {
    char path[64];
    abortPath(connection, path);
    return ::open(path, O_WRONLY | O_CLOEXEC);
}

bool WriteAbortFile(unsigned connection) {
    const int fd = OpenAbortFile(connection);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, "1", 1) == 1;
    ::close(fd);
    return ok;
}

namespace {

// The control file system is where connections are aborted; root may mount it when missing.
void ensureControlFs() {
    if (::access("/sys/fs/fuse/connections/.", F_OK) != 0 || geteuid() != 0) {
        return;
    }
    for (const MountInfoEntry& e : ReadMountInfo()) {
        if (e.fsType == "fusectl" && e.mountPoint == kConnections) {
            return;
        }
    }
    if (::mount("fusectl", kConnections, "fusectl", 0, nullptr) != 0) {
        Log("cannot mount the FUSE control file system: {}", std::strerror(errno));
    }
}

// Remembered connections of live mounts; 0 marks a free slot. Read by the signal handler.
constexpr size_t kMaxOwn = 64;
std::array<std::atomic<unsigned>, kMaxOwn> g_own{};

constexpr std::array<int, 9> kFatalSignals = {SIGSEGV, SIGBUS,  SIGILL,  SIGFPE, SIGABRT,
                                              SIGSYS,  SIGTRAP, SIGXCPU, SIGXFSZ};
std::array<struct sigaction, kFatalSignals.size()> g_previous{};
std::mutex g_installMu;

void onFatalSignal(int signo, siginfo_t* info, void* context) {
    AbortOwnConnections();
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        if (kFatalSignals[i] != signo) {
            continue;
        }
        const struct sigaction& prev = g_previous[i];
        if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
            prev.sa_sigaction(signo, info, context);
        } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN &&
                   prev.sa_handler != nullptr) {
            prev.sa_handler(signo);
        }
    }
    // Our disposition was reset on entry: the signal's own action ends the process now.
    ::raise(signo);
}

// Installs the handler for every fatal signal whose handler is not ours already, keeping the
// one it replaces (a crash reporter installed before the first mount, say).
void installFatalHandler() {
    std::lock_guard lock(g_installMu);
    static const bool atFork = [] {
        // A child made by fork serves none of these mounts: its crash must not abort them.
        ::pthread_atfork(nullptr, nullptr, [] {
            for (auto& slot : g_own) {
                slot.store(0);
            }
        });
        return true;
    }();
    (void)atFork;
    for (size_t i = 0; i < kFatalSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kFatalSignals[i], nullptr, &current) != 0) {
            continue;
        }
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &onFatalSignal) {
            continue;
        }
        struct sigaction action {};
        action.sa_sigaction = &onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        g_previous[i] = current;
        ::sigaction(kFatalSignals[i], &action, nullptr);
    }
}

}  // namespace

std::vector<MountInfoEntry> ReadMountInfo(const std::string& path) {
    std::vector<MountInfoEntry> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mountpoint options [optional...] - fstype source super
        std::istringstream fields(line);
        std::string id, parent, dev, root, mountPoint, field;
        if (!(fields >> id >> parent >> dev >> root >> mountPoint)) {
            continue;
        }
        while (fields >> field && field != "-") {
        }
        std::string fsType;
        if (!(fields >> fsType)) {
            continue;
        }
        MountInfoEntry e;
        e.mountPoint = unescape(mountPoint);
        e.fsType = fsType;
        const size_t colon = dev.find(':');
        if (colon != std::string::npos) {
            e.connection =
                static_cast<unsigned>(std::strtoul(dev.c_str() + colon + 1, nullptr, 10));
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool AbortConnection(unsigned connection) {
    ensureControlFs();
    return WriteAbortFile(connection);
}

int HealStaleMount(const std::string& path, const std::string& name) {
    std::error_code ec;
    std::string mountPoint = std::filesystem::absolute(path, ec).lexically_normal().string();
    while (mountPoint.size() > 1 && mountPoint.back() == '/') {
        mountPoint.pop_back();
    }
    if (ec || ServedByThisProcess(mountPoint)) {
        return 0;  // a live mount of this very process is no leftover
    }
    const std::string type = "fuse." + name;
    int healed = 0;
    // Mounts may be stacked: clear them one by one, top first.
    for (int round = 0; round < 8; ++round) {
        const MountInfoEntry* stale = nullptr;
        const std::vector<MountInfoEntry> mounts = ReadMountInfo();
        for (const MountInfoEntry& e : mounts) {
            if (e.mountPoint == mountPoint && e.fsType == type) {
                stale = &e;
            }
        }
        if (stale == nullptr) {
            break;
        }
        Log("found a mount of {} left at {} (connection {}): aborting and detaching it", type,
            Quote(mountPoint), stale->connection);
        (void)AbortConnection(stale->connection);
        if (std::error_code ec = DetachMount(mountPoint)) {
            Log("cannot detach the mount left at {}: {}", Quote(mountPoint), ec.message());
            break;
        }
        ++healed;
    }
    return healed;
}

void RememberOwnConnection(unsigned connection) {
    if (connection == 0) {
        return;
    }
    installFatalHandler();
    ensureControlFs();  // the crash path can only open files that exist already
    GuardConnection(connection);
    for (auto& slot : g_own) {
        unsigned expected = 0;
        if (slot.compare_exchange_strong(expected, connection)) {
            return;
        }
    }
    Log("more than {} mounts: connection {} is not aborted on a crash", kMaxOwn, connection);
}

void ForgetOwnConnection(unsigned connection) {
    if (connection == 0) {
        return;
    }
    for (auto& slot : g_own) {
        unsigned expected = connection;
        if (slot.compare_exchange_strong(expected, 0)) {
            break;
        }
    }
    UnguardConnection(connection);
}

void AbortOwnConnections() {
    for (auto& slot : g_own) {
        const unsigned c = slot.load();
        if (c != 0) {
            (void)WriteAbortFile(c);
        }
    }
}

}  // namespace fuse
