// The FUSE server's request dispatch, fed a stream of requests over a message-preserving socket
// pair that stands in for /dev/fuse, against a file system held in memory.
//
// Input: four bytes of INIT flags, then requests, each a 16-bit little-endian length and that
// many bytes of request (header and body). The harness plays a correct kernel where the
// server may rely on one: it fills in Length and Unique, names only nodes it was given (the
// header's node id picks one of them), keeps sizes within what it negotiated, and forgets no
// more lookups than it received. Everything else comes from the input.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "MemoryFileSystem.h"
#include "fuse/Log.h"
#include "fuse/Protocol.h"
#include "fuse/Server.h"
#include "nodefs/FileSystemConnector.h"
#include "pathfs/PathNodeFs.h"

namespace {

constexpr uint32_t kMaxRead = 131072;
constexpr uint32_t kMaxXattr = 65536;

template <typename T>
T load(const std::vector<std::byte>& buf, size_t off) {
    T v{};
    if (off + sizeof v <= buf.size()) {
        std::memcpy(&v, buf.data() + off, sizeof v);
    }
    return v;
}

template <typename T>
void store(std::vector<std::byte>& buf, size_t off, T v) {
    if (off + sizeof v <= buf.size()) {
        std::memcpy(buf.data() + off, &v, sizeof v);
    }
}

// The kernel's side of the socket pair.
class Kernel {
public:
    explicit Kernel(int fd) : m_fd(fd) {}

    void send(const std::vector<std::byte>& msg) {
        (void)::send(m_fd, msg.data(), msg.size(), MSG_NOSIGNAL);
    }

    // The reply to `unique`, skipping notifications; empty when none came in time.
    std::vector<std::byte> reply(uint64_t unique) {
        std::vector<std::byte> buf(kMaxRead + 4096);
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) != 1) {
                return {};
            }
            const ssize_t n = ::recv(m_fd, buf.data(), buf.size(), 0);
            if (n < static_cast<ssize_t>(sizeof(fuse::OutHeader))) {
                return {};
            }
            if (load<uint64_t>(buf, 8) == unique) {
                buf.resize(static_cast<size_t>(n));
                return buf;
            }
        }
    }

private:
    int m_fd;
};

// What the kernel knows of the nodes: ids it was handed and their lookup counts.
class Nodes {
public:
    uint64_t pick(uint64_t selector) const { return m_ids[selector % m_ids.size()]; }
    void looked(uint64_t id) {
        if (id == 0) {
            return;
        }
        if (m_lookups[id]++ == 0 && id != fuse::kRootId) {
            m_ids.push_back(id);
        }
    }
    // How many of `want` lookups of id may be forgotten; counts them off.
    uint64_t forget(uint64_t id, uint64_t want) {
        auto it = m_lookups.find(id);
        if (it == m_lookups.end() || id == fuse::kRootId) {
            return 0;
        }
        const uint64_t n = std::min(want, it->second);
        it->second -= n;
        return n;
    }

private:
    std::vector<uint64_t> m_ids{fuse::kRootId};
    std::map<uint64_t, uint64_t> m_lookups;
};

// Entries in replies that count as lookups: the entry record leads the reply body.
bool repliesWithEntry(uint32_t opcode) {
    switch (opcode) {
        case fuse::OP_LOOKUP:
        case fuse::OP_MKNOD:
        case fuse::OP_MKDIR:
        case fuse::OP_SYMLINK:
        case fuse::OP_LINK:
        case fuse::OP_CREATE:
            return true;
        default:
            return false;
    }
}

bool hasReply(uint32_t opcode) {
    return opcode != fuse::OP_FORGET && opcode != fuse::OP_BATCH_FORGET &&
           opcode != fuse::OP_INTERRUPT && opcode != fuse::OP_NOTIFY_REPLY;
}

void countReadDirPlus(const std::vector<std::byte>& reply, Nodes& nodes) {
    constexpr size_t kEntry = sizeof(fuse::EntryOut);
    size_t off = sizeof(fuse::OutHeader);
    while (off + kEntry + 24 <= reply.size()) {
        nodes.looked(load<uint64_t>(reply, off));
        const uint32_t nameLen = load<uint32_t>(reply, off + kEntry + 16);
        off += kEntry + ((24 + static_cast<size_t>(nameLen) + 7) & ~size_t{7});
    }
}

