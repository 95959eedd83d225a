/*
 * Checks the plain data types below the request layer: directory entry lists, the buffer pool,
 * attributes, times, read results, default answers and cancellation. The directory tests let a
 * list write into a buffer of their own and read the raw entry headers back from its bytes. The
 * others call a conversion or method directly and compare the exact value, with most of the weight
 * on limits, rounding and carries.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "fuse/Attr.h"
#include "fuse/BufferPool.h"
#include "fuse/Types.h"
#include "nodefs/File.h"
#include "pathfs/FileSystem.h"

namespace {

// The fixed 24 bytes in front of each entry's name: 8 + 8 + 4 + 4, with no gaps between the
// fields.
struct Head {
    uint64_t Ino, Off;
    uint32_t NameLen, Typ;
};

// Copies the header out instead of casting the pointer, so the position needs no alignment. The
// caller must make sure that 24 bytes are present from `at` on.
Head headAt(std::span<const std::byte> bytes, size_t at) {
    Head h{};
    std::memcpy(&h, bytes.data() + at, sizeof h);
    return h;
}

struct PaddingCase {
    std::string name;
    size_t entryBytes;
};

class DirEntryPadding : public testing::TestWithParam<PaddingCase> {};

TEST_P(DirEntryPadding, EntryIsPaddedToEightBytes) {
    std::vector<std::byte> buf(256);
    fuse::DirEntryList list(buf, 0);
    // The type is the top four bits of the mode: 0x81A4 has 0x8000 there, and shifted down by 12
    // that gives the 8 expected below.
    ASSERT_TRUE(list.Add(0, GetParam().name, 7, 0x81A4));
    EXPECT_EQ(list.bytes().size(), GetParam().entryBytes);
    const Head h = headAt(list.bytes(), 0);
    EXPECT_EQ(h.NameLen, GetParam().name.size());
    EXPECT_EQ(h.Typ, 8u);  // regular file
    for (size_t i = 24 + GetParam().name.size(); i < GetParam().entryBytes; ++i) {
        EXPECT_EQ(list.bytes()[i], std::byte{0});
    }
}

// 24 header bytes plus the name, rounded up to a multiple of 8: 24 + 8 = 32 fits exactly, 24 + 9 =
// 33 becomes 40, 24 + 1 = 25 becomes 32, and an empty name needs no padding.
INSTANTIATE_TEST_SUITE_P(Names, DirEntryPadding,
                         testing::Values(PaddingCase{"12345678", 32}, PaddingCase{"123456789", 40},
                                         PaddingCase{"a", 32}, PaddingCase{"", 24}));

TEST(DirEntryListTest, RefusedEntryLeavesListUnchanged) {
    // The first entry takes 24 + 16 = 40 bytes and fills the buffer to the last byte, so even the
    // shortest further name must be refused without moving the offset.
    std::vector<std::byte> buf(40);
    fuse::DirEntryList list(buf, 0);
    ASSERT_TRUE(list.Add(0, "0123456789abcdef", 1, 0x4000));
    EXPECT_EQ(list.bytes().size(), 40u);
    EXPECT_FALSE(list.Add(0, "x", 2, 0x4000));
    EXPECT_EQ(list.bytes().size(), 40u);
    EXPECT_EQ(list.offset(), 1u);
}

TEST(DirEntryListTest, OffsetsContinueFromStartAndUnknownInode) {
    std::vector<std::byte> buf(200);
    fuse::DirEntryList list(buf, 5);
    // Inode 0 stands for an unknown number and is written as 0xffffffff. The list starts at offset
    // 5, so the entries carry 6 and 7, and the second header begins at byte 32 because the first
    // entry is padded from 25.
    ASSERT_TRUE(list.Add(0, "a", 0, 0x4000));
    ASSERT_TRUE(list.Add(0, "b", 9, 0x8000));
    EXPECT_EQ(headAt(list.bytes(), 0).Off, 6u);
    EXPECT_EQ(headAt(list.bytes(), 0).Ino, 0xffffffffu);
    EXPECT_EQ(headAt(list.bytes(), 32).Off, 7u);
    EXPECT_EQ(headAt(list.bytes(), 32).Ino, 9u);
}

TEST(BufferPoolTest, KeepsABoundedNumberOfBuffers) {
    fuse::BufferPool pool;
    std::vector<fuse::Buffer> taken;
    for (size_t i = 0; i < 3 * fuse::BufferPool::kMaxPooledPerSize; ++i) {
        taken.push_back(pool.AllocBuffer(4096));
    }
    // One page more than the pool keeps for a single buffer, so this one must not count in the
    // total at the end.
    taken.push_back(
        pool.AllocBuffer((fuse::BufferPool::kMaxPooledPages + 1) * fuse::BufferPool::PageSize()));
    // Buffers go back only after all have been taken. Otherwise the pool could hand the same one
    // out again and the limit would not be reached.
    for (auto& b : taken) {
        pool.FreeBuffer(std::move(b));
    }
    const size_t page = fuse::BufferPool::PageSize();
    // Rounds up to whole pages, so the expected total also holds where a page is larger than 4096
    // bytes.
    const size_t pagesOf4k = (4096 + page - 1) / page;
    EXPECT_EQ(pool.PooledBytes(), fuse::BufferPool::kMaxPooledPerSize * pagesOf4k * page);
}

TEST(DirEntryListTest, LookupEntryReservesClearedEntryOut) {
    // The 0xAA fill makes the check of NodeId meaningful: it can read 0 only if the list cleared
    // the reserved record.
    std::vector<std::byte> buf(400, std::byte{0xAA});
    fuse::DirEntryList list(buf, 0);
    fuse::EntryOut* e = list.AddDirLookupEntry({0x4000, "dir", 3});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(reinterpret_cast<std::byte*>(e), buf.data());
    EXPECT_EQ(e->NodeId, 0u);
    // The reserved record takes 128 bytes, then come 24 for the entry header and 8 for "dir" with
    // its padding.
    EXPECT_EQ(list.bytes().size(), 128u + 24u + 8u);
    EXPECT_EQ(headAt(list.bytes(), 128).Ino, 3u);
}

TEST(TypesTest, UtimeToTimespec) {
    // This is UTIME_OMIT on Linux, which tells utimensat to leave that time as it is.
    EXPECT_EQ(fuse::UtimeToTimespec(std::nullopt).tv_nsec, 1073741822);
    // 1969-12-31 23:59:59.5 UTC
    const fuse::Time before(std::chrono::milliseconds(-500));
    // tv_nsec may not be negative, so -0.5 s has to be split as -1 s plus 500,000,000 ns rather
    // than rounded toward zero.
    const timespec ts = fuse::UtimeToTimespec(before);
    EXPECT_EQ(ts.tv_sec, -1);
    EXPECT_EQ(ts.tv_nsec, 500'000'000);
}

TEST(TypesTest, AttrTypeAndTimes) {
    fuse::Attr a;
    a.Mode = 0xA1ED;
    EXPECT_FALSE(a.IsDir());
    a.Mode = 0x41ED;
    EXPECT_TRUE(a.IsDir());
    a.Mtime = 10;
    a.Mtimensec = 1'500'000'000;  // carries into the seconds
    EXPECT_EQ(a.ModTime().time_since_epoch(), std::chrono::milliseconds(11'500));
}

TEST(TypesTest, AttrTraceText) {
    fuse::Attr a;
    a.Mode = 0100644;
    a.Size = 12;
    a.Nlink = 1;
    a.Uid = 1000;
    a.Gid = 100;
    a.Blocks = 8;
    a.Ino = 42;
    a.Mtime = 2;
    a.Mtimensec = 500'000'000;
    EXPECT_EQ(a.String(), "{M0100644 SZ=12 L=1 1000:100 8 0:42 A 0.000000 M 2.500000 C 0.000000}");
    fuse::AttrOut out;
    out.AttrValid = 1;
    EXPECT_EQ(out.String().rfind("{tA=1s {M00 SZ=0 ", 0), 0u) << out.String();
}

TEST(TypesTest, ReadResultFromFdReadsPositioned) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fputs("hello world", f);
    // The read goes through the descriptor and would miss text still held in the stdio buffer.
    fflush(f);
    auto r = fuse::ReadResultFd(fileno(f), 6, 100);
    // Size gives the 100 bytes asked for, not what the file holds. Bytes then returns the 5 bytes
    // from position 6 to the end of the 11 byte file.
    EXPECT_EQ(r.Size(), 100u);
    std::vector<std::byte> buf(8);
    auto [data, st] = r.Bytes(buf);
    EXPECT_EQ(st, fuse::OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), "world");
    fclose(f);
}

TEST(TypesTest, DefaultsAnswerNotImplemented) {
    nodefs::DefaultFile file;
    EXPECT_EQ(file.Flush(), fuse::OK);
    // Starts at 1 so that the check below proves that Write resets the count even when it fails.
    uint32_t written = 1;
    EXPECT_EQ(file.Write({}, 0, written), ENOSYS);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(file.String(), "defaultFile");
    pathfs::DefaultFileSystem fs;
    std::vector<std::byte> value;
    fuse::Context ctx;
    EXPECT_EQ(fs.GetXAttr("a", "user.x", value, ctx), ENODATA);
    fuse::Attr attr;
    EXPECT_EQ(fs.GetAttr("a", attr, ctx), ENOSYS);
    EXPECT_FALSE(fs.StatFs("").has_value());
    EXPECT_EQ(fs.String(), "defaultFileSystem");
}

TEST(TypesTest, ContextReportsCancellation) {
    fuse::CancelSignal cancel;
    fuse::Context ctx;
    // The context holds just a pointer, so the signal has to live as long as the context is used.
    ctx.Cancel = &cancel;
    EXPECT_FALSE(ctx.Err());
    cancel.Fire();
    EXPECT_EQ(ctx.Err(), std::errc::operation_canceled);
}

}  // namespace

namespace {

// A time a program may set (touch -d 3000-01-01, or before 1970) reaches the file system as
// the nearest one it can hold, never as an overflow.
TEST(TimeFromParts, KeepsEveryTimeItCanHoldAndClampsTheRest) {
    const auto ns = [](const fuse::Time& t) { return t.time_since_epoch().count(); };
    // 9,223,372,036 whole seconds fit into 64 bits of nanoseconds. Five are taken off because a 32
    // bit nanosecond part can add up to about 4.29 s after the clamp.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000 - 5;
    struct Case {
        uint64_t seconds;
        uint32_t nanoseconds;
        int64_t expected;
    };
    // Seconds arrive unsigned but are read as signed, so the largest value means -1. The clamp
    // applies to the seconds alone, and the nanoseconds are added afterwards, as the fifth case
    // shows.
    const Case cases[] = {
        {0, 0, 0},
        {1'700'000'000, 5, 1'700'000'000'000'000'005},
        {static_cast<uint64_t>(-1), 0, -1'000'000'000},  // one second before 1970
        {32'503'680'000, 0, kLimit * 1'000'000'000},     // the year 3000
        {std::numeric_limits<uint64_t>::max() / 2, 4'294'967'295,
         kLimit * 1'000'000'000 + 4'294'967'295},
        {static_cast<uint64_t>(std::numeric_limits<int64_t>::min()), 0, -kLimit * 1'000'000'000},
        {1, 2'000'000'000, 3'000'000'000},  // nanoseconds carry into the seconds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ns(fuse::TimeFromParts(c.seconds, c.nanoseconds)), c.expected) << c.seconds;
    }
}

}  // namespace
