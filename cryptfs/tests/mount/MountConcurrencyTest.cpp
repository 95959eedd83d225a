// End-to-end concurrency: several writers and readers on one mounted locker.
#include <atomic>
#include <thread>
#include <vector>

#include "MountHelpers.h"

using namespace lockerfs_test;

namespace {

TEST_F(MountedLocker, ConcurrentWritersOnDifferentFilesAndReadersOnOneFile)
{
    std::string shared = pattern(2 << 20, 4);
    writeFile(at("shared"), shared);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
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
            std::mt19937 rng(100 + i);
            std::string buf(70000, '\0');
            for (int k = 0; k < 200; ++k) {
                size_t off = rng() % shared.size();
                size_t len = 1 + rng() % buf.size();
                ssize_t n = ::pread(fd, buf.data(), len, static_cast<off_t>(off));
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

}  // namespace
