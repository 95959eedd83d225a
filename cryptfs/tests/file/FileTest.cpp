// The encrypted file handle over real cipher files of a locker, without a mount.
#include "internal/fusefrontend/File.h"
#include "internal/contentenc/ContentEnc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileFixture.h"
#include "internal/contentenc/ContentEnc.h"
#include "internal/fusefrontend/ReadHook.h"

namespace {

using namespace file_test;

class RoundTrip : public FileHandle, public testing::WithParamInterface<uint64_t> {};

// Takes the plain size as its parameter and checks it from three sides: the content, the length of
// the cipher file and the size that GetAttr reports.
TEST_P(RoundTrip, WrittenBytesReadBackAndCipherSizeMatches)
{
    const uint64_t size = GetParam();
    auto f = create("f");
    auto data = pattern(size, 7);
    writeAll(*f, data);
    EXPECT_EQ(readAll(*f, size), data);
    EXPECT_EQ(cipherFileSize("f"), cipherSize(size));
    fuse::Attr attr;
    ASSERT_EQ(f->GetAttr(attr), fuse::OK);
    EXPECT_EQ(attr.Size, size);
    f->Release();
    // A fresh handle reads the header again.
    auto g = open("f", O_RDONLY);
    EXPECT_EQ(readAll(*g, size), data);
    g->Release();
}

// The sizes lie on and around two edges, the 4096-byte block and the 131072-byte piece of
// writeAll. With 131073 a second request carries a single byte into a new block; with 0 nothing is
// written and the cipher file has to stay empty.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         testing::Values(0, 1, 4095, 4096, 4097, 3 * 4096 + 5, 131072, 131073,
                                         300000));

// A plain offset and length. The cases of CutOutside use it too, for the first write after the
// cut.
struct FirstWriteCase {
    uint64_t off;
    size_t len;
};

class FirstWrite : public FileHandle, public testing::WithParamInterface<FirstWriteCase> {};

// The first write into an empty file makes its header; whatever lies before the written
// bytes reads as zeros, through this handle, a second one and a fresh one.
TEST_P(FirstWrite, IntoAnEmptyFileReadsBackWithZerosBefore)
{
    const auto [off, len] = GetParam();
    auto f = create("f");
    // Opened while the file is still empty, so there is no header from which this handle could
    // have read an ID; it depends on the one made by the write through f.
    auto other = open("f");
    const auto data = pattern(len, 11);
    writeAll(*f, data, off);
    std::vector<std::byte> want(off, std::byte{0});
    want.insert(want.end(), data.begin(), data.end());
    // Skipped blocks count in full. The case at 3 * 4096 + 7 with 5000 bytes ends at 17295, which
    // is five blocks, so the cipher file has 17295 + 18 + 5 * 32 = 17473 bytes.
    EXPECT_EQ(cipherFileSize("f"), cipherSize(off + len));
    EXPECT_EQ(readAll(*f, off + len), want);
    EXPECT_EQ(readAll(*other, off + len), want);
    // The second handle shares the file ID: its write needs no new header.
    const auto header1 = header("f");
    const auto tail = pattern(10, 12);
    writeAll(*other, tail, off + len);
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(header("f"), header1);
    f->Release();
    other->Release();
    // Both earlier handles are released, so this one has to find everything in the file itself.
    auto g = open("f", O_RDONLY);
    EXPECT_EQ(readAll(*g, want.size()), want);
    g->Release();
}

INSTANTIATE_TEST_SUITE_P(Offsets, FirstWrite,
                         testing::Values(FirstWriteCase{0, 1}, FirstWriteCase{0, 1024},
                                         FirstWriteCase{100, 1024}, FirstWriteCase{4000, 200},
                                         FirstWriteCase{4096, 10}, FirstWriteCase{3 * 4096 + 7, 5000},
                                         FirstWriteCase{0, 131072}));

