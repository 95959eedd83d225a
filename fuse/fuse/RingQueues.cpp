#include "fuse/RingQueues.h"

#include <liburing.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "async/Scheduler.h"
#include "fuse/Log.h"
#include "fuse/Protocol.h"
#include "fuse/Request.h"
#include "fuse/Server.h"

namespace fuse {
namespace {

// Ring commands of the FUSE device.
constexpr uint32_t kCmdRegister = 1;
constexpr uint32_t kCmdCommitAndFetch = 2;

// The header buffer of an entry: the request (or reply) header, the operation's fixed
// argument, then the entry record.
constexpr size_t kInOutOffset = 0;
constexpr size_t kOpInOffset = 128;
constexpr size_t kOpInSize = 128;
constexpr size_t kCommitIdOffset = 264;
constexpr size_t kPayloadSizeOffset = 272;
constexpr size_t kHeaderSize = 288;

// Entries per queue: one is answered while the kernel fills the other.
constexpr int kEntriesPerQueue = 2;
constexpr uint64_t kWakeTag = ~uint64_t{0};
constexpr uint64_t kHandedBackTag = ~uint64_t{1};

// The WRITE flag of pages the kernel cached and now writes back.
constexpr uint32_t kWriteCache = 1;
// Smaller writes are answered on the ring thread: waking a writer costs more than they take.
constexpr uint32_t kHandOffMinPayload = 256 * 1024;
// Writers serving handed-over writes for all queues of a mount, made on the first such write.
constexpr size_t kWriterThreads = 2;

// The 24-byte command request in the submission entry's command area.
struct CommandRequest {
    uint64_t flags;
    uint64_t commitId;
    uint16_t qid;
    uint8_t padding[6];
};
static_assert(sizeof(CommandRequest) == 24);

template <typename T>
T load(const std::byte* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(std::byte* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A cleared 128-byte submission entry; null only when the ring is full even after submitting.
io_uring_sqe* freshEntry(io_uring& ring) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring);
    if (sqe == nullptr) {
        io_uring_submit(&ring);
        sqe = io_uring_get_sqe(&ring);
    }
    if (sqe != nullptr) {
        std::memset(static_cast<void*>(sqe), 0, 2 * sizeof(io_uring_sqe));
    }
    return sqe;
}

bool makeRing(io_uring& ring, unsigned depth) {
    io_uring_params p{};
    p.flags = IORING_SETUP_SQE128 | IORING_SETUP_COOP_TASKRUN;
    int rc = io_uring_queue_init_params(depth, &ring, &p);
    if (rc == -EINVAL) {
        p = io_uring_params{};
        p.flags = IORING_SETUP_SQE128;
        rc = io_uring_queue_init_params(depth, &ring, &p);
    }
    return rc == 0;
}

}  // namespace

struct RingQueues::Queue {
    struct Entry {
        std::unique_ptr<std::byte[]> mem;  // header buffer, then the payload right after it
        iovec iov[2]{};
        uint64_t commitId = 0;  // of the request being served (its record is overwritten)
    };
    int cpu = 0;
    io_uring ring{};
    bool ringMade = false;
    std::vector<Entry> entries;
    // Entries served by a writer: counted while away, listed once answered, and announced on
    // doneFd (an eventfd the ring reads).
    int doneFd = -1;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    size_t away = 0;
    std::vector<size_t> done;

