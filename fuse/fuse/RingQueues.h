#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace async {
class threadpool_scheduler;
}

namespace fuse {

class Server;

// FUSE requests over io_uring: one queue per possible CPU, each with its own ring and a thread
// pinned to that CPU, so that a request is answered on the CPU that made it without waking
// another one. FORGET, INTERRUPT and notifications still go through the device.
//
// The kernel holds every request until each queue has an entry registered; a queue whose
// registration fails makes the kernel switch the connection back to reading the device.
class RingQueues {
public:
    // Whether this process can make the rings at all (checked before the kernel is told
    // yes at INIT).
    [[nodiscard]] static bool Available();

    RingQueues(Server& server, int deviceFd, size_t payloadSize, int wakeFd);
    ~RingQueues();  // joins the queue threads (see Stop)
    RingQueues(const RingQueues&) = delete;
    RingQueues& operator=(const RingQueues&) = delete;

    // Makes the rings and starts the queue threads; false (with a log line) when the rings
    // cannot be made, in which case the kernel has been told to use the device instead.
    bool Start();
    // The number of queues (the possible CPUs).
    [[nodiscard]] size_t Queues() const { return m_queues.size(); }
    // Waits for the queue threads; they end when the connection ends or the wake descriptor
    // given to the constructor becomes readable.
    void Join();

    struct Queue;

private:
    void run(Queue& q);
    void serveEntry(Queue& q, size_t index);
    [[nodiscard]] bool servesElsewhere(const Queue& q, size_t index) const;
    [[nodiscard]] bool handOff(Queue& q, size_t index);
    async::threadpool_scheduler& writers();

    Server& m_server;
    int m_deviceFd;
    size_t m_payloadSize;
    int m_wakeFd;
    std::vector<std::unique_ptr<Queue>> m_queues;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_failureLogged{false};  // one line per mount, not one per queue
    std::once_flag m_writersMade;
    std::unique_ptr<async::threadpool_scheduler> m_writers;  // after the queues: ends first
};

// The CPU numbers of /sys/devices/system/cpu/possible ("0-3,5" style), or 0 to
// hardware_concurrency-1 when it cannot be read.
std::vector<int> PossibleCpus(const char* path = "/sys/devices/system/cpu/possible");

}  // namespace fuse