// One request of up to the kernel's largest size, sealed on more than one thread: into an
// empty file (the header goes with the first blocks), over existing content, and starting or
// ending inside a block, whose other bytes must stay.
struct LargeWriteCase {
    uint64_t existing;  // plain bytes in the file before the write
    uint64_t off;
    size_t len;
};

// GoogleTest finds this function by its argument type and uses it to name the case in messages, in
// place of a dump of the struct's bytes.
void PrintTo(const LargeWriteCase& c, std::ostream* os) {
    *os << c.len << " bytes at " << c.off << " over " << c.existing;
}

class LargeWrite : public FileHandle, public testing::WithParamInterface<LargeWriteCase> {};

TEST_P(LargeWrite, OneRequestReadsBackOverWhatWasThere)
{
    const auto [existing, off, len] = GetParam();
    auto f = create("f");
    std::vector<std::byte> model = pattern(existing, 21);
    writeAll(*f, model);
    const auto data = pattern(len, 22);
    uint32_t written = 0;
    // Write is called directly because writeAll would cut the data into pieces of 131072 bytes,
    // and the test needs one request.
    ASSERT_EQ(f->Write(data, static_cast<int64_t>(off), written), fuse::OK);
    EXPECT_EQ(written, len);
    // The model grows only when the write passes the old end, and resize fills a gap with zeros.
    // With 4096 existing bytes and a write at 8192, bytes 4096 to 8191 are such a gap.
    model.resize(std::max<size_t>(model.size(), off + len));
    std::copy(data.begin(), data.end(), model.begin() + static_cast<ptrdiff_t>(off));
    EXPECT_EQ(readAll(*f, model.size()), model);
    EXPECT_EQ(cipherFileSize("f"), cipherSize(model.size()));
    f->Release();
    auto g = open("f", O_RDONLY);
    EXPECT_EQ(readAll(*g, model.size()), model);
    g->Release();
}

// The cases differ in where the edges fall. 32 * 4096 + 1 leaves one byte for a 33rd block, the
// write at 3 * 4096 + 100 begins and ends inside blocks with old content around it, and the one at
// 50000 starts inside block 12 and runs past the old end.
INSTANTIATE_TEST_SUITE_P(
    Cases, LargeWrite,
    testing::Values(LargeWriteCase{0, 0, 1 << 20}, LargeWriteCase{0, 5, (1 << 20) - 5},
                    LargeWriteCase{0, 0, 32 * 4096 + 1}, LargeWriteCase{3 << 20, 4096, 1 << 20},
                    LargeWriteCase{3 << 20, 3 * 4096 + 100, (1 << 20) - 300},
                    LargeWriteCase{100000, 50000, 1 << 20}, LargeWriteCase{4096, 8192, 1 << 20}));

