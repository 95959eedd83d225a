/*
 * Runs one FUSE mount: requests are read from the device by a growing set of loops, or arrive over
 * io_uring queues, and both routes meet in serveRequest and prepareReply. Creating a server
 * completes the INIT handshake before returning, and Serve then reads until unmount or Stop. A
 * request is taken from a pool, listed as in flight while it is handled so that an INTERRUPT can
 * find it, answered, and given back through returnRequest; m_reqMu guards the pools and that list.
 * Shutdown rests on the wake descriptor and the m_loops count: descriptors are closed only after
 * the threads using them have ended.
 */
#include "fuse/Server.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fuse/Handlers.h"
#include "fuse/Log.h"
#include "fuse/Mount.h"
#include "fuse/Request.h"
#include "fuse/RingQueues.h"
#include "fuse/StaleMounts.h"

namespace fuse {
namespace {

// Servers of this process by mount point, so that a forced unmount by path can end the
// serving loop.
std::mutex& registryMu() {
    static std::mutex m;
    return m;
}
// Callers hold registryMu() for as long as they use the map or a Server pointer found in it.
std::map<std::string, Server*>& registry() {
    static std::map<std::string, Server*> r;
    return r;
}

// Lexical clean: no repeated separators, "." or ".." elements, or trailing separator.
std::string cleanPath(const std::string& p) {
    // Registry keys are compared as text, so storing and looking up both go through this:
    // "/mnt//a/./b/../c/" becomes "/mnt/a/c". The size check below keeps the root "/" from being
    // stripped to nothing.
    std::string out = std::filesystem::path(p).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out.empty() ? "." : out;
}

}  // namespace

Server::Server(RawFileSystem* fs, MountOptions opts) : m_fileSystem(fs), m_opts(std::move(opts)) {
    // hardware_concurrency may report 0 when it is unknown, which gives 4 loops like any small
    // machine; 8 CPUs give 8 and 64 give 16.
    m_maxLoops = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 4u, 16u));
}

// Loops wait in poll, so a stop request is seen; a read that finds the request gone (taken
// back by the kernel) must not block either.
static void setNonBlocking(int fd) {
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) {
        fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    }
}

// Fills in defaults on a copy, so the caller's options stay untouched. A write size of zero or
// less becomes 65536, and one above kMaxKernelWrite is cut to it.
static MountOptions normalise(RawFileSystem* fs, const MountOptions* opts) {
    MountOptions o;
    if (opts == nullptr) {
        o.MaxBackground = 12;
    } else {
        o = *opts;
    }
    if (o.MaxWrite < 0) {
        o.MaxWrite = 0;
    }
    if (o.MaxWrite == 0) {
        o.MaxWrite = 1 << 16;
    }
    if (o.MaxWrite > kMaxKernelWrite) {
        o.MaxWrite = kMaxKernelWrite;
    }
    if (o.Name.empty()) {
        std::string name = fs->String().substr(0, 20);
        // A comma separates mount options, so one inside the derived name would split it: "ab,cd"
        // becomes "ab;cd".
        std::replace(name.begin(), name.end(), ',', ';');
        o.Name = name;
    }
    return o;
}

std::unique_ptr<Server> Server::ForDevice(RawFileSystem* fs, int fd, const MountOptions* opts,
                                          std::string& error) {
    std::unique_ptr<Server> s(new Server(fs, normalise(fs, opts)));
    // The descriptor is stored before anything can fail, so on a failed handshake the destructor
    // closes it. No mount point is set here, which makes a later Unmount a successful no-op.
    s->m_mountFd = fd;
    setNonBlocking(fd);
    s->m_wakeFd = eventfd(0, EFD_CLOEXEC);
    const Status st = s->handleInit();
    if (!st.Ok()) {
        error = "init: " + st.String();
        return nullptr;
    }
    return s;
}

