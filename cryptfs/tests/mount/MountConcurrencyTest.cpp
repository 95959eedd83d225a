// End-to-end concurrency: several writers and readers on one mounted locker, and writers
// racing over the same blocks of one file.
#include <fcntl.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "MountHelpers.h"

using namespace lockerfs_test;

namespace {

TEST_F(MountedLocker, ConcurrentWritersOnDifferentFilesAndReadersOnOneFile)
{
    // Written and closed before any thread starts and left unchanged afterwards, so the readers
    // can compare against it without a lock.
    std::string shared = pattern(2 << 20, 4);
    writeFile(at("shared"), shared);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            // Size and seed differ per writer, so data landing in the wrong file is noticed. For i
            // = 3 there are 703000 bytes: 140 writes of 5000 and a last one of 3000. As 5000 is no
            // multiple of the 4096-byte block, most writes start or end inside a block.
            std::string data = pattern(700000 + 1000 * i, 10 + i);
            std::string path = at("w" + std::to_string(i));
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (size_t pos = 0; pos < data.size(); pos += 5000) {
                size_t n = std::min<size_t>(5000, data.size() - pos);
                if (::pwrite(fd, data.data() + pos, n, static_cast<off_t>(pos)) != static_cast<ssize_t>(n))
                    ++failures;
            }
            ::close(fd);
            if (readFile(path) != data)
                ++failures;
        });
        threads.emplace_back([&, i] {
            int fd = ::open(at("shared").c_str(), O_RDONLY);
            // Fixed seeds repeat the same offsets and lengths on each run; only the timing varies.
            std::mt19937 rng(100 + i);
            std::string buf(70000, '\0');
            for (int k = 0; k < 200; ++k) {
                size_t off = rng() % shared.size();
                size_t len = 1 + rng() % buf.size();
                ssize_t n = ::pread(fd, buf.data(), len, static_cast<off_t>(off));
                // The sign is tested first, since a cast of -1 would give a huge length. A read
                // near the end must be short by the exact amount: 500 bytes at 2097000 of 2097152
                // return 152.
                if (n < 0 || buf.compare(0, static_cast<size_t>(n), shared, off, static_cast<size_t>(n)) != 0 ||
                    static_cast<size_t>(n) != std::min(len, shared.size() - off))
                    ++failures;
            }
            ::close(fd);
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

// In each round a whole-block write of a large range and writes starting and ending inside
// its blocks start together through their own descriptors. Afterwards, read from the server
// (the page cache dropped), the bytes around the small ranges are the round's large write,
// and each small range is wholly its own write or wholly the large one's.
TEST_F(MountedLocker, PartialBlockWritesRacingAWholeBlockWriteEndWhole)
{
    constexpr size_t kLarge = 1 << 20;
    constexpr int kRounds = 12;
    struct Range {
        size_t off;
        size_t len;
    };
    // The first range runs from inside block 5 into block 9 and covers 6 to 8 whole, the second
    // starts and ends 5 bytes into a block, and the third crosses from block 200 into 201 by 4
    // bytes. They must not overlap, as each is judged by itself, and must end within kLarge.
    const std::vector<Range> small = {{5 * 4096 + 1000, 4 * 4096 + 2000},
                                      {100 * 4096 + 5, 12 * 4096},
                                      {200 * 4096 + 4000, 100}};
    const std::string path = at("f");
    writeFile(path, pattern(kLarge, 0));
    // Counts the three small writers and the large one, and resets itself after each round.
    std::barrier start(static_cast<std::ptrdiff_t>(small.size() + 1));
    std::atomic<int> failures{0};
    for (int round = 1; round <= kRounds; ++round) {
        // Fresh seeds in each round keep leftovers of an earlier one from passing as current data.
        // Round 2 uses 2 for the large write and 2000 to 2002 for the small ones.
        const std::string large = pattern(kLarge, static_cast<uint32_t>(round));
        std::vector<std::string> own;
        for (size_t i = 0; i < small.size(); ++i)
            own.push_back(pattern(small[i].len, static_cast<uint32_t>(1000 * round + i)));
        std::vector<std::thread> threads;
        auto writer = [&](const std::string& data, size_t off) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            // Reached even if open failed; otherwise the other writers would wait here forever.
            start.arrive_and_wait();
            if (fd < 0 || ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(off)) !=
                              static_cast<ssize_t>(data.size()))
                ++failures;
            if (fd >= 0)
                ::close(fd);
        };
        // The threads hold references, not copies, so large and own must stay unchanged until the
        // joins below.
        threads.emplace_back(writer, std::cref(large), 0);
        for (size_t i = 0; i < small.size(); ++i)
            threads.emplace_back(writer, std::cref(own[i]), small[i].off);
        for (auto& t : threads)
            t.join();
        ASSERT_EQ(failures.load(), 0);

        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        std::string now(kLarge, '\0');
        ASSERT_EQ(::pread(fd, now.data(), now.size(), 0), static_cast<ssize_t>(kLarge));
        ::close(fd);
        // Either write may win a small range, so the expected content starts as the large write
        // and takes over the small ranges that show their own data. The final comparison can then
        // be exact.
        std::string expected = large;
        for (size_t i = 0; i < small.size(); ++i) {
            const auto [off, len] = small[i];
            const bool isOwn = now.compare(off, len, own[i]) == 0;
            EXPECT_TRUE(isOwn || now.compare(off, len, large, off, len) == 0)
                << "round " << round << ": small range " << i << " is torn";
            if (isOwn)
                expected.replace(off, len, own[i]);
        }
        ASSERT_TRUE(now == expected)
            << "round " << round << ": bytes around the small writes are not the large write's";
    }
}

}  // namespace
