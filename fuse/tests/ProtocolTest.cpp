/*
 * Plays the kernel's side of the FUSE protocol against a real server: raw requests go in at one
 * end of a socket pair, and the replies are checked for size, status and field positions. A test
 * calls start() before anything else, which completes the INIT handshake and then leaves the
 * server running on its own thread. From then on each request that has an answer must be matched
 * by one receive(), since replies queue up in the socket and a skipped one would be taken for the
 * next. TearDown stops the server and joins the thread before anything they use is destroyed.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "fuse/Protocol.h"
#include "fuse/Server.h"
#include "nodefs/FileSystemConnector.h"
#include "pathfs/PathNodeFs.h"
#include "testsupport/LoopbackFileSystem.h"

// The server spoken to byte by byte, as the kernel would, over a message-preserving socket in
// place of the device. Record layouts are checked against the sizes and offsets Linux uses.

namespace fs = std::filesystem;

namespace {

struct Reply {
    fuse::OutHeader header{};
    std::vector<std::byte> body;  // bytes after the 16-byte header
    size_t size = 0;              // whole reply
    template <typename T>
    T as() const {
        // Copies no more than arrived, so fields beyond a short body keep their defaults. An error
        // reply has no body and gives a wholly default record, which is why tests check the size
        // or status as well.
        T t{};
        std::memcpy(&t, body.data(), std::min(sizeof t, body.size()));
        return t;
    }
};

std::vector<std::byte> bytesOf(const std::string& s) {
    std::vector<std::byte> b(s.size());
    std::memcpy(b.data(), s.data(), s.size());
    return b;
}

// Holds both ends of the pair. SOCK_SEQPACKET keeps message bounds, so one send is one whole
// request and one recv one whole reply, just as reads and writes on the FUSE device are.
class Peer {
public:
    Peer() {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
            throw std::runtime_error("socketpair");
        }
        kernel = sv[0];
        device = sv[1];
    }
    // Closes only the kernel end; the device end is handed to the server in start().
    ~Peer() {
        if (kernel >= 0) {
            close(kernel);
        }
    }

    // Sends a request of `opcode` for `node` with the record body (after the header) and
    // trailing bytes; returns its unique.
    uint64_t send(uint32_t opcode, uint64_t node, const void* body, size_t bodySize,
                  const std::vector<std::byte>& tail = {}) {
        fuse::InHeader h;
        h.Opcode = opcode;
        // Counts from 1, and INIT takes the first number, so a test can tell from a reply's unique
        // how many requests were sent before it.
        h.Unique = ++m_unique;
        h.NodeId = node;
        // Covers header, record and tail together: a lookup of "a" has no record and a two-byte
        // tail, so 40 + 0 + 2 = 42.
        h.Length = static_cast<uint32_t>(sizeof h + bodySize + tail.size());
        std::vector<std::byte> msg(h.Length);
        std::memcpy(msg.data(), &h, sizeof h);
        // Requests without a record pass a null body, and memcpy must not be given a null pointer
        // even for zero bytes.
        if (bodySize) {
            std::memcpy(msg.data() + sizeof h, body, bodySize);
        }
        if (!tail.empty()) {
            std::memcpy(msg.data() + sizeof h + bodySize, tail.data(), tail.size());
        }
        sendRaw(msg);
        return h.Unique;
    }
    void sendRaw(const std::vector<std::byte>& msg) {
        if (::send(kernel, msg.data(), msg.size(), 0) != static_cast<ssize_t>(msg.size())) {
            throw std::runtime_error("send");
        }
    }
    // Request records begin with an InHeader, but send() writes its own, so those leading bytes of
    // rec are skipped. A header filled in by the caller has no effect; opcode and node come from
    // the arguments.
    template <typename T>
    uint64_t sendRecord(uint32_t opcode, uint64_t node, const T& rec,
                        const std::vector<std::byte>& tail = {}) {
        static_assert(sizeof(T) >= sizeof(fuse::InHeader));
        return send(opcode, node, reinterpret_cast<const std::byte*>(&rec) + sizeof(fuse::InHeader),
                    sizeof(T) - sizeof(fuse::InHeader), tail);
    }

    Reply receive() {
        pollfd p{kernel, POLLIN, 0};
        // Waits ten seconds at most, so that a missing reply fails the test and does not hang it.
        if (poll(&p, 1, 10000) != 1) {
            throw std::runtime_error("no reply");
        }
        // A message longer than the buffer would be cut off by recv, so 256 KiB leaves room above
        // the largest replies the tests ask for.
        std::vector<std::byte> buf(1 << 18);
        const ssize_t n = recv(kernel, buf.data(), buf.size(), 0);
        // The cast keeps the comparison signed, so a recv failure (-1) is caught here too.
        if (n < static_cast<ssize_t>(sizeof(fuse::OutHeader))) {
            throw std::runtime_error("short reply");
        }
        Reply r;
        std::memcpy(&r.header, buf.data(), sizeof r.header);
        r.size = static_cast<size_t>(n);
        r.body.assign(buf.begin() + sizeof r.header, buf.begin() + n);
        return r;
    }

    int kernel = -1;
    int device = -1;

private:
    uint64_t m_unique = 0;
};

fuse::InitIn initRequest(uint32_t major, uint32_t minor, uint32_t flags, uint32_t readAhead) {
    fuse::InitIn in{};
    in.Major = major;
    in.Minor = minor;
    in.Flags = flags;
    in.MaxReadAhead = readAhead;
    return in;
}

// A served stack (connector over the path layer over a plain folder) on a peer socket.
class ProtocolTest : public testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/var/tmp/fuseproto-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_fs = std::make_unique<fusetest::LoopbackFileSystem>(m_dir);
        m_pathFs = pathfs::MakePathNodeFs(m_fs.get(), nullptr);
        nodefs::Options o;
        // These one-second timeouts are what the tests expect back as EntryValid and AttrValid of
        // 1.
        o.EntryTimeout = std::chrono::seconds(1);
        o.AttrTimeout = std::chrono::seconds(1);
        m_connector = std::make_unique<nodefs::FileSystemConnector>(m_pathFs->Root(), &o);
    }
    void TearDown() override {
        // Not joinable when the handshake was refused or the test has already joined the thread;
        // there is then no running server to stop. Otherwise Stop comes before join, which waits
        // for Serve to return, and the server is destroyed only after the thread has finished with
        // it.
        if (m_serve.joinable()) {
            m_server->Stop();
            m_serve.join();
        }
        m_server.reset();
        // The error code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // Answers INIT, returns its reply, and serves on a thread.
    Reply start(const fuse::MountOptions* opts = nullptr,
                fuse::InitIn init = initRequest(7, 31, 0xFFFFFFFF, 131072)) {
        // INIT is sent before the server exists, because ForDevice performs the handshake on this
        // same thread and needs the request waiting in the socket.
        m_peer.sendRecord(fuse::OP_INIT, 0, init);
        std::string error;
        m_server = fuse::Server::ForDevice(m_connector.get(), m_peer.device, opts, error);
        Reply r = m_peer.receive();
        // A refused handshake gives no server but still sends a reply. The error text is kept for
        // the test, and no thread is started.
        if (m_server) {
            m_serve = std::thread([this] { m_server->Serve(); });
        } else {
            m_initError = error;
        }
        return r;
    }

    Reply lookup(uint64_t parent, const std::string& name) {
        // Adding the character puts a real NUL into the string, since names in requests are
        // NUL-terminated.
        m_peer.send(fuse::OP_LOOKUP, parent, nullptr, 0, bytesOf(name + '\0'));
        return m_peer.receive();
    }

    std::string m_dir;
    std::unique_ptr<fusetest::LoopbackFileSystem> m_fs;
    std::unique_ptr<pathfs::PathNodeFs> m_pathFs;
    std::unique_ptr<nodefs::FileSystemConnector> m_connector;
    Peer m_peer;
    std::unique_ptr<fuse::Server> m_server;
    std::thread m_serve;
    std::string m_initError;
};

// One handshake: the flag bits the kernel offers, two mount options that alter the choice, and the
// bits the reply must carry.
struct InitCase {
    const char* name;
    uint32_t offered;
    bool locks;
    bool explicitCache;
    uint32_t granted;
};

class InitNegotiation : public ProtocolTest, public testing::WithParamInterface<InitCase> {};

TEST_P(InitNegotiation, GrantsOnlyOfferedSupportedBits) {
    fuse::MountOptions o;
    o.MaxBackground = 12;
    o.EnableLocks = GetParam().locks;
    o.ExplicitDataCacheControl = GetParam().explicitCache;
    const Reply r = start(&o, initRequest(7, 19, GetParam().offered, 131072));
    ASSERT_TRUE(m_server) << m_initError;
    EXPECT_EQ(r.size, 40u);  // 16 + the 24-byte head of the INIT reply
    EXPECT_EQ(r.header.Status, 0);
    const auto out = r.as<fuse::InitOut>();
    EXPECT_EQ(out.Major, 7u);
    EXPECT_EQ(out.Minor, 8u);
    EXPECT_EQ(out.Flags, GetParam().granted);
    EXPECT_EQ(out.MaxBackground, 12);
    // Three quarters of MaxBackground: 12 * 3 / 4 = 9.
    EXPECT_EQ(out.CongestionThreshold, 9);
    EXPECT_EQ(out.MaxWrite, 65536u);
    EXPECT_EQ(out.MaxReadAhead, 131072u);
}

// Against "all", locks adds 0x402, while explicit cache control drops 0x1000 and adds 0x2000000.
// The "none" case shows that an option cannot grant a bit that was not offered, and the last one
// that offered bits without support are left out.
INSTANTIATE_TEST_SUITE_P(Cases, InitNegotiation,
                         testing::Values(InitCase{"all", 0xFFFFFFFF, false, false, 0x43021},
                                         InitCase{"locks", 0xFFFFFFFF, true, false, 0x43423},
                                         InitCase{"explicit", 0xFFFFFFFF, false, true, 0x2042021},
                                         InitCase{"none", 0, true, false, 0},
                                         InitCase{"readdirplusOnly", 0x2000 | 0x8 | 0xE0000000,
                                                  false, false, 0x2000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtocolTest, ReadAheadCappedByOption) {
    fuse::MountOptions o;
    o.MaxReadAhead = 65536;
    const Reply r = start(&o, initRequest(7, 19, 0, 131072));
    // The smaller of the kernel's 131072 and the option's 65536 wins.
    EXPECT_EQ(r.as<fuse::InitOut>().MaxReadAhead, 65536u);
    // Once options are given, an unset MaxBackground goes out as 0; the default of 12 applies only
    // when no options are passed.
    EXPECT_EQ(r.as<fuse::InitOut>().MaxBackground, 0);
}

TEST_F(ProtocolTest, DefaultsWithoutOptions) {
    const Reply r = start(nullptr, initRequest(7, 19, 0, 131072));
    EXPECT_EQ(r.as<fuse::InitOut>().MaxBackground, 12);
    EXPECT_EQ(r.as<fuse::InitOut>().CongestionThreshold, 9);
    EXPECT_EQ(r.as<fuse::InitOut>().MaxWrite, 65536u);
}

// The request for 1 MiB is cut to 128 KiB, the upper limit; without the option the value is 64
// KiB.
TEST_F(ProtocolTest, MaxWriteIsClamped) {
    fuse::MountOptions o;
    o.MaxWrite = 1048576;
    EXPECT_EQ(start(&o).as<fuse::InitOut>().MaxWrite, 131072u);
}

// A refused handshake is a failed mount.
TEST_F(ProtocolTest, WrongMajorVersionFailsTheServer) {
    const Reply r = start(nullptr, initRequest(8, 19, 0, 0));
    EXPECT_FALSE(m_server);
    EXPECT_EQ(r.size, 16u);
    EXPECT_EQ(r.header.Status, -EIO);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(m_initError.rfind("init: 5=", 0), 0u) << m_initError;
}

// The major version matches here, so it is the minor version 7 alone that is refused.
TEST_F(ProtocolTest, OldMinorVersionFailsTheServer) {
    const Reply r = start(nullptr, initRequest(7, 7, 0, 0));
    EXPECT_FALSE(m_server);
    EXPECT_EQ(r.header.Status, -EIO);
}

TEST_F(ProtocolTest, GetAttrReplyLayout) {
    start();
    m_peer.send(fuse::OP_GETATTR, 1, nullptr, 0);
    const Reply ok = m_peer.receive();
    // The 96 bytes are 16 of validity data followed by an 80-byte attribute record.
    EXPECT_EQ(ok.size, 16u + 96u);
    EXPECT_EQ(ok.header.Length, 112u);
    EXPECT_EQ(ok.header.Status, 0);
    const auto out = ok.as<fuse::AttrOut>();
    EXPECT_EQ(out.AttrValid, 1u);
    EXPECT_TRUE(out.Attr.IsDir());
    // Mode sits at byte 60 of the attribute record, 16 bytes into the reply body.
    uint32_t mode;
    // Read from the raw bytes, so the check does not depend on the C++ record that as() fills.
    std::memcpy(&mode, ok.body.data() + 16 + 60, 4);
    EXPECT_EQ(mode, out.Attr.Mode);

    m_peer.send(fuse::OP_GETATTR, 77, nullptr, 0);  // never handed out
    const Reply err = m_peer.receive();
    EXPECT_EQ(err.size, 16u);
    EXPECT_EQ(err.header.Status, -ENOENT);
}

TEST_F(ProtocolTest, LookupIdsGenerationsAndForget) {
    start();
    std::ofstream(m_dir + "/a") << "1";
    std::ofstream(m_dir + "/b") << "2";
    const Reply first = lookup(1, "a");
    ASSERT_EQ(first.size, 16u + 120u);
    auto e = first.as<fuse::EntryOut>();
    EXPECT_EQ(e.NodeId, 3u);  // ids 0 and 1 are never used; the root holds 2
    EXPECT_EQ(e.Generation, 2u);
    EXPECT_EQ(e.EntryValid, 1u);
    const Reply again = lookup(1, "a");
    EXPECT_EQ(again.as<fuse::EntryOut>().NodeId, 3u);
    EXPECT_EQ(again.as<fuse::EntryOut>().Generation, 2u);

    fuse::ForgetIn forget{};
    // Two lookups of "a" left a count of two on id 3. Each request takes off one, so only the
    // second releases it.
    forget.Nlookup = 1;
    m_peer.sendRecord(fuse::OP_FORGET, 3, forget);
    m_peer.sendRecord(fuse::OP_FORGET, 3, forget);
    // FORGET is never answered; wait (bounded) until both have released the id.
    for (int i = 0; i < 2000 && m_connector->inodeMap().Count() != 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(m_connector->inodeMap().Count(), 1);  // only the root
    const Reply other = lookup(1, "b");
    // INIT was 1, the two lookups 2 and 3, and the two FORGETs 4 and 5.
    EXPECT_EQ(other.header.Unique, 6u);  // the first reply after the lookups: no FORGET reply
    EXPECT_EQ(other.as<fuse::EntryOut>().NodeId, 3u);  // released id reused
    EXPECT_GT(other.as<fuse::EntryOut>().Generation, 2u);

    EXPECT_EQ(lookup(1, "missing").header.Status, -ENOENT);
    EXPECT_EQ(lookup(1, "missing").size, 16u);
    EXPECT_EQ(lookup(3, "x").header.Status, -ENOTDIR);  // "b" is a file
}

// Each refusal is an ordinary error reply and the server keeps serving, so the later requests in
// this test are answered too.
TEST_F(ProtocolTest, ReservedNamesAndUnknownOpcodes) {
    start();
    EXPECT_EQ(lookup(1, std::string(fuse::kPollName)).header.Status, -ENOENT);
    m_peer.send(fuse::OP_GETATTR, fuse::kPollNodeId, nullptr, 0);
    EXPECT_EQ(m_peer.receive().header.Status, -EIO);
    m_peer.send(200, 1, nullptr, 0);
    const Reply unknown = m_peer.receive();
    EXPECT_EQ(unknown.size, 16u);
    EXPECT_EQ(unknown.header.Status, -ENOSYS);
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // throughout send().
    m_peer.send(fuse::OP_BMAP, 1, std::vector<std::byte>(16).data(), 16);
    EXPECT_EQ(m_peer.receive().header.Status, -ENOSYS);
    // RENAME carrying a single name is malformed.
    fuse::Rename1In rn{};
    rn.Newdir = 1;
    // The explicit length keeps the NUL: four letters and the terminator make 5. Without it the
    // string would end before the NUL.
    m_peer.sendRecord(fuse::OP_RENAME, 1, rn, bytesOf(std::string("only\0", 5)));
    EXPECT_EQ(m_peer.receive().header.Status, -EIO);
    fuse::InterruptIn intr{};
    // No request with this unique was ever sent, so there is nothing to interrupt and the answer
    // is EAGAIN.
    intr.Unique = 9999;
    m_peer.sendRecord(fuse::OP_INTERRUPT, 0, intr);
    EXPECT_EQ(m_peer.receive().header.Status, -EAGAIN);
}

TEST_F(ProtocolTest, XattrSizeQueryAndList) {
    start();
    std::ofstream(m_dir + "/x") << "1";
    const uint64_t node = lookup(1, "x").as<fuse::EntryOut>().NodeId;
    fuse::SetXAttrIn set{};
    // The length of the value alone. The tail carries name, NUL and value, 6 + 1 + 5 = 12 bytes,
    // and the value has no terminator.
    set.Size = 5;
    m_peer.sendRecord(fuse::OP_SETXATTR, node, set, bytesOf(std::string("user.k\0hello", 12)));
    EXPECT_EQ(m_peer.receive().header.Status, 0);

    fuse::GetXAttrIn get{};
    // Size 0 asks only how long the value is, and the answer is an 8-byte record holding 5.
    get.Size = 0;
    m_peer.sendRecord(fuse::OP_GETXATTR, node, get, bytesOf(std::string("user.k\0", 7)));
    const Reply query = m_peer.receive();
    EXPECT_EQ(query.size, 16u + 8u);
    EXPECT_EQ(query.as<fuse::GetXAttrOut>().Size, 5u);

    // With room given, the value follows the reply header directly, with no size record before it.
    get.Size = 64;
    m_peer.sendRecord(fuse::OP_GETXATTR, node, get, bytesOf(std::string("user.k\0", 7)));
    const Reply value = m_peer.receive();
    EXPECT_EQ(value.size, 16u + 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.body.data()), 5), "hello");

    m_peer.sendRecord(fuse::OP_GETXATTR, node, get, bytesOf(std::string("user.none\0", 10)));
    const Reply missing = m_peer.receive();
    EXPECT_EQ(missing.size, 16u);
    EXPECT_EQ(missing.header.Status, -ENODATA);

    get.Size = 100;
    m_peer.sendRecord(fuse::OP_LISTXATTR, node, get);
    const Reply list = m_peer.receive();
    // The list is the names one after another, each with its NUL, so a single attribute gives 7
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.body.data()), list.body.size()),
              std::string("user.k\0", 7));
}

TEST_F(ProtocolTest, OpenWriteReadRelease) {
    start();
    std::ofstream(m_dir + "/f") << "";
    const uint64_t node = lookup(1, "f").as<fuse::EntryOut>().NodeId;
    fuse::OpenIn open{};
    open.Flags = 2;  // O_RDWR
    m_peer.sendRecord(fuse::OP_OPEN, node, open);
    const Reply opened = m_peer.receive();
    ASSERT_EQ(opened.size, 16u + 16u);
    const uint64_t fh = opened.as<fuse::OpenOut>().Fh;
    EXPECT_EQ(fh, 2u);  // the first handle of the mount

    fuse::WriteIn w{};
    w.Fh = fh;
    // Matches the 4096 bytes sent as the tail.
    w.Size = 4096;
    m_peer.sendRecord(fuse::OP_WRITE, node, w, std::vector<std::byte>(4096, std::byte{'z'}));
    const Reply written = m_peer.receive();
    EXPECT_EQ(written.size, 16u + 8u);
    EXPECT_EQ(written.as<fuse::WriteOut>().Size, 4096u);

    fuse::ReadIn r{};
    r.Fh = fh;
    // Six bytes before the end of the 4096 just written, so a request for 100 returns 4096 - 4090
    // = 6.
    r.Offset = 4090;
    r.Size = 100;
    m_peer.sendRecord(fuse::OP_READ, node, r);
    const Reply data = m_peer.receive();
    EXPECT_EQ(data.size, 16u + 6u);  // only what exists

    fuse::ReleaseIn rel{};
    rel.Fh = fh;
    m_peer.sendRecord(fuse::OP_RELEASE, node, rel);
    // Unlike FORGET, RELEASE is answered, so its reply must be taken before the next open.
    EXPECT_EQ(m_peer.receive().header.Status, 0);
    m_peer.sendRecord(fuse::OP_OPEN, node, open);
    EXPECT_EQ(m_peer.receive().as<fuse::OpenOut>().Fh, 2u);  // released handle reused
}

TEST_F(ProtocolTest, ReadDirOffsets) {
    start();
    std::ofstream(m_dir + "/one") << "1";
    std::ofstream(m_dir + "/two") << "2";
    fuse::OpenIn open{};
    m_peer.sendRecord(fuse::OP_OPENDIR, 1, open);
    const uint64_t fh = m_peer.receive().as<fuse::OpenOut>().Fh;
    fuse::ReadIn rd{};
    rd.Fh = fh;
    rd.Size = 4096;
    m_peer.sendRecord(fuse::OP_READDIR, 1, rd);
    const Reply all = m_peer.receive();
    std::vector<uint64_t> offsets;
    std::vector<std::string> names;
    // Each entry is a 24-byte head, with the offset at byte 8 and the name length at 16, then the
    // name padded to a multiple of 8. For "one" the step is 24 + (3 + 7) / 8 * 8 = 32. The loop
    // ends when no whole head is left.
    for (size_t at = 0; at + 24 <= all.body.size();) {
        uint64_t off;
        uint32_t len;
        std::memcpy(&off, all.body.data() + at + 8, 8);
        std::memcpy(&len, all.body.data() + at + 16, 4);
        offsets.push_back(off);
        names.emplace_back(reinterpret_cast<const char*>(all.body.data() + at + 24), len);
        at += 24 + (len + 7) / 8 * 8;
    }
    // An entry's offset is where reading resumes after it, so four entries are numbered 1 to 4 and
    // not from 0.
    EXPECT_EQ(offsets, (std::vector<uint64_t>{1, 2, 3, 4}));
    // Only the dot entries have fixed places, after the folder's own files; the order of "one" and
    // "two" is up to the folder.
    EXPECT_EQ(names[2], ".");
    EXPECT_EQ(names[3], "..");
    // Resuming after the last entry is the normal end of a listing: success with an empty body.
    // One step further, at 5, is an offset never given out and is refused.
    rd.Offset = 4;
    m_peer.sendRecord(fuse::OP_READDIR, 1, rd);
    const Reply end = m_peer.receive();
    EXPECT_EQ(end.size, 16u);
    EXPECT_EQ(end.header.Status, 0);
    rd.Offset = 5;
    m_peer.sendRecord(fuse::OP_READDIR, 1, rd);
    EXPECT_EQ(m_peer.receive().header.Status, -EINVAL);
}

TEST_F(ProtocolTest, StatfsReplyLayout) {
    start();
    m_peer.send(fuse::OP_STATFS, 1, nullptr, 0);
    const Reply r = m_peer.receive();
    EXPECT_EQ(r.size, 16u + 80u);
    // The count depends on the disk that holds the folder, so no exact figure can be expected.
    EXPECT_GT(r.as<fuse::StatfsOut>().Blocks, 0u);
}

TEST_F(ProtocolTest, ShortRequestEndsTheServeLoop) {
    start();
    // One byte short of the 40-byte request header.
    m_peer.sendRaw(std::vector<std::byte>(39));
    // Nobody calls Stop here, so the join can return only if the short message itself ended Serve.
    // It also leaves the thread not joinable, so TearDown does not touch the server destroyed on
    // the next line.
    m_serve.join();  // returns: the loop ended
    m_server.reset();
    SUCCEED();
}

}  // namespace
