/*
 * Opens kernel perf counters on the FUSE request trace point, by processor and request kind, each
 * filtered down to one mount, and turns their running totals into a text of differences. The
 * constructor does all the opening and leaves m_kinds either filled for the whole table or empty;
 * the destructor closes what is held there. sinceLast keeps each kind's sum as the base for the
 * next call, so measuring one phase takes a call before it and another after it.
 */
#include "FuseRequestCounter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <utility>

namespace {

struct Opcode {
    const char* name;
    int code;  // 0: every kind
};

// The text lists the kinds in this order. A request of a kind missing here still counts in the
// total, so the parts can add up to less than it.
constexpr Opcode kOpcodes[] = {
    {"total", 0},     {"LOOKUP", 1},  {"GETATTR", 3},  {"SETATTR", 4},  {"OPEN", 14},
    {"READ", 15},     {"WRITE", 16},  {"RELEASE", 18}, {"FSYNC", 20},   {"SETXATTR", 21},
    {"GETXATTR", 22}, {"FLUSH", 25},  {"READDIR", 28}, {"CREATE", 35},  {"READDIRPLUS", 44},
    {"RENAME2", 45},  {"UNLINK", 10}, {"MKDIR", 9},    {"OPENDIR", 27}, {"RELEASEDIR", 29},
};

long tracePointId() {
    for (const char* place : {"/sys/kernel/tracing", "/sys/kernel/debug/tracing"}) {
        std::ifstream in(std::string(place) + "/events/fuse/fuse_request_send/id");
        long id = -1;
        if (in >> id) {
            return id;
        }
    }
    return -1;
}

// Process -1 with a given processor counts the requests of every process there. Returns -1 if the
// counter can't be opened or filtered.
int openOn(int cpu, long id, const std::string& filter) {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_TRACEPOINT;
    attr.size = sizeof(attr);
    attr.config = static_cast<std::uint64_t>(id);
    const int fd =
        static_cast<int>(::syscall(SYS_perf_event_open, &attr, -1, cpu, -1, PERF_FLAG_FD_CLOEXEC));
    if (fd < 0) {
        return -1;
    }
    // An unfiltered counter would add other mounts' requests, so it is closed rather than used.
    if (::ioctl(fd, PERF_EVENT_IOC_SET_FILTER, filter.c_str()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

unsigned long long total(const std::vector<int>& descriptors) {
    unsigned long long sum = 0;
    for (const int fd : descriptors) {
        std::uint64_t count = 0;
        // With read_format left at 0, a read yields a single 64-bit count.
        if (::read(fd, &count, sizeof(count)) == sizeof(count)) {
            sum += count;
        }
    }
    return sum;
}

}  // namespace

FuseRequestCounter::FuseRequestCounter(const std::filesystem::path& mountPoint) {
    struct stat status {};
    const long id = tracePointId();
    if (id < 0 || ::stat(mountPoint.c_str(), &status) != 0) {
        return;
    }
    // The kernel's own device number of the mount, which the trace point reports.
    const auto connection =
        (static_cast<unsigned long long>(major(status.st_dev)) << 20) | minor(status.st_dev);
    const long cpus = ::sysconf(_SC_NPROCESSORS_CONF);
    for (const auto& opcode : kOpcodes) {
        // For device 0:52 the OPEN filter reads "connection == 52 && opcode == 14".
        auto filter = "connection == " + std::to_string(connection);
        if (opcode.code != 0) {
            filter += " && opcode == " + std::to_string(opcode.code);
        }
        Kind kind{opcode.name, {}, 0};
        // Configured processors may include offline ones; those that can't be opened are skipped.
        for (int cpu = 0; cpu < cpus; ++cpu) {
            if (const int fd = openOn(cpu, id, filter); fd >= 0) {
                kind.descriptors.push_back(fd);
            }
        }
        // One kind without counters drops them all, as available() looks only at whether m_kinds
        // is empty.
        if (kind.descriptors.empty()) {
            for (auto& opened : m_kinds) {
                for (const int fd : opened.descriptors) {
                    ::close(fd);
                }
            }
            m_kinds.clear();
            return;
        }
        m_kinds.push_back(std::move(kind));
    }
}

FuseRequestCounter::~FuseRequestCounter() {
    for (auto& kind : m_kinds) {
        for (const int fd : kind.descriptors) {
            ::close(fd);
        }
    }
}

std::string FuseRequestCounter::sinceLast() {
    std::string text;
    std::string parts;
    for (auto& kind : m_kinds) {
        const auto now = total(kind.descriptors);
        const auto count = now - kind.last;
        kind.last = now;
        if (kind.name == "total") {
            text = "total " + std::to_string(count);
        } else if (count > 0) {
            parts += (parts.empty() ? "" : ", ") + kind.name + " " + std::to_string(count);
        }
    }
    return parts.empty() ? text : text + " (" + parts + ")";
}
