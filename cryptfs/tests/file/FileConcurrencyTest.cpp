// Concurrent use of encrypted file handles: writers on different files, readers on one, and
// writers racing over the same blocks of one file.
#include <atomic>
#include <thread>

#include "FileFixture.h"

namespace {

using namespace file_test;

class FileHandleConcurrent : public FileHandle {};

TEST_F(FileHandleConcurrent, WritersOnDifferentFilesAndReadersOnOneFile)
{
    auto shared = create("shared");
    auto sharedData = pattern(200000, 19);
    writeAll(*shared, sharedData);
    std::vector<std::shared_ptr<nodefs::File>> own;
    for (int i = 0; i < 4; ++i)
        own.push_back(create("w" + std::to_string(i)));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            auto data = pattern(100000 + i * 777, 100 + i);
            for (size_t pos = 0; pos < data.size(); pos += 3000) {
                size_t n = std::min<size_t>(3000, data.size() - pos);
                uint32_t w = 0;
                if (own[i]->Write(std::span(data).subspan(pos, n), static_cast<int64_t>(pos), w) != fuse::OK)
                    ++failures;
            }
            if (readAll(*own[i], data.size()) != data)
                ++failures;
        });
        threads.emplace_back([&, i] {
            std::mt19937 rng(i);
            for (int k = 0; k < 200; ++k) {
                uint64_t off = rng() % sharedData.size();
                size_t len = 1 + rng() % 20000;
                auto got = read(*shared, off, len);
                size_t n = std::min<size_t>(len, sharedData.size() - off);
                if (got != std::vector<std::byte>(sharedData.begin() + static_cast<ptrdiff_t>(off),
                                                  sharedData.begin() + static_cast<ptrdiff_t>(off + n)))
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    for (auto& f : own)
        f->Release();
    shared->Release();
}

// Whole-block writes of a large range race writes that start and end inside blocks of it,
// through other handles of the file, while readers look at the whole range. Each write is one
// request and ends whole: a reader sees the bytes around the small ranges all of one version
// of the large write, never older than one it saw before, and each small range wholly that
// version or wholly one of its own writer's.
TEST_F(FileHandleConcurrent, PartialBlockWritesRacingWholeBlockWritesEndWhole)
{
    constexpr size_t kLarge = 1 << 20;
    constexpr int kLargeWrites = 24;
    struct Range {
        uint64_t off;
        size_t len;
    };
    const std::vector<Range> small = {{5 * kBS + 1000, 4 * kBS + 2000},
                                      {70 * kBS + 17, 100},
                                      {100 * kBS + 5, 12 * kBS},
                                      {200 * kBS + 4000, 3 * kBS}};
    constexpr int kSmallVersions = 8;
    std::vector<std::vector<std::byte>> largeVersions;
    for (int v = 0; v <= kLargeWrites; ++v)
        largeVersions.push_back(pattern(kLarge, static_cast<uint32_t>(v)));
    std::vector<std::vector<std::vector<std::byte>>> smallVersions(small.size());
    for (size_t i = 0; i < small.size(); ++i)
        for (int v = 0; v < kSmallVersions; ++v)
            smallVersions[i].push_back(
                pattern(small[i].len, static_cast<uint32_t>(1000 * (i + 1) + v)));

    auto large = create("f");
    writeAll(*large, largeVersions[0]);
    std::atomic<bool> largeDone{false};
    std::atomic<int> failures{0};
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int v = 1; v <= kLargeWrites; ++v) {
            uint32_t w = 0;
            if (large->Write(largeVersions[v], 0, w) != fuse::OK || w != kLarge)
                ++failures;
        }
        largeDone = true;
    });
    std::vector<std::shared_ptr<nodefs::File>> handles;
    for (size_t i = 0; i < small.size() + 2; ++i)
        handles.push_back(open("f"));
    for (size_t i = 0; i < small.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; !largeDone; ++n) {
                uint32_t w = 0;
                const auto& data = smallVersions[i][static_cast<size_t>(n % kSmallVersions)];
                if (handles[i]->Write(data, static_cast<int64_t>(small[i].off), w) != fuse::OK ||
                    w != data.size())
                    ++failures;
            }
        });
    }
    // One snapshot: the version of the large write around the small ranges, or -1 when torn.
    auto check = [&](const std::vector<std::byte>& now) {
        if (now.size() != kLarge)
            return -1;
        int v = 0;
        while (v <= kLargeWrites &&
               !std::equal(now.begin(), now.begin() + kBS, largeVersions[v].begin()))
            ++v;
        if (v > kLargeWrites)
            return -1;
        std::vector<std::byte> expected = largeVersions[v];
        for (size_t i = 0; i < small.size(); ++i) {
            const auto at = now.begin() + static_cast<ptrdiff_t>(small[i].off);
            for (const auto& own : smallVersions[i])
                if (std::equal(own.begin(), own.end(), at))
                    std::copy(own.begin(), own.end(),
                              expected.begin() + static_cast<ptrdiff_t>(small[i].off));
        }
        return now == expected ? v : -1;
    };
    for (size_t r = 0; r < 2; ++r) {
        threads.emplace_back([&, r] {
            int seen = 0;
            while (!largeDone) {
                const int v = check(read(*handles[small.size() + r], 0, kLarge));
                if (v < seen)
                    ++torn;
                seen = std::max(seen, v);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(check(readAll(*large, kLarge)), kLargeWrites);
    for (auto& h : handles)
        h->Release();
    large->Release();
}

}  // namespace