// A write that the cipher folder's file system stops part way. The fault is the file-size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored): every kernel writes up to the limit and then fails with
// EFBIG, as a disk that fills up gives a short write and then ENOSPC. The limit lies inside the
// file, on a block boundary: the write reports the failure, the file keeps its size, and every
// block still opens, each holding either its old or its new content.
TEST_F(FileHandle, ALargeWriteThatFailsPartWayReportsItAndTearsNoBlock)
{
    // 600000 bytes fill 147 blocks, the last one in part, so a limit after 100 blocks lies well
    // inside the file.
    constexpr size_t existing = 600000;
    constexpr size_t blocksBelowLimit = 100;
    const auto old = pattern(existing, 23);
    auto f = create("f");
    writeAll(*f, old);

    const auto data = pattern(1 << 20, 24);
    uint32_t written = 0;
    fuse::Status st;
    {
        struct rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct sigaction ignore{}, previous{};
        // The default action of SIGXFSZ ends the process; only with the signal ignored does the
        // system call return EFBIG.
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        struct rlimit limit = saved;
        // This is 18 + 100 * 4128 = 412818, the offset at which block 100 begins, so no block is
        // cut in the middle by the limit itself.
        limit.rlim_cur = 18 + blocksBelowLimit * kCBS;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        st = f->Write(data, 0, written);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &previous, nullptr);
    }
    // Checked only now, because the limit and the signal action hold for the whole process and had
    // to be restored first.
    EXPECT_EQ(st, EFBIG);
    // A failed write reports no partial count, even though its first 100 blocks did reach the
    // file.
    EXPECT_EQ(written, 0u);
    f->Release();
    // Complete, the write would have extended the file to 1 << 20 plain bytes; after the failure
    // the length must still be that of the old content.
    EXPECT_EQ(cipherFileSize("f"), cipherSize(existing));

    auto g = open("f", O_RDONLY);
    const auto now = readAll(*g, existing);
    g->Release();
    ASSERT_EQ(now.size(), existing);
    size_t fresh = 0;
    for (size_t at = 0; at < existing; at += kBS) {
        // The last block is short: 600000 - 146 * 4096 leaves 1984 bytes to compare.
        const size_t n = std::min<size_t>(kBS, existing - at);
        const auto block = std::span(now).subspan(at, n);
        const bool isOld = std::ranges::equal(block, std::span(old).subspan(at, n));
        const bool isNew = std::ranges::equal(block, std::span(data).subspan(at, n));
        EXPECT_TRUE(isOld || isNew) << "block " << at / kBS << " is torn";
        fresh += isNew ? 1 : 0;
    }
    // The blocks below the limit went out before the failure.
    EXPECT_EQ(fresh, blocksBelowLimit);
}

TEST_F(FileHandle, ReadsAtAndBeyondTheEndGiveWhatExists)
{
    auto f = create("f");
    auto data = pattern(5000, 1);
    writeAll(*f, data);
    // Offset 5000 is the first one behind the data. Reading there, or far beyond, succeeds with no
    // bytes and is not an error.
    EXPECT_TRUE(read(*f, 5000, 100).empty());
    EXPECT_TRUE(read(*f, 90000, 100).empty());
    // The request runs to 5090, so only the last 10 bytes come back.
    auto tail = read(*f, 4990, 100);
    EXPECT_EQ(tail, std::vector<std::byte>(data.begin() + 4990, data.end()));
    f->Release();
}

// Reads of a cipher file the page cache no longer holds, small ones (which wait for the disk
// without sleeping) and large ones, inside the file and across its end.
struct ColdReadCase {
    uint64_t off;
    size_t len;
};

void PrintTo(const ColdReadCase& c, std::ostream* os) {
    *os << c.len << " bytes at " << c.off;
}

class ColdRead : public FileHandle, public testing::WithParamInterface<ColdReadCase> {};

