#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fuse/Heap.h"

namespace {

// Two lockers mounted at once by one process trim at the same moment. Under a sanitizer's
// allocator these are glibc's first trims, which set its heap up; at once they crashed.
TEST(Heap, FirstTrimsFromManyThreadsAtOnceAreSafe)
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            fuse::TrimHeap();
        });
    go = true;
    for (auto& t : threads)
        t.join();
}

}  // namespace