std::unique_ptr<Server> Server::NewServer(RawFileSystem* fs, const std::string& mountPoint,
                                          const MountOptions* opts, const std::string& bundlePath,
                                          std::string& error) {
    MountOptions o = normalise(fs, opts);
    // Checked before anything is mounted, so a rejected option leaves nothing to undo.
    for (const std::string& entry : MountOptionList(o)) {
        if (entry.find(',') != std::string::npos) {
            error = fmt::format("found ',' in option string {}", Quote(entry));
            return nullptr;
        }
    }
    std::unique_ptr<Server> s(new Server(fs, std::move(o)));
    std::string mp = cleanPath(mountPoint);
    if (mp.empty() || mp[0] != '/') {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        if (ec) {
            error = ec.message();
            return nullptr;
        }
        // Makes a relative path absolute: "data" with working directory "/home/u" becomes
        // "/home/u/data". The second cleaning also folds "/home/u/." to "/home/u".
        mp = cleanPath(cwd.string() + "/" + mp);
    }
    // A mount left by a process of ours that was killed would block this one for good.
    HealStaleMount(mp, s->m_opts.Name);
    const int fd = Mount(mp, s->m_opts, bundlePath, error);
    if (fd < 0) {
        return nullptr;
    }
    s->m_mountPoint = mp;
    s->m_mountFd = fd;
    setNonBlocking(fd);
    s->m_wakeFd = eventfd(0, EFD_CLOEXEC);
    {
        std::lock_guard lock(registryMu());
        // Registered before the handshake, so UnmountForce can already wake a server that is still
        // waiting for INIT. If the handshake fails, the destructor takes the entry out again.
        registry()[mp] = s.get();
    }
    const Status st = s->handleInit();
    if (!st.Ok()) {
        error = "init: " + st.String();
        // A mount that never completed its handshake is no mount: take it away again.
        s->Stop();
        DetachMount(mp);
        return nullptr;
    }
    // The newest mount of our type at the mount point is this one.
    for (const MountInfoEntry& e : ReadMountInfo()) {
        // There is no break on purpose of the result: with mounts stacked on one path the last
        // matching entry wins. Without a match the connection number stays 0.
        if (e.mountPoint == mp && e.fsType == "fuse." + s->m_opts.Name) {
            s->m_connection = e.connection;
        }
    }
    RememberOwnConnection(s->m_connection);
    return s;
}

Server::~Server() {
    // The exchange hands the number over once: whichever of Serve and the destructor comes first
    // gets it, and the other gets 0.
    ForgetOwnConnection(m_connection.exchange(0));
    {
        std::lock_guard lock(registryMu());
        auto it = registry().find(m_mountPoint);
        // A later server on the same path replaces the entry, so only an entry that still points
        // to this server may be erased.
        if (it != registry().end() && it->second == this) {
            registry().erase(it);
        }
    }
    // The order matters: wake the loops, join them, end the queue threads with m_ring, and only
    // then close the descriptors. Closing earlier could let a running thread use a descriptor
    // number that has been reused for something else.
    Stop();
    joinLoops();
    m_ring.reset();
    {
        std::lock_guard lock(m_writeMu);
        if (m_mountFd >= 0) {
            close(m_mountFd);
            m_mountFd = -1;
        }
    }
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
    }
    for (Request* r : m_reqPool) {
        delete r;
    }
}

std::string Server::MountPoint() const {
    // Returns a copy made under the lock, because Unmount clears the string from another thread.
    std::lock_guard lock(m_mountPointMu);
    return m_mountPoint;
}

void Server::SetDebug(bool debug) {
    m_opts.Debug = debug;
}

// Performs the handshake on the calling thread, before any loop exists, so readRequest gets no
// wait set and uses poll. A first request other than INIT is answered with EIO and fails the
// handshake.
Status Server::handleInit() {
    const bool orig = m_singleReader;
    m_singleReader = true;
    Request* req = nullptr;
    const Status st = readRequest(req);
    m_singleReader = orig;
    if (!st.Ok()) {
        return st;
    }
    // The INIT reply must reach the kernel before any other request is read.
    const uint32_t op = req->inHeader().Opcode;
    req->parse();
    if (req->status.Ok() && op == OP_INIT && req->handler && req->handler->Func) {
        if (m_opts.Debug) {
            LogLine(req->InputDebug());
        }
        dispatch(*req);
    } else if (req->status.Ok()) {
        req->status = EIO;
    }
    // Copied now because returnRequest clears the record and puts it back in the pool, after which
    // it must not be read.
    const Status replyStatus = req->status;
    const Status wst = write(*req);
    returnRequest(req);
    if (!wst.Ok()) {
        return wst;
    }
    // A refused handshake (version mismatch, or no INIT at all) leaves the kernel without a
    // connection: the mount is not usable, so it is a failure.
    if (!replyStatus.Ok()) {
        return replyStatus;
    }
    m_fileSystem->Init(this);
    return OK;
}