    ~Queue() {
        if (ringMade) {
            io_uring_queue_exit(&ring);
        }
        if (doneFd >= 0) {
            ::close(doneFd);
        }
    }
};

bool RingQueues::Available() {
    io_uring ring{};
    if (!makeRing(ring, 2)) {
        return false;
    }
    io_uring_queue_exit(&ring);
    return true;
}

std::vector<int> PossibleCpus(const char* path) {
    std::vector<int> cpus;
    std::ifstream in(path);
    std::string text;
    if (std::getline(in, text)) {
        std::stringstream list(text);
        for (std::string part; std::getline(list, part, ',');) {
            const size_t dash = part.find('-');
            const int first = std::atoi(part.c_str());
            const int last = dash == std::string::npos ? first : std::atoi(part.c_str() + dash + 1);
            for (int c = first; c <= last && c >= 0 && last - first < 65536; ++c) {
                cpus.push_back(c);
            }
        }
    }
    if (cpus.empty()) {
        for (unsigned c = 0; c < std::max(1u, std::thread::hardware_concurrency()); ++c) {
            cpus.push_back(static_cast<int>(c));
        }
    }
    return cpus;
}

RingQueues::RingQueues(Server& server, int deviceFd, size_t payloadSize, int wakeFd)
    : m_server(server), m_deviceFd(deviceFd), m_payloadSize(payloadSize), m_wakeFd(wakeFd) {}

RingQueues::~RingQueues() {
    Join();
}

void RingQueues::Join() {
    for (auto& t : m_threads) {
        if (t.joinable()) {
            t.join();
        }
    }
    m_threads.clear();
}

bool RingQueues::Start() {
    for (int cpu : PossibleCpus()) {
        auto q = std::make_unique<Queue>();
        q->cpu = cpu;
        q->ringMade = makeRing(q->ring, 2 * kEntriesPerQueue + 2);
        if (!q->ringMade) {
            break;
        }
        q->doneFd = ::eventfd(0, EFD_CLOEXEC);
        if (q->doneFd < 0) {
            break;
        }
        q->done.reserve(kEntriesPerQueue);
        for (int i = 0; i < kEntriesPerQueue; ++i) {
            Queue::Entry e;
            e.mem = std::make_unique_for_overwrite<std::byte[]>(kHeaderSize + m_payloadSize);
            std::memset(e.mem.get(), 0, kHeaderSize);
            e.iov[0] = {e.mem.get(), kHeaderSize};
            e.iov[1] = {e.mem.get() + kHeaderSize, m_payloadSize};
            q->entries.push_back(std::move(e));
        }
        m_queues.push_back(std::move(q));
    }
    if (m_queues.size() != PossibleCpus().size() || m_queues.empty()) {
        // The kernel waits for every queue; a registration it refuses makes it use the device.
        Log("io_uring queues could not be made; serving by reading the device");
        if (!m_queues.empty() && m_queues.front()->ringMade) {
            io_uring& ring = m_queues.front()->ring;
            io_uring_sqe* sqe = freshEntry(ring);
            if (sqe == nullptr) {
                m_queues.clear();
                return false;
            }
            sqe->opcode = IORING_OP_URING_CMD;
            sqe->fd = m_deviceFd;
            sqe->cmd_op = kCmdRegister;
            CommandRequest cmd{};
            cmd.qid = 0xFFFF;  // no such queue
            std::memcpy(sqe->cmd, &cmd, sizeof cmd);
            io_uring_submit_and_wait(&ring, 1);
        }
        m_queues.clear();
        return false;
    }
    for (auto& q : m_queues) {
        m_threads.emplace_back([this, q = q.get()] { run(*q); });
    }
    return true;
}

// Serves the request an entry holds and leaves the reply in it for the commit.
void RingQueues::serveEntry(Queue& q, size_t index) {
    std::byte* mem = q.entries[index].mem.get();
    const uint64_t commitId = load<uint64_t>(mem + kCommitIdOffset);
    q.entries[index].commitId = commitId;
    size_t payload = load<uint32_t>(mem + kPayloadSizeOffset);
    payload = std::min(payload, m_payloadSize);

    // Header, fixed argument and payload laid end to end, as the device delivers them.
    const InHeader hdr = load<InHeader>(mem + kInOutOffset);
    size_t fixed = 0;
    if (const OpHandler* h = GetHandler(hdr.Opcode)) {
        const uint32_t size = h->InputSizeFor(m_server.ProtocolMinor());
        fixed = size > sizeof(InHeader) ? std::min<size_t>(size - sizeof(InHeader), kOpInSize) : 0;
    }
    std::memmove(mem + kHeaderSize - fixed, mem + kOpInOffset, fixed);
    std::byte* start = mem + kHeaderSize - fixed - sizeof(InHeader);
    std::memcpy(start, &hdr, sizeof hdr);

    struct Reply {
        std::byte* payload;
        size_t capacity;
        size_t size = 0;
        int32_t status = 0;
    } reply{mem + kHeaderSize, m_payloadSize};
    // A request that brought no payload leaves the payload free for its reply's data.
    const std::span<std::byte> replyArea =
        payload == 0 ? std::span<std::byte>(mem + kHeaderSize, m_payloadSize)
                     : std::span<std::byte>();
    m_server.serveRingRequest(
        std::span<std::byte>(start, sizeof(InHeader) + fixed + payload), replyArea,
        [](void* ctx, std::span<const std::byte> record, std::span<const std::byte> data,
           int32_t status) {
            auto& r = *static_cast<Reply*>(ctx);
            r.status = status;
            if (record.size() + data.size() > r.capacity) {
                r.status = -EIO;
                return;
            }
            // Data made in place may overlap where it belongs: it moves first.
            if (!data.empty() && data.data() != r.payload + record.size()) {
                std::memmove(r.payload + record.size(), data.data(), data.size());
            }
            std::memcpy(r.payload, record.data(), record.size());
            r.size = record.size() + data.size();
        },
        &reply);
    const size_t replyPayload = reply.status == 0 ? reply.size : 0;
    OutHeader out{};
    out.Length = static_cast<uint32_t>(sizeof(OutHeader) + replyPayload);
    out.Status = reply.status;
    out.Unique = commitId;
    std::memcpy(mem + kInOutOffset, &out, sizeof out);
    store<uint32_t>(mem + kPayloadSizeOffset, static_cast<uint32_t>(replyPayload));
}

// Whether an entry holds a large write of cached pages: the kernel sends those while it may
// have more of them waiting, so serving one off the ring thread lets the kernel fill the
// queue's other entry meanwhile. A program's own writes wait for their answer: there is
// nothing to overlap them with.
bool RingQueues::servesElsewhere(const Queue& q, size_t index) const {
    const std::byte* mem = q.entries[index].mem.get();
    const InHeader hdr = load<InHeader>(mem + kInOutOffset);
    if (hdr.Opcode != OP_WRITE ||
        load<uint32_t>(mem + kPayloadSizeOffset) < kHandOffMinPayload) {
        return false;
    }
    const uint32_t writeFlags =
        load<uint32_t>(mem + kOpInOffset + offsetof(WriteIn, WriteFlags) - sizeof(InHeader));
    return (writeFlags & kWriteCache) != 0;
}

// False when no writer could take it (no thread or no memory): the ring thread serves it.
bool RingQueues::handOff(Queue& q, size_t index) {
    {
        std::lock_guard lock(q.doneMutex);
        ++q.away;
    }
    try {
        writers().schedule([this, &q, index] {
            serveEntry(q, index);
            std::lock_guard lock(q.doneMutex);
            q.done.push_back(index);  // room for every entry was made with the queue
            --q.away;
            const uint64_t one = 1;
            (void)::write(q.doneFd, &one, sizeof one);
            q.doneCv.notify_all();
        });
        return true;
    } catch (...) {
        std::lock_guard lock(q.doneMutex);
        --q.away;  // else the queue would wait for it when it ends
        return false;
    }
}

async::threadpool_scheduler& RingQueues::writers() {
    std::call_once(m_writersMade, [this] {
        m_writers = std::make_unique<async::threadpool_scheduler>(kWriterThreads);
    });
    return *m_writers;
}

void RingQueues::run(Queue& q) {
    pthread_setname_np(pthread_self(), "cx-fuse-ring");
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(q.cpu, &set);
    (void)pthread_setaffinity_np(pthread_self(), sizeof set, &set);

    const uint16_t qid = static_cast<uint16_t>(q.cpu);
    auto submitCommand = [&](size_t index, uint32_t op, uint64_t commitId) {
        io_uring_sqe* sqe = freshEntry(q.ring);
        if (sqe == nullptr) {
            return false;
        }
        sqe->opcode = IORING_OP_URING_CMD;
        sqe->fd = m_deviceFd;
        sqe->cmd_op = op;
        sqe->addr = reinterpret_cast<uint64_t>(q.entries[index].iov);
        sqe->len = 2;
        sqe->user_data = index;
        CommandRequest cmd{};
        cmd.commitId = commitId;
        cmd.qid = qid;
        std::memcpy(sqe->cmd, &cmd, sizeof cmd);
        return true;
    };
    auto commit = [&](size_t index) {
        return submitCommand(index, kCmdCommitAndFetch, q.entries[index].commitId);
    };
    // Entries a writer has answered wake this thread through the queue's eventfd.
    uint64_t handedBack = 0;
    auto watchHandedBack = [&] {
        io_uring_sqe* sqe = freshEntry(q.ring);
        if (sqe == nullptr) {
            return false;
        }
        io_uring_prep_read(sqe, q.doneFd, &handedBack, sizeof handedBack, 0);
        sqe->user_data = kHandedBackTag;
        return true;
    };
    // The writers use the entries and the server: none may outlive this thread, whichever
    // way it ends.
    struct WaitForWriters {
        Queue& q;
        ~WaitForWriters() {
            std::unique_lock lock(q.doneMutex);
            q.doneCv.wait(lock, [this] { return q.away == 0; });
        }
    } waitForWriters{q};
    // Traded with the queue's list, so that both keep the room made for every entry.
    std::vector<size_t> done;
    done.reserve(kEntriesPerQueue);
    if (io_uring_sqe* sqe = freshEntry(q.ring)) {
        io_uring_prep_poll_add(sqe, m_wakeFd, POLLIN);
        sqe->user_data = kWakeTag;
    }
    (void)watchHandedBack();
    for (size_t i = 0; i < q.entries.size(); ++i) {
        (void)submitCommand(i, kCmdRegister, 0);
    }
    io_uring_submit(&q.ring);

    for (;;) {
        io_uring_cqe* cqe = nullptr;
        const int rc = io_uring_wait_cqe(&q.ring, &cqe);
        if (rc == -EINTR) {
            continue;
        }
        if (rc < 0) {
            Log("io_uring queue {}: waiting failed: {}", q.cpu, std::strerror(-rc));
            return;
        }
        const uint64_t tag = cqe->user_data;
        const int res = cqe->res;
        io_uring_cqe_seen(&q.ring, cqe);
        if (tag == kWakeTag) {
            return;
        }
        if (tag == kHandedBackTag) {
            {
                std::lock_guard lock(q.doneMutex);
                done.swap(q.done);
            }
            for (size_t index : done) {
                if (!commit(index)) {
                    Log("io_uring queue {}: no room to answer", q.cpu);
                    return;
                }
            }
            done.clear();
            if (!watchHandedBack()) {
                Log("io_uring queue {}: no room to answer", q.cpu);
                return;
            }
            io_uring_submit(&q.ring);
            continue;
        }
        if (res < 0) {
            // The connection ended (unmount, abort) or the kernel took the queue back.
            if (res != -ENOTCONN && res != -ECANCELED && res != -ENODEV &&
                !m_failureLogged.exchange(true)) {
                Log("io_uring queue {}: command failed: {}", q.cpu, std::strerror(-res));
            }
            return;
        }
        const size_t index = static_cast<size_t>(tag);
        if (servesElsewhere(q, index) && handOff(q, index)) {
            continue;
        }
        serveEntry(q, index);
        if (!commit(index)) {
            Log("io_uring queue {}: no room to answer", q.cpu);
            return;
        }
        io_uring_submit(&q.ring);
    }
}

}  // namespace fuse
