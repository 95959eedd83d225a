// Concurrent use of encrypted file handles: writers on different files, readers on one.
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

}  // namespace