// The caller holds m_reqMu. Pooled records were cleared on their way in, so a reused one starts
// out like a new one.
Request* Server::takeRequest() {
    if (!m_reqPool.empty()) {
        Request* r = m_reqPool.back();
        m_reqPool.pop_back();
        return r;
    }
    return new Request();
}

// Waits for one request and, on success, hands it out already listed in m_reqInflight; the caller
// must then pass it to returnRequest. On failure `out` stays null and the record and buffer are
// back in their pools. Each way out lowers m_reqReaders again, since readLoop relies on that count
// to tell whether another loop is waiting.
Status Server::readRequest(Request*& out, int epollFd) {
    out = nullptr;
    Request* req;
    std::unique_ptr<Buffer> buf;
    {
        std::lock_guard lock(m_reqMu);
        req = takeRequest();
        if (!m_readPool.empty()) {
            buf = std::move(m_readPool.back());
            m_readPool.pop_back();
        }
        ++m_reqReaders;
    }
    if (!buf) {
        buf = std::make_unique<Buffer>();
        // A WRITE carries its headers in front of the data, hence the extra page: MaxWrite 65536
        // with 4096-byte pages gives 69632 bytes. The kernel does not split a request over two
        // reads, so a buffer without that room could not take a full write.
        const size_t size = static_cast<size_t>(m_opts.MaxWrite) + BufferPool::PageSize();
        buf->data = std::make_unique_for_overwrite<std::byte[]>(size);
        buf->capacity = buf->size = size;
    }
    ssize_t n;
    int err = 0;
    for (;;) {
        bool woken = false;
        if (epollFd >= 0) {
            epoll_event ev[2];
            const int k = epoll_wait(epollFd, ev, 2, -1);
            if (k < 0 && errno == EINTR) {
                continue;
            }
            for (int i = 0; i < k; ++i) {
                woken = woken || ev[i].data.fd == m_wakeFd;
            }
        } else {
            pollfd fds[2] = {{m_mountFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            // Without a wake descriptor only the first entry is passed, so poll never looks at the
            // negative one.
            const int pr = poll(fds, m_wakeFd >= 0 ? 2 : 1, -1);
            if (pr < 0 && errno == EINTR) {
                continue;
            }
            woken = pr > 0 && m_wakeFd >= 0 && (fds[1].revents & POLLIN);
        }
        // A stop wins over a request that is ready at the same time. It is reported as ENODEV, the
        // error the kernel gives after an unmount, so readLoop ends in the same way for both.
        if (woken) {
            n = -1;
            err = ENODEV;
            break;
        }
        // Another loop may have taken the request that woke this one.
        n = read(m_mountFd, buf->data.get(), buf->size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        err = n < 0 ? errno : 0;
        break;
    }
    if (n < 0) {
        std::lock_guard lock(m_reqMu);
        m_reqPool.push_back(req);
        m_readPool.push_back(std::move(buf));
        --m_reqReaders;
        return Status(err);
    }
    if (m_latencies != nullptr) {
        // Taken after the read, so the time spent waiting for a request is not counted.
        req->startTime = std::chrono::steady_clock::now();
    }
    bool keep = false;
    // Small requests are copied into the record so that the large buffer returns to the pool at
    // once instead of being held while the handler runs. An input of exactly kSmallInputSize bytes
    // or more keeps the buffer, which returnRequest gives back later.
    if (static_cast<size_t>(n) < kSmallInputSize) {
        std::memcpy(req->smallInputBuf, buf->data.get(), static_cast<size_t>(n));
        req->inputBuf = std::span<std::byte>(req->smallInputBuf, static_cast<size_t>(n));
    } else {
        req->inputBuf = std::span<std::byte>(buf->data.get(), static_cast<size_t>(n));
        keep = true;
    }
    std::lock_guard lock(m_reqMu);
    const Status st = parseHeader(req->inputBuf);
    if (!st.Ok()) {
        req->clear();
        m_reqPool.push_back(req);
        m_readPool.push_back(std::move(buf));
        --m_reqReaders;
        return st;
    }
    // Remembering its own slot lets the request be removed later without searching the list.
    req->inflightIndex = m_reqInflight.size();
    m_reqInflight.push_back(req);
    if (keep) {
        req->bufferPoolInputBuf = std::move(buf);
    } else {
        m_readPool.push_back(std::move(buf));
    }
    --m_reqReaders;
    out = req;
    return OK;
}

// A wait set of one loop: the device, held exclusively so that a request wakes one waiting
// loop only, and the stop signal, which wakes every loop.
static int makeWaitSet(int deviceFd, int wakeFd) {
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) {
        return -1;
    }
    epoll_event dev{};
    dev.events = EPOLLIN | EPOLLEXCLUSIVE;
    dev.data.fd = deviceFd;
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = wakeFd;
    // On failure the result is -1, which readRequest takes as having no wait set, so the loop
    // falls back to poll. A missing wake descriptor is left out of the set and is no failure.
    if (epoll_ctl(ep, EPOLL_CTL_ADD, deviceFd, &dev) != 0 ||
        (wakeFd >= 0 && epoll_ctl(ep, EPOLL_CTL_ADD, wakeFd, &wake) != 0)) {
        close(ep);
        return -1;
    }
    return ep;
}

// The caller counts this loop in m_loops beforehand; the loop takes itself off the count at the
// end. Serve and startLoop both do so.
void Server::readLoop() {
    const int epollFd = makeWaitSet(m_mountFd, m_wakeFd);
    for (;;) {
        Request* req = nullptr;
        const Status st = readRequest(req, epollFd);
        if (st.Ok()) {
            bool idleLeft;
            {
                std::lock_guard lock(m_reqMu);
                // readRequest has already taken this loop off the count, so a value above 0 means
                // another loop is waiting. With two loops, one busy and this one now holding a
                // request, the count is 0 and a third is started. That happens before handling, as
                // a slow handler would otherwise leave nobody to read the INTERRUPT meant for it.
                idleLeft = m_reqReaders > 0;
            }
            if (!idleLeft && m_loops.load() < m_maxLoops) {
                startLoop();
            }
            handleRequest(req);
            continue;
        }
        // The kernel took the request back before it was read, so there is nothing to answer and
        // the loop goes on.
        if (st == ENOENT) {
            continue;
        }
        if (st == ENODEV) {
            if (m_opts.Debug) {
                Log("received ENODEV (unmount request), thread exiting");
            }
            break;
        }
        Log("Failed to read from fuse conn: {}", st.String());
        break;
    }
    if (epollFd >= 0) {
        close(epollFd);
    }
    // Notifying under m_loopsMu closes the gap between a waiter's check of the count and its going
    // to sleep; without the lock the last wake-up could be lost.
    if (--m_loops == 0) {
        std::lock_guard lock(m_loopsMu);
        m_loopsCv.notify_all();
    }
}

bool Server::loopsRunning() const {
    return m_loops.load() > 0;
}

void Server::Serve() {
    // Non-zero only when INIT accepted the ring transport through acceptRing.
    if (m_ringPayload > 0) {
        m_ring = std::make_unique<RingQueues>(*this, m_mountFd, m_ringPayload, m_wakeFd);
        m_ringServing = m_ring->Start();
        if (m_ringServing && m_opts.Debug) {
            Log("serving over io_uring, {} queues", m_ring->Queues());
        }
    } else if (m_opts.Debug) {
        Log("serving by reading the device");
    }
    // The device stays read for what never goes over a ring (FORGET, INTERRUPT), and for
    // everything when the kernel switched the rings off. The caller's thread is one of the loops
    // while it serves, and is named as they are, so that the process's threads tell what they do.
    std::array<char, 16> callerName{};
    const bool named =
        pthread_getname_np(pthread_self(), callerName.data(), callerName.size()) == 0;
    pthread_setname_np(pthread_self(), "cx-fuse-loop");
    ++m_loops;
    readLoop();
    if (named) {
        pthread_setname_np(pthread_self(), callerName.data());
    }
    {
        std::unique_lock lock(m_loopsMu);
        // The caller's own loop has ended, but others may still be handling requests. Once the
        // count is 0 no loop is left that could start another.
        m_loopsCv.wait(lock, [this] { return m_loops.load() == 0; });
    }
    if (m_ring) {
        Stop();  // queue threads still waiting end now
        m_ring->Join();
    }
    ForgetOwnConnection(m_connection.exchange(0));
    // Every loop finishes its request before it ends, so no reply can reach a reused
    // descriptor number once the device is closed.
    joinLoops();
    {
        std::lock_guard lock(m_writeMu);
        if (m_mountFd >= 0) {
            close(m_mountFd);
            m_mountFd = -1;
        }
    }
    std::map<uint64_t, RetrieveCacheRequest*> tab;
    {
        std::lock_guard lock(m_retrieveMu);
        // Takes the whole table out so that the waiters are woken without m_retrieveMu held. No
        // reply can arrive any more, so each gets ENODEV and no data; the results are set before
        // Fire because a waiter may read them at once.
        tab.swap(m_retrieveTab);
    }
    for (auto& [id, r] : tab) {
        r->n = 0;
        r->st = ENODEV;
        r->ready.Fire();
    }
    {
        std::lock_guard lock(registryMu());
        auto it = registry().find(MountPoint());
        if (it != registry().end() && it->second == this) {
            registry().erase(it);
        }
    }
}

// The read loops only watch the eventfd and do not read its counter back, so it stays readable:
// each loop sees the stop, including one that begins to wait later, and repeated calls do no harm.
void Server::Stop() {
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
}

void Server::startLoop() {
    // Counted before the thread exists; otherwise the starting loop could end first, bring the
    // count to 0 and let Serve go on to close the device.
    ++m_loops;
    std::lock_guard lock(m_threadsMu);
    m_threads.emplace_back([this] {
        pthread_setname_np(pthread_self(), "cx-fuse-loop");
        readLoop();
    });
}

void Server::joinLoops() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_threadsMu);
        // Swapped out so that the joins run without the lock. A second call, as when the
        // destructor follows Serve, finds an empty list.
        threads.swap(m_threads);
    }
    for (auto& t : threads) {
        t.join();
    }
}