TEST_P(ColdRead, ReadsWhatWasWrittenFromTheDisk) {
    constexpr size_t size = 300000;
    auto data = pattern(size, 11);
    auto f = create("f");
    writeAll(*f, data);
    f->Release();
    const int fd = ::open(m_locker.cipherAbs("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Dirty pages cannot be dropped from the page cache, so they are written out before the
    // advice. Offset 0 with length 0 covers the whole file.
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);
    const auto [off, len] = GetParam();
    // Requests across the end are shortened: 4096 bytes at 299000 give 1000, and 131072 bytes at
    // 200000 give 100000.
    const size_t end = std::min<size_t>(size, off + len);
    auto g = open("f", O_RDONLY);
    EXPECT_EQ(read(*g, off, len), std::vector<std::byte>(data.begin() + off, data.begin() + end));
    g->Release();
}

// The 20 bytes at 4090 need two blocks, 6 bytes from the end of block 0 and 14 from the start of
// block 1.
INSTANTIATE_TEST_SUITE_P(Cases, ColdRead,
                         testing::Values(ColdReadCase{0, 4096}, ColdReadCase{40960, 4096},
                                         ColdReadCase{4090, 20}, ColdReadCase{8192, 131072},
                                         ColdReadCase{299000, 4096}, ColdReadCase{200000, 131072}));

TEST_F(FileHandle, OversizedRequestsAreRefused)
{
    auto f = create("f");
    constexpr size_t largest = cryptfs::contentenc::MAX_KERNEL_WRITE;
    // One byte over the limit must be refused as a whole, for writes and reads alike. The same
    // buffer less one byte is exactly the limit and must pass in both directions.
    std::vector<std::byte> big(largest + 1);
    uint32_t written = 0;
    EXPECT_EQ(f->Write(big, 0, written), EMSGSIZE);
    EXPECT_EQ(written, 0u);
    read(*f, 0, largest + 1, EMSGSIZE);
    big.pop_back();
    ASSERT_EQ(f->Write(big, 0, written), fuse::OK);
    EXPECT_EQ(written, largest);
    EXPECT_EQ(read(*f, 0, largest).size(), largest);
    f->Release();
}

TEST_F(FileHandle, WriteBeyondTheEndZeroFillsTheOldLastBlock)
{
    auto f = create("f");
    auto head = pattern(100, 2);
    writeAll(*f, head);
    auto tail = pattern(10, 3);
    // Offset 8192 is the start of block 2, so this write leaves a partly filled block 0 and an
    // untouched block 1 behind it.
    writeAll(*f, tail, 8192);
    auto all = readAll(*f, 8202);
    ASSERT_EQ(all.size(), 8202u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), all.begin()));
    EXPECT_TRUE(std::all_of(all.begin() + 100, all.begin() + 8192, [](std::byte b) { return b == std::byte{0}; }));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), all.begin() + 8192));
    // Block 0 was padded to a full block; block 1 stays a hole.
    EXPECT_EQ(cipherFileSize("f"), 18 + 2 * kCBS + 10 + 32);
    f->Release();
}

TEST_F(FileHandle, WriteInTheBlockAfterAFullLastBlockPadsNothing)
{
    auto f = create("f");
    auto head = pattern(4096, 4);
    writeAll(*f, head);
    // Offset 5000 lies 904 bytes into block 1, so this block holds 904 zeros and the one written
    // byte. That makes the 905 in the cipher size below.
    writeAll(*f, {std::byte{9}}, 5000);
    auto all = readAll(*f, 5001);
    ASSERT_EQ(all.size(), 5001u);
    EXPECT_TRUE(std::all_of(all.begin() + 4096, all.begin() + 5000, [](std::byte b) { return b == std::byte{0}; }));
    EXPECT_EQ(all[5000], std::byte{9});
    EXPECT_EQ(cipherFileSize("f"), 18 + kCBS + 905 + 32);
    f->Release();
}

TEST_F(FileHandle, RandomOverwritesMatchAPlainModel)
{
    auto f = create("f");
    std::vector<std::byte> model;
    // Fixed seeds here and in pattern make a failing round repeatable.
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        // Offsets below 50000 with lengths up to 9000 make writes that overlap, cross block edges
        // and sometimes start behind the current end. The file never grows past 58999 bytes.
        uint64_t off = rng() % 50000;
        auto data = pattern(1 + rng() % 9000, static_cast<uint32_t>(i));
        writeAll(*f, data, off);
        if (model.size() < off + data.size())
            model.resize(off + data.size());
        std::copy(data.begin(), data.end(), model.begin() + static_cast<ptrdiff_t>(off));
        // The model is not empty after the first write, so the modulus is never zero and the
        // offset always lies inside the file. The length may still pass the end, which is why the
        // expected one is shortened below.
        uint64_t roff = rng() % model.size();
        size_t rlen = 1 + rng() % 20000;
        auto got = read(*f, roff, rlen);
        size_t expectLen = std::min<size_t>(rlen, model.size() - roff);
        ASSERT_EQ(got, std::vector<std::byte>(model.begin() + static_cast<ptrdiff_t>(roff),
                                              model.begin() + static_cast<ptrdiff_t>(roff + expectLen)));
    }
    EXPECT_EQ(cipherFileSize("f"), cipherSize(model.size()));
    f->Release();
}

