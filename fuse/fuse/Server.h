#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fuse/BufferPool.h"
#include "fuse/Protocol.h"
#include "fuse/RawFileSystem.h"
#include "fuse/Types.h"

namespace fuse {

struct Request;
class RingQueues;

// Handling times per opcode name; optional.
class LatencyMap {
public:
    virtual ~LatencyMap() = default;
    virtual void Add(const std::string& name, std::chrono::nanoseconds dt) = 0;
};

// The user-space end of one FUSE mount: reads kernel requests, hands each to the file system
// in a task of its own and writes the replies.
class Server {
public:
    // Mounts `fs` at `mountPoint` through the mount helper and answers INIT. `opts` may be
    // null (then MaxBackground 12). `bundlePath` is the folder that holds the Mounter program,
    // or empty for the one built with this library. `fs` must outlive the server. On failure
    // returns null and sets `error`; a failed INIT is a failed mount.
    static std::unique_ptr<Server> NewServer(RawFileSystem* fs, const std::string& mountPoint,
                                             const MountOptions* opts,
                                             const std::string& bundlePath, std::string& error);
    // A server over an already open device (or a test peer speaking the protocol); reads and
    // answers INIT like NewServer. Takes ownership of `fd`.
    static std::unique_ptr<Server> ForDevice(RawFileSystem* fs, int fd, const MountOptions* opts,
                                             std::string& error);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Runs the request loop on the calling thread until the file system is unmounted (or the
    // server is stopped), waits for the requests still in flight, then closes the device.
    void Serve();
    // Forced unmount: detaches the mount (five attempts), then ends the request loop and waits
    // for it. When every attempt fails the error is returned and the volume keeps serving.
    std::error_code Unmount();
    // Ends the request loop without touching the mount (used by forced unmounts by path).
    void Stop();
    void SetDebug(bool debug);

    [[nodiscard]] const MountOptions& Options() const { return m_opts; }
    [[nodiscard]] std::string MountPoint() const;
    [[nodiscard]] RawFileSystem* FileSystem() const { return m_fileSystem; }
    [[nodiscard]] const BufferPool& Buffers() const { return m_buffers; }
    // The largest reply data a request may ask for: the kernel sends no READ above its page
    // limit per request (32 pages unless more were negotiated) nor a write above MaxWrite.
    [[nodiscard]] size_t MaxReplySize() const;
    void SetLatencyMap(LatencyMap* map) { m_latencies = map; }

    // Used by the opcode handlers.
    void allocOut(Request& req, size_t size);
    void interrupt(Request& req);
    void notifyReply(Request& req);
    void storeKernelSettings(const InitIn& in, uint32_t granted);
    // The capabilities granted to the kernel at INIT.
    [[nodiscard]] uint32_t GrantedFlags();
    void setProtocolMinor(uint32_t minor) { m_protocolMinor = minor; }
    // The minor version agreed with the kernel: the record layouts of every later request.
    [[nodiscard]] uint32_t ProtocolMinor() const { return m_protocolMinor; }
    [[nodiscard]] bool loopsRunning() const;
    // INIT accepted the io_uring transport with entries of `payloadSize` bytes of payload.
    void acceptRing(size_t payloadSize) { m_ringPayload = payloadSize; }
    // Whether requests are served over io_uring queues (known once Serve has started).
    [[nodiscard]] bool UsesIoUring() const { return m_ringServing.load(); }

    // One request that arrived over a ring queue: `input` is laid out as on the device and
    // stays valid until the call returns; `reply` gets the reply's output record, its
    // trailing data and its status (0 or a negative errno), unless the request takes no reply.
    // `replyArea`, when not empty, is where the reply will be copied to; data may be made
    // there directly (then `data` points into it).
    using RingReply = void (*)(void* ctx, std::span<const std::byte> record,
                               std::span<const std::byte> data, int32_t status);
    void serveRingRequest(std::span<std::byte> input, std::span<std::byte> replyArea,
                          RingReply reply, void* ctx);

private:
    Server(RawFileSystem* fs, MountOptions opts);

    Status handleInit();
    // epollFd: the calling loop's own wait set; without one (the handshake) it polls.
    Status readRequest(Request*& out, int epollFd = -1);
    void handleRequest(Request* req);
    // Parse, reserved names and the handler: everything up to the reply.
    void serveRequest(Request& req);
    // The reply header with its output record, once descriptor-backed data is read; false
    // for requests that take no reply.
    bool prepareReply(Request& req, std::span<const std::byte>& header);
    void replySent(Request& req);
    // Runs the request's handler; an exception becomes the request's error status.
    void dispatch(Request& req);
    Status write(Request& req);
    void returnRequest(Request* req);
    Request* takeRequest();
    void readLoop();
    void startLoop();
    void joinLoops();

    std::string m_mountPoint;
    mutable std::mutex m_mountPointMu;
    RawFileSystem* m_fileSystem;
    std::mutex m_writeMu;
    int m_mountFd = -1;
    std::atomic<unsigned> m_connection{0};  // the kernel's number of this mount's connection
    int m_wakeFd = -1;  // eventfd that ends the read loop
    LatencyMap* m_latencies = nullptr;
    MountOptions m_opts;
    BufferPool m_buffers;

    std::mutex m_reqMu;
    std::vector<Request*> m_reqPool;
    std::vector<std::unique_ptr<Buffer>> m_readPool;
    int m_reqReaders = 0;
    std::vector<Request*> m_reqInflight;
    InitIn m_kernelSettings{};

    std::mutex m_retrieveMu;
    uint64_t m_retrieveNext = 0;
    struct RetrieveCacheRequest {
        uint64_t nodeid;
        uint64_t offset;
        std::span<std::byte> dest;
        size_t n = 0;
        Status st;
        CancelSignal ready;
    };
    std::map<uint64_t, RetrieveCacheRequest*> m_retrieveTab;

    std::atomic<uint32_t> m_protocolMinor{kOurMinorVersion};
    bool m_singleReader = true;
    bool m_canSplice = false;
    std::atomic<int> m_loops{0};
    std::mutex m_loopsMu;
    std::condition_variable m_loopsCv;
    std::mutex m_requestProcessingMu;

    // Read loops: each reads a request and handles it on its own thread, so a request costs
    // no hand-off. A loop is added when the last idle one takes a request, up to a bound
    // near the core count. Each loop waits in a wait set of its own that holds the device
    // exclusively, so a request wakes one idle loop and no lock is handed between loops.
    std::mutex m_threadsMu;
    std::vector<std::thread> m_threads;
    int m_maxLoops = 1;

    size_t m_ringPayload = 0;  // 0: the kernel was not told yes to io_uring
    std::unique_ptr<RingQueues> m_ring;
    std::atomic<bool> m_ringServing{false};
};

// Whether a server of this process serves the (absolute) mount point.
bool ServedByThisProcess(const std::string& mountPoint);

// Soft unmount: fails (EBUSY) while the volume is in use, which then keeps serving.
std::error_code UnmountSoft(const std::string& mountPoint);
// Forced unmount: the mount is detached even when busy, then a server of this process serving
// the mount point stops reading, so that its Serve returns. A failed detach stops nothing.
std::error_code UnmountForce(const std::string& mountPoint);

}  // namespace fuse