void Server::handleRequest(Request* req) {
    std::unique_lock<std::mutex> single;
    if (m_opts.SingleThreaded) {
        // The same mutex is taken in serveRingRequest, so single-threaded mode holds across both
        // transports. It covers the handler and the reply; loops may still read ahead and then
        // wait here.
        single = std::unique_lock(m_requestProcessingMu);
    }
    serveRequest(*req);
    const Status wst = write(*req);
    if (!wst.Ok()) {
        Log("writer: Write/Writev failed, err: {}. opcode: {}", wst.String(),
            OperationName(req->inHeader().Opcode));
    }
    returnRequest(req);
}

void Server::serveRingRequest(std::span<std::byte> input, std::span<std::byte> replyArea,
                              RingReply reply, void* ctx) {
    std::unique_lock<std::mutex> single;
    if (m_opts.SingleThreaded) {
        single = std::unique_lock(m_requestProcessingMu);
    }
    Request* req;
    {
        std::lock_guard lock(m_reqMu);
        req = takeRequest();
        // The input must be set before the record is listed, because interrupt reads the header of
        // each listed request. It points into the caller's memory, so no pooled read buffer is
        // involved.
        req->inputBuf = input;
        req->replyArea = replyArea;
        req->inflightIndex = m_reqInflight.size();
        m_reqInflight.push_back(req);
    }
    if (m_latencies != nullptr) {
        req->startTime = std::chrono::steady_clock::now();
    }
    serveRequest(*req);
    std::span<const std::byte> header;
    if (prepareReply(*req, header)) {
        const auto& h = *reinterpret_cast<const OutHeader*>(header.data());
        // The callback gets the record without its OutHeader and the status as a separate value.
        // replySent comes after it, so the read result is kept until the callback has had the
        // data.
        reply(ctx, header.subspan(sizeof(OutHeader)), req->flatData, h.Status);
        replySent(*req);
    }
    returnRequest(req);
}