TEST_F(FileHandle, HeaderOnlyFileReadsEmptyAndTheNextWriteMakesANewID)
{
    auto f = create("f");
    writeAll(*f, pattern(10, 5));
    f->Release();
    // Cuts the cipher file directly behind its header. 18 bytes without a block must count as an
    // empty plain file.
    ASSERT_EQ(::truncate(m_locker.cipherAbs("f").c_str(), 18), 0);
    auto oldHeader = header("f");
    auto g = open("f");
    EXPECT_TRUE(read(*g, 0, 100).empty());
    writeAll(*g, pattern(3, 6));
    // The old header was still complete, yet the first write into the empty file has to replace
    // it.
    EXPECT_NE(header("f"), oldHeader);
    EXPECT_EQ(readAll(*g, 3), pattern(3, 6));
    g->Release();
}

// The handle still caches the old file ID; the next write, small or large, must use the new
// header's.
class CutOutside : public FileHandle, public testing::WithParamInterface<FirstWriteCase> {};

TEST_P(CutOutside, AFileCutToNothingWhileOpenGetsANewHeaderOnItsNextWrite)
{
    const auto [off, len] = GetParam();
    auto f = create("f");
    writeAll(*f, pattern(300000, 5));
    // The cut goes to the cipher file by its path and not through the handle, which therefore is
    // not told of it.
    ASSERT_EQ(::truncate(m_locker.cipherAbs("f").c_str(), 0), 0);
    std::vector<std::byte> expected(off + len);
    const auto data = pattern(len, 6);
    std::copy(data.begin(), data.end(), expected.begin() + static_cast<ptrdiff_t>(off));
    uint32_t written = 0;
    // One direct request, so that the large cases are not split into pieces of which only the
    // first would meet the empty file.
    ASSERT_EQ(f->Write(data, static_cast<int64_t>(off), written), fuse::OK);
    EXPECT_EQ(cipherFileSize("f"), cipherSize(off + len));
    EXPECT_EQ(readAll(*f, off + len), expected);
    f->Release();
    // This handle takes the ID from the file, so blocks written under another ID than the header's
    // would show here.
    auto g = open("f", O_RDONLY);
    EXPECT_EQ(readAll(*g, off + len), expected);
    g->Release();
}

// The cases cover a small write, a write of a full 1 << 20 bytes, one that starts inside block 0,
// and one that leaves two blocks unwritten before it.
INSTANTIATE_TEST_SUITE_P(Cases, CutOutside,
                         testing::Values(FirstWriteCase{0, 3}, FirstWriteCase{0, 1 << 20},
                                         FirstWriteCase{100, (1 << 20) - 100},
                                         FirstWriteCase{8192, 64 * 4096}));

TEST_F(FileHandle, ATamperedBlockIsAnIOErrorAndTheOthersStillRead)
{
    auto f = create("f");
    auto data = pattern(3 * 4096, 8);
    writeAll(*f, data);
    f->Release();
    int fd = ::open(m_locker.cipherAbs("f").c_str(), O_RDWR);
    uint8_t b = 0;
    // 18 + 4128 + 100 is 100 bytes into the cipher form of block 1. Flipping one bit there leaves
    // blocks 0 and 2 as they were.
    ASSERT_EQ(::pread(fd, &b, 1, 18 + kCBS + 100), 1);
    b ^= 1;
    ASSERT_EQ(::pwrite(fd, &b, 1, 18 + kCBS + 100), 1);
    ::close(fd);
    auto g = open("f", O_RDONLY);
    read(*g, 4096, 10, EIO);
    // Block 0 is intact, but a request that also touches the bad block reports EIO as a whole.
    read(*g, 0, 8192, EIO);
    EXPECT_EQ(read(*g, 0, 4096), std::vector<std::byte>(data.begin(), data.begin() + 4096));
    EXPECT_EQ(read(*g, 8192, 4096), std::vector<std::byte>(data.begin() + 8192, data.end()));
    g->Release();
}