// Makes one request what a correct kernel would send.
void conform(std::vector<std::byte>& msg, uint64_t unique, Nodes& nodes) {
    constexpr size_t kBody = sizeof(fuse::InHeader);
    store<uint32_t>(msg, 0, static_cast<uint32_t>(msg.size()));
    store<uint64_t>(msg, 8, unique);
    const uint64_t node = nodes.pick(load<uint64_t>(msg, 16));
    store<uint64_t>(msg, 16, node);
    switch (load<uint32_t>(msg, 4)) {
        case fuse::OP_READ:
        case fuse::OP_READDIR:
        case fuse::OP_READDIRPLUS:
            store<uint32_t>(msg, offsetof(fuse::ReadIn, Size),
                            load<uint32_t>(msg, offsetof(fuse::ReadIn, Size)) % (kMaxRead + 1));
            break;
        case fuse::OP_GETXATTR:
        case fuse::OP_LISTXATTR:
            store<uint32_t>(msg, kBody, load<uint32_t>(msg, kBody) % (kMaxXattr + 1));
            break;
        case fuse::OP_FORGET:
            store<uint64_t>(msg, kBody, nodes.forget(node, load<uint64_t>(msg, kBody)));
            break;
        case fuse::OP_BATCH_FORGET: {
            const size_t have =
                msg.size() < kBody + 8 ? 0 : (msg.size() - kBody - 8) / sizeof(fuse::ForgetOne);
            store<uint32_t>(
                msg, kBody,
                std::min<uint32_t>(load<uint32_t>(msg, kBody), static_cast<uint32_t>(have)));
            for (size_t i = 0; i < have; ++i) {
                const size_t at = kBody + 8 + i * sizeof(fuse::ForgetOne);
                const uint64_t id = nodes.pick(load<uint64_t>(msg, at));
                store<uint64_t>(msg, at, id);
                store<uint64_t>(msg, at + 8, nodes.forget(id, load<uint64_t>(msg, at + 8)));
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        fuse::SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size < 4) {
        return 0;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
        return 0;
    }
    Kernel kernel(sv[0]);

    cofferix_fuzz::MemoryFileSystem memFs;
    auto pathFs = pathfs::MakePathNodeFs(&memFs, nullptr);
    nodefs::Options nodeOpts;
    nodefs::FileSystemConnector connector(pathFs->Root(), &nodeOpts);

    fuse::InitIn init{};
    init.hdr.Length = sizeof init;
    init.hdr.Opcode = fuse::OP_INIT;
    init.hdr.Unique = 1;
    init.Major = 7;
    init.Minor = 31;
    init.MaxReadAhead = kMaxRead;
    std::memcpy(&init.Flags, data, 4);
    std::vector<std::byte> initMsg(sizeof init);
    std::memcpy(initMsg.data(), &init, sizeof init);
    kernel.send(initMsg);
    std::string error;
    std::unique_ptr<fuse::Server> server =
        fuse::Server::ForDevice(&connector, sv[1], nullptr, error);
    if (!server) {
        ::close(sv[0]);
        return 0;
    }
    (void)kernel.reply(1);
    std::thread serving([&] { server->Serve(); });

    Nodes nodes;
    uint64_t unique = 1;
    size_t pos = 4;
    while (pos + 2 <= size) {
        size_t len = data[pos] | (static_cast<size_t>(data[pos + 1]) << 8);
        pos += 2;
        len = std::min(len, size - pos);
        std::vector<std::byte> msg(std::max(len, sizeof(fuse::InHeader)));
        std::memcpy(msg.data(), data + pos, len);
        pos += len;
        const uint32_t opcode = load<uint32_t>(msg, 4);
        if (opcode == fuse::OP_INIT) {
            continue;  // the kernel sends it once, first
        }
        conform(msg, ++unique, nodes);
        kernel.send(msg);
        if (!hasReply(opcode)) {
            continue;
        }
        const std::vector<std::byte> reply = kernel.reply(unique);
        if (reply.empty()) {
            break;  // the server stopped answering (DESTROY, or a request that waits)
        }
        if (load<int32_t>(reply, 4) == 0) {
            if (repliesWithEntry(opcode)) {
                nodes.looked(load<uint64_t>(reply, sizeof(fuse::OutHeader)));
            } else if (opcode == fuse::OP_READDIRPLUS) {
                countReadDirPlus(reply, nodes);
            }
        }
    }
    server->Stop();
    serving.join();
    server.reset();
    ::close(sv[0]);
    return 0;
}