// Settles the request's status and output without sending anything. Each step runs only while the
// status is still OK, so a parse error or an unknown opcode goes straight to the reply.
void Server::serveRequest(Request& request) {
    Request* req = &request;
    req->parse(m_protocolMinor);
    if (req->handler == nullptr && req->status.Ok()) {
        req->status = ENOSYS;
    }
    if (req->status.Ok() && m_opts.Debug) {
        LogLine(req->InputDebug());
    }
    const InHeader& h = req->inHeader();
    // The reserved node and name are answered here and do not reach the file system. ENOSYS on
    // POLL makes the kernel stop sending POLL on this connection, while other operations on that
    // node get EIO.
    if (req->status.Ok() && h.NodeId == kPollNodeId) {
        req->status = h.Opcode == OP_POLL ? ENOSYS : EIO;
    } else if (req->status.Ok() && h.NodeId == kRootId && req->fileNameCount > 0 &&
               req->filenames[0] == kPollName) {
        if (h.Opcode == OP_LOOKUP) {
            req->status = ENOENT;
        } else if (h.Opcode == OP_CREATE) {
            // Creating the reserved name succeeds with a made-up entry, using kPollNodeId as node,
            // inode and handle. The mode 0x81A4 is octal 100644, a regular file with rw-r--r--.
            CreateOut& out = req->out<CreateOut>();
            out.EntryOut.NodeId = kPollNodeId;
            out.EntryOut.Attr.Ino = kPollNodeId;
            out.EntryOut.Attr.Mode = 0x81A4;
            out.EntryOut.Attr.Nlink = 1;
            out.OpenOut.Fh = kPollNodeId;
            req->status = OK;
        } else {
            req->status = EIO;
        }
    } else if (req->status.Ok()) {
        if (req->handler->Func == nullptr) {
            Log("Unimplemented opcode {}", req->handler->Name);
            req->status = ENOSYS;
        } else {
            dispatch(*req);
        }
    }
}