// Plain sizes before and after the call.
struct TruncateCase {
    uint64_t from;
    uint64_t to;
};

void PrintTo(const TruncateCase& c, std::ostream* os)
{
    *os << c.from << " -> " << c.to;
}

class Truncate : public FileHandle, public testing::WithParamInterface<TruncateCase> {};

TEST_P(Truncate, KeepsThePrefixZeroFillsTheRestAndSizesTheCipherFile)
{
    const auto [from, to] = GetParam();
    auto f = create("f");
    auto data = pattern(from, 12);
    writeAll(*f, data);
    ASSERT_EQ(f->Truncate(to), fuse::OK);
    auto expected = data;
    // resize serves both directions: it keeps the prefix when the file shrinks and adds zeros when
    // it grows.
    expected.resize(to, std::byte{0});
    EXPECT_EQ(readAll(*f, to), expected);
    EXPECT_EQ(cipherFileSize("f"), cipherSize(to));
    f->Release();
}

// Among the cases are growth from nothing, growth by one byte behind a full block (4096 to 4097),
// a cut inside a block (10000 to 5000), a cut on a block edge (10000 to 8192) and no change at
// all. From 5000 to 0 the header has to go as well, since cipherSize(0) is 0.
INSTANTIATE_TEST_SUITE_P(Cases, Truncate,
                         testing::Values(TruncateCase{100, 3000}, TruncateCase{100, 8192},
                                         TruncateCase{0, 4096}, TruncateCase{0, 5000},
                                         TruncateCase{10000, 5000}, TruncateCase{10000, 8192},
                                         TruncateCase{5000, 5000}, TruncateCase{5000, 0},
                                         TruncateCase{4096, 4097}, TruncateCase{300000, 1}));

TEST_F(FileHandle, TruncateToZeroForgetsTheFileID)
{
    auto f = create("f");
    writeAll(*f, pattern(10, 13));
    auto before = header("f");
    ASSERT_EQ(f->Truncate(0), fuse::OK);
    // The header is gone too, so the next write must make one, and it must differ from the old
    // one.
    EXPECT_EQ(cipherFileSize("f"), 0u);
    writeAll(*f, pattern(10, 14));
    EXPECT_NE(header("f"), before);
    EXPECT_EQ(readAll(*f, 10), pattern(10, 14));
    f->Release();
}

// A cipher file that refuses writes but may be cut: the shortened block must be written
// before the cut, so a failing write loses nothing.
TEST_F(FileHandle, ShrinkThatCannotWriteTheNewLastBlockLeavesTheFileWhole)
{
    auto data = pattern(10000, 15);
    auto f = create("f");
    writeAll(*f, data);
    f->Release();
    // Copies the cipher bytes as they are, because the file used below is a memory file with the
    // same content.
    int src = ::open(m_locker.cipherAbs("f").c_str(), O_RDONLY);
    std::vector<uint8_t> cipher(cipherSize(10000));
    ASSERT_EQ(::pread(src, cipher.data(), cipher.size(), 0), static_cast<ssize_t>(cipher.size()));
    ::close(src);

    // Without MFD_ALLOW_SEALING the seal below would be refused.
    int memfd = ::memfd_create("cipher", MFD_ALLOW_SEALING);
    ASSERT_GE(memfd, 0);
    ASSERT_EQ(::write(memfd, cipher.data(), cipher.size()), static_cast<ssize_t>(cipher.size()));
    // F_SEAL_WRITE blocks changes to the content but not to the length, which has seals of its
    // own. It is added after the cipher bytes are in place, as nothing can be written from then
    // on.
    ASSERT_EQ(::fcntl(memfd, F_ADD_SEALS, F_SEAL_WRITE), 0);
    std::shared_ptr<nodefs::File> sealed;
    struct stat st{};
    ASSERT_EQ(::fstat(memfd, &st), 0);
    // UniqueFd takes over the descriptor, so the test does not close it.
    ASSERT_EQ(File::NewFile(cryptfs::syscallcompat::UniqueFd(memfd), st, m_locker.fs(), sealed), fuse::OK);
    // 5000 ends inside block 1, which has to be written anew with 904 plain bytes, and that write
    // fails. Had the cut come first, the end of the old block 1 would be lost and the read below
    // could not return all the data.
    EXPECT_NE(sealed->Truncate(5000), fuse::OK);
    EXPECT_EQ(readAll(*sealed, 10000), data);
    sealed->Release();
}

