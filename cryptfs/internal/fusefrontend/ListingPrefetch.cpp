#include "internal/fusefrontend/ListingPrefetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "async/Scheduler.h"

namespace cryptfs::fusefrontend {

namespace {

constexpr size_t kMinEntries = 8;  // fewer look-ups gain nothing from overlapping
constexpr int kHelpers = 4;
// A look-up that takes longer went to the disk.
constexpr std::chrono::microseconds kColdLookup{20};

struct Job {
    int dirfd = -1;
    std::vector<std::string> names;
    std::atomic<size_t> next{0};

    ~Job() {
        if (dirfd >= 0) {
            ::close(dirfd);
        }
    }
    void work() {
        struct stat st {};
        for (size_t i = next++; i < names.size(); i = next++) {
            ::fstatat(dirfd, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW);
        }
    }
};

// Helpers of the whole process, apart from the shared pool: a listing must not wait behind
// long tasks of other kinds.
async::threadpool_scheduler& helpers() {
    static auto* pool = new async::threadpool_scheduler(kHelpers);  // lives as long as the process
    return *pool;
}

}  // namespace

void ListingPrefetch::Start(int dirfd, const std::vector<fuse::DirEntry>& entries) {
    if (entries.size() < kMinEntries) {
        return;
    }
    struct stat st {};
    const auto t0 = std::chrono::steady_clock::now();
    ::fstatat(dirfd, entries[entries.size() / 2].Name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    if (std::chrono::steady_clock::now() - t0 < kColdLookup) {
        return;
    }
    auto job = std::make_shared<Job>();
    job->dirfd = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    if (job->dirfd < 0) {
        return;
    }
    job->names.reserve(entries.size());
    for (const auto& e : entries) {
        job->names.push_back(e.Name);
    }
    // Every helper takes names of the job until none is left.
    for (int i = 0; i < kHelpers; i++) {
        helpers().schedule([job] { job->work(); });
    }
}

}  // namespace cryptfs::fusefrontend