void Server::dispatch(Request& req) {
    // A file system that throws fails this one request; the mount goes on serving.
    try {
        req.handler->Func(*this, req);
    } catch (...) {
        req.status = ToStatus(std::current_exception());
        // An exception that maps to OK would be reported as success, so it becomes EIO. Data the
        // handler had already set is dropped, so that the error reply carries none of it.
        if (req.status.Ok()) {
            req.status = EIO;
        }
        req.flatData = {};
        req.fdData.reset();
        Log("{} failed with an exception, answered {}", req.handler->Name, req.status.String());
    }
}

// Returns false for requests the protocol leaves unanswered. An INTERRUPT is answered only when it
// failed, since EAGAIN asks the kernel to send it again.
bool Server::prepareReply(Request& req, std::span<const std::byte>& header) {
    const uint32_t op = req.inHeader().Opcode;
    if (op == OP_FORGET || op == OP_BATCH_FORGET || op == OP_NOTIFY_REPLY) {
        return false;
    }
    if (op == OP_INTERRUPT && req.status.Ok()) {
        return false;
    }
    header = req.serializeHeader(req.fdData ? req.fdData->Size() : req.flatData.size());
    if (m_opts.Debug) {
        LogLine(req.OutputDebug());
    }
    if (req.fdData) {
        // The bytes are read only now, into the request's output buffer, which must live until the
        // reply has gone out. The header is then built again because the read may fail or come up
        // short: if 4096 bytes were announced and 100 arrive, the length must say 100.
        allocOut(req, req.fdData->Size());
        auto [data, st] = req.fdData->Bytes(req.bufferPoolOutputBuf.span());
        req.flatData = data;
        req.status = st;
        header = req.serializeHeader(req.flatData.size());
    }
    return true;
}

// Also runs when writev failed, so a read result is finished whenever a reply was prepared.
void Server::replySent(Request& req) {
    if (req.readResult.HasValue()) {
        req.readResult.Done();
    }
}

