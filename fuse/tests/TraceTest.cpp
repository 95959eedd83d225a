/*
 * Checks the trace lines of requests and replies, the sizes of reply headers, and the splitting of
 * request payloads. A fixture lays out a record and its tail as raw bytes, parses them into its
 * one Request and hands that back. The tests then compare the debug text, or set a status or data
 * first and look at the reply.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "fuse/Flags.h"
#include "fuse/Protocol.h"
#include "fuse/Request.h"
#include "fuse/Trace.h"

namespace {

// A request that is only a header.
struct HeaderOnly {
    fuse::InHeader hdr;
};

// A parsed request over `bytes` (kept alive by the fixture).
class TraceTest : public testing::Test {
protected:
    // T needs an hdr member, and its bytes are copied as they lie in memory. The record is taken
    // by value, so a test can change its own copy and pass it again. Each call refills the same
    // m_bytes and m_req, so a reference from an earlier call shows the newest request.
    template <typename T>
    fuse::Request& request(uint32_t opcode, uint64_t unique, uint64_t node, T rec,
                           const std::string& tail = {}) {
        rec.hdr.Opcode = opcode;
        rec.hdr.Unique = unique;
        rec.hdr.NodeId = node;
        m_bytes.resize(sizeof rec + tail.size());
        std::memcpy(m_bytes.data(), &rec, sizeof rec);
        std::memcpy(m_bytes.data() + sizeof rec, tail.data(), tail.size());
        m_req.inputBuf = m_bytes;
        m_req.parse();
        return m_req;
    }

    std::vector<std::byte> m_bytes;
    fuse::Request m_req;
};

TEST_F(TraceTest, LookupLine) {
    // The explicit length 4 keeps the terminating NUL in the payload. The trace counts it in "4b"
    // but leaves it out of the quoted name.
    EXPECT_EQ(request(fuse::OP_LOOKUP, 7, 1, HeaderOnly{}, std::string("foo\0", 4)).InputDebug(),
              "rx 7: LOOKUP i1 [\"foo\"] 4b");
}

TEST_F(TraceTest, OpenFlags) {
    fuse::OpenIn in{};
    EXPECT_EQ(request(fuse::OP_OPEN, 1, 5, in).InputDebug(), "rx 1: OPEN i5 {O_RDONLY} ");
    in.Flags = O_RDWR | O_TRUNC;
    const std::string both = request(fuse::OP_OPEN, 2, 5, in).InputDebug();
    // Both orders of the two names are accepted, so the test does not fix the order of the flag
    // table.
    EXPECT_TRUE(both == "rx 2: OPEN i5 {RDWR,TRUNC} " || both == "rx 2: OPEN i5 {TRUNC,RDWR} ")
        << both;
    // The top bit has no name here, so it must show up as a hex remainder after the known flag.
    in.Flags = 0x80000000 | O_WRONLY;
    EXPECT_EQ(request(fuse::OP_OPEN, 3, 5, in).InputDebug(), "rx 3: OPEN i5 {WRONLY,0x80000000} ");
}

TEST_F(TraceTest, SetAttrShowsSetParts) {
    fuse::SetAttrIn in{};
    // 0x9 sets bits 0 and 3, which select mode and size. Fields whose bit is clear must stay out
    // of the text.
    in.Valid = 0x9;
    in.Mode = 0644;
    in.Size = 12;
    EXPECT_EQ(fuse::Print(in), "{mode 0644, size 12}");
    in.Valid = fuse::FATTR_MTIME;
    in.Mtime = 5;
    in.Mtimensec = 7;
    // The nanoseconds are padded to nine digits: 7 prints as .000000007, not as .7.
    EXPECT_EQ(fuse::Print(in), "{mtime 5.000000007}");
}

TEST_F(TraceTest, ReadReplyShowsFirstBytes) {
    fuse::ReadIn in{};
    in.Size = 100;
    fuse::Request& r = request(fuse::OP_READ, 3, 4, in);
    // 10 letters and 90 fillers make 100 bytes. The trace gives the full count but quotes just the
    // first eight, followed by dots.
    std::string data = "abcdefghij" + std::string(90, 'x');
    r.flatData = std::as_bytes(std::span(data));
    EXPECT_EQ(r.OutputDebug(), "tx 3:     OK,  100b data \"abcdefgh\"...");
}

TEST_F(TraceTest, ReadlinkReplyShowsTarget) {
    fuse::Request& r = request(fuse::OP_READLINK, 4, 9, HeaderOnly{});
    // Six bytes: four of text and two NULs, which the printed target must not show.
    const std::string target("/x/y\0\0", 6);
    r.flatData = std::as_bytes(std::span(target));
    EXPECT_EQ(r.OutputDebug(), "tx 4:     OK,  \"/x/y\"");
}

TEST_F(TraceTest, ErrorReplyStillShowsRecord) {
    fuse::Request& r = request(fuse::OP_GETATTR, 5, 2, fuse::GetAttrIn{});
    r.status = ENOENT;
    const std::string line = r.OutputDebug();
    EXPECT_EQ(line.rfind("tx 5:     2=", 0), 0u) << line;
    EXPECT_NE(line.find(", {tA=0s {M00 SZ=0 "), std::string::npos) << line;
}

TEST_F(TraceTest, ReplySizesFollowTheRecordLayouts) {
    fuse::Request& ok = request(fuse::OP_GETATTR, 6, 2, fuse::GetAttrIn{});
    // A successful reply has the 16 byte header and the 104 byte attribute record. With an error
    // status the record is dropped and 16 bytes remain.
    EXPECT_EQ(ok.serializeHeader(0).size(), 16u + 104u);
    ok.status = ENOENT;
    EXPECT_EQ(ok.serializeHeader(0).size(), 16u);
    fuse::GetXAttrIn get{};
    get.Size = 100;
    fuse::Request& list = request(fuse::OP_LISTXATTR, 7, 2, get);
    EXPECT_EQ(list.serializeHeader(10).size(), 16u);
    // Length covers the whole reply, 16 + 10 = 26, although the 10 data bytes are not part of the
    // serialized header.
    EXPECT_EQ(list.outHeader().Length, 26u);
    EXPECT_EQ(list.outHeader().Unique, 7u);
}

TEST_F(TraceTest, SetXAttrNameSplitsFromValue) {
    fuse::SetXAttrIn in{};
    in.Size = 3;
    // The tail is 6 name bytes, a NUL and 3 value bytes, 10 in all. The first NUL ends the name,
    // and the rest is the value, as long as in.Size says.
    fuse::Request& r = request(fuse::OP_SETXATTR, 8, 2, in, std::string("user.a\0xyz", 10));
    ASSERT_EQ(r.status, fuse::OK);
    EXPECT_EQ(r.filenames[0], "user.a");
    EXPECT_EQ(r.arg.size(), 3u);
}

TEST(FlagStringTest, LeftoverBitsAndFallback) {
    EXPECT_EQ(fuse::FlagString(fuse::AccessMaskNames(), 0, "none"), "none");
    EXPECT_EQ(fuse::FlagString(fuse::AccessMaskNames(), 0x4 | 0x10), "r,0x10");
    EXPECT_EQ(fuse::FlagString(fuse::InitFlagNames(), 0x1 | 0x20), "ASYNC_READ,BIG_WRITES");
}

}  // namespace