TEST_F(FileHandle, AllocateIsNotSupportedAndChangesNothing)
{
    auto f = create("f");
    writeAll(*f, pattern(100, 16));
    for (uint32_t mode : {0u, 1u, 3u})
        EXPECT_EQ(f->Allocate(0, 10000, mode), EOPNOTSUPP);
    // A length of zero gets the same answer, so the refusal does not depend on the range.
    EXPECT_EQ(f->Allocate(0, 0, 0), EOPNOTSUPP);
    EXPECT_EQ(cipherFileSize("f"), cipherSize(100));
    f->Release();
}

TEST_F(FileHandle, AfterReleaseWritesAndTruncatesAreBadDescriptors)
{
    auto f = create("f");
    f->Release();
    uint32_t written = 0;
    std::vector<std::byte> one(1);
    EXPECT_EQ(f->Write(one, 0, written), EBADF);
    EXPECT_EQ(f->Truncate(10), EBADF);
    // On an open handle the answer is EOPNOTSUPP; after Release the missing descriptor comes
    // first.
    EXPECT_EQ(f->Allocate(0, 1, 0), EBADF);
}

// The callback takes no argument, so its count has to live outside the test. The test sets it to
// zero after installing the hook.
std::atomic<int> g_hookCalls{0};
void countRead() { ++g_hookCalls; }

TEST_F(FileHandle, ReadHookRunsOncePerBlockRangeReadAndNeverOnStat)
{
    auto f = create("f");
    writeAll(*f, pattern(8192, 17));  // whole blocks: nothing to read first
    cryptfs::fusefrontend::SetReadOperationCallback(countRead);
    g_hookCalls = 0;
    fuse::Attr attr;
    ASSERT_EQ(f->GetAttr(attr), fuse::OK);
    EXPECT_EQ(g_hookCalls.load(), 0);
    // Two neighbouring blocks are fetched as one range, so the hook runs once and not once per
    // block.
    read(*f, 0, 8192);
    EXPECT_EQ(g_hookCalls.load(), 1);
    writeAll(*f, {std::byte{1}}, 100);  // into the middle of block 0: read-modify-write
    EXPECT_EQ(g_hookCalls.load(), 2);
    // Every byte of block 1 is replaced, so its old content is not needed and the count stays at
    // 2.
    writeAll(*f, std::vector<std::byte>(4096), 4096);  // a whole block
    EXPECT_EQ(g_hookCalls.load(), 2);
    // The callback is not tied to this handle or locker and would go on counting in later tests.
    // The read below shows that it is really gone.
    cryptfs::fusefrontend::SetReadOperationCallback(nullptr);
    read(*f, 0, 10);
    EXPECT_EQ(g_hookCalls.load(), 2);
    f->Release();
}

// Two handles on one file share the inode's entry: a write through one is seen by the other.
TEST_F(FileHandle, TwoHandlesOfOneFileShareItsContent)
{
    auto a = create("f");
    auto b = open("f");
    writeAll(*a, pattern(6000, 18));
    EXPECT_EQ(readAll(*b, 6000), pattern(6000, 18));
    ASSERT_EQ(b->Truncate(3000), fuse::OK);
    // readAll asks for 131072 bytes in its first request, so content left beyond 3000 would make
    // this result longer.
    EXPECT_EQ(readAll(*a, 3000).size(), 3000u);
    a->Release();
    b->Release();
}

}  // namespace