Status Server::write(Request& req) {
    std::span<const std::byte> header;
    if (!prepareReply(req, header)) {
        return OK;
    }
    ssize_t n;
    // The device takes one whole reply per write call, so header and data go out in a single
    // writev. The casts are there because iovec has no const form; writev only reads the memory.
    iovec iov[2] = {{const_cast<std::byte*>(header.data()), header.size()},
                    {const_cast<std::byte*>(req.flatData.data()), req.flatData.size()}};
    const int parts = req.flatData.empty() ? 1 : 2;
    do {
        n = writev(m_mountFd, iov, parts);
    } while (n < 0 && errno == EINTR);
    const int err = n < 0 ? errno : 0;
    replySent(req);
    return Status(err);
}

void Server::returnRequest(Request* req) {
    bool interrupted;
    {
        std::lock_guard lock(m_reqMu);
        const size_t i = req->inflightIndex;
        if (i < m_reqInflight.size() && m_reqInflight[i] == req) {
            // Fills the gap with the last entry: returning B from [A, B, C, D] leaves [A, D, C]
            // with D's index set to 1. The flag is read under the same lock, and once off the list
            // the request can no longer be found by interrupt.
            m_reqInflight[i] = m_reqInflight.back();
            m_reqInflight[i]->inflightIndex = i;
            m_reqInflight.pop_back();
        }
        interrupted = req->interrupted;
    }
    if (m_latencies != nullptr) {
        // Must come before clear(), as it still needs the opcode and the start time.
        m_latencies->Add(OperationName(req->inHeader().Opcode),
                         std::chrono::steady_clock::now() - req->startTime);
    }
    if (interrupted) {
        // Its cancel signal has fired: the record is not reused.
        delete req;
        return;
    }
    if (req->bufferPoolOutputBuf) {
        m_buffers.FreeBuffer(std::move(req->bufferPoolOutputBuf));
        req->bufferPoolOutputBuf = Buffer();
    }
    req->clear();
    std::lock_guard lock(m_reqMu);
    if (req->bufferPoolInputBuf) {
        m_readPool.push_back(std::move(req->bufferPoolInputBuf));
    }
    // Last step: once the record is in the pool and the lock is released, another thread may take
    // it.
    m_reqPool.push_back(req);
}

size_t Server::MaxReplySize() const {
    // With 4096-byte pages, 32 pages are 131072 bytes, so a MaxWrite of 65536 still gives 131072.
    return std::max<size_t>(static_cast<size_t>(m_opts.MaxWrite), 32 * BufferPool::PageSize());
}

// Reuses the request's buffer when it is large enough. Otherwise the old one is freed first and
// its contents are not carried over.
void Server::allocOut(Request& req, size_t size) {
    if (req.bufferPoolOutputBuf && req.bufferPoolOutputBuf.capacity >= size) {
        req.bufferPoolOutputBuf.size = size;
        return;
    }
    if (req.bufferPoolOutputBuf) {
        m_buffers.FreeBuffer(std::move(req.bufferPoolOutputBuf));
    }
    req.bufferPoolOutputBuf = m_buffers.AllocBuffer(size);
}

void Server::interrupt(Request& req) {
    const uint64_t target = req.in<InterruptIn>().Unique;
    // Holding the lock keeps the target listed, and so alive, while its signal fires. The flag
    // keeps the signal from firing twice and tells returnRequest to delete the record.
    std::lock_guard lock(m_reqMu);
    for (Request* r : m_reqInflight) {
        if (r->inHeader().Unique == target && !r->interrupted) {
            r->cancel->Fire();
            r->interrupted = true;
            req.status = OK;
            return;
        }
    }
    // The target may not have been read yet, or may be answered already. EAGAIN makes the kernel
    // repeat the interrupt, and the short sleep slows that exchange down.
    std::this_thread::sleep_for(std::chrono::microseconds(10));
    req.status = EAGAIN;
}

void Server::notifyReply(Request& req) {
    const auto log = [](const std::string& s) { LogLine("notify reply: " + s); };
    RetrieveCacheRequest* r = nullptr;
    {
        std::lock_guard lock(m_retrieveMu);
        auto it = m_retrieveTab.find(req.inHeader().Unique);
        if (it != m_retrieveTab.end()) {
            r = it->second;
            // Removed under the lock, so a retrieve is completed once: either here or by Serve
            // when it shuts down.
            m_retrieveTab.erase(it);
        }
    }
    if (r == nullptr) {
        log("unexpected unique - ignoring");
        return;
    }
    // Starts out as a failure, so both mismatch cases below end with EIO and no data while the
    // waiter is still woken.
    r->n = 0;
    r->st = EIO;
    const auto& in = req.in<NotifyRetrieveIn>();
    if (r->nodeid != in.hdr.NodeId) {
        log(fmt::format("inode mismatch: expected {}, got {}", r->nodeid, in.hdr.NodeId));
    } else if (r->offset != in.Offset) {
        log(fmt::format("offset mismatch: expected @{}, got @{}", r->offset, in.Offset));
    } else {
        if (req.arg.size() > r->dest.size()) {
            log(fmt::format("too much data: requested {}b, got {}b (will use only {}b)",
                            r->dest.size(), req.arg.size(), r->dest.size()));
        }
        // Never writes past the waiter's buffer: 5000 bytes for a 4096-byte buffer store 4096, and
        // 1000 bytes store 1000 with n telling the waiter so.
        const size_t n = std::min(req.arg.size(), r->dest.size());
        if (n > 0) {
            std::memcpy(r->dest.data(), req.arg.data(), n);
        }
        r->n = n;
        r->st = OK;
    }
    r->ready.Fire();
}

void Server::storeKernelSettings(const InitIn& in, uint32_t granted) {
    std::lock_guard lock(m_reqMu);
    m_kernelSettings = in;
    // Replaces the flags the kernel offered with those granted, which is what GrantedFlags
    // returns.
    m_kernelSettings.Flags = granted;
    if (in.Minor >= 13) {
        m_canSplice = false;
    }
}

uint32_t Server::GrantedFlags() {
    std::lock_guard lock(m_reqMu);
    return m_kernelSettings.Flags;
}

// Must not be called from a request handler: it waits for every loop to end, and the handler's own
// loop would be one of them. A server without a mount point, or one already unmounted, returns
// success at once.
std::error_code Server::Unmount() {
    const std::string mp = MountPoint();
    if (mp.empty()) {
        return {};
    }
    // The volume keeps serving until the detach has succeeded: a failed unmount leaves a
    // working mount, never a dead one.
    std::error_code err;
    auto delay = std::chrono::milliseconds(0);
    for (int attempt = 0; attempt < 5; ++attempt) {
        err = DetachMount(mp);
        if (!err) {
            break;
        }
        // The pauses grow as 5, 15, 35, 75 and 155 ms, so five failures take about 285 ms plus the
        // attempts themselves.
        delay = 2 * delay + std::chrono::milliseconds(5);
        std::this_thread::sleep_for(delay);
    }
    if (err) {
        Log("unmount of {} failed: {}", mp, err.message());
        return err;
    }
    Stop();
    {
        std::unique_lock lock(m_loopsMu);
        m_loopsCv.wait(lock, [this] { return m_loops.load() == 0; });
    }
    std::lock_guard lock(m_mountPointMu);
    m_mountPoint.clear();
    return {};
}

bool ServedByThisProcess(const std::string& mountPoint) {
    std::lock_guard lock(registryMu());
    // Only the text is cleaned, so "/mnt/a/" matches "/mnt/a", but a relative path is not
    // resolved.
    return registry().count(cleanPath(mountPoint)) != 0;
}

std::error_code UnmountSoft(const std::string& mountPoint) {
    return SoftUnmount(mountPoint);
}

std::error_code UnmountForce(const std::string& mountPoint) {
    if (std::error_code err = DetachMount(mountPoint)) {
        return err;  // still mounted: its server goes on serving
    }
    // The lock is held through Stop because a server's destructor needs it to remove its entry, so
    // the server found here cannot be destroyed in between. A mount served by another process has
    // no entry and is only detached.
    std::lock_guard lock(registryMu());
    auto it = registry().find(cleanPath(mountPoint));
    if (it != registry().end()) {
        it->second->Stop();
    }
    return {};
}

}  // namespace fuse
