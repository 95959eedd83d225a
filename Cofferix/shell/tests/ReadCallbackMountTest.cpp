/*
 * Mounts a scratch volume, with the view model's static read callback registered beforehand, and
 * checks that reading a file from it raises the inactivity flag only while no locker syncs. One
 * file is written and read twice, and the flag is cleared before each read so that each
 * expectation sees its own read alone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ShellFakes.h"
#include "shell/MainViewModel.h"
#include "tests/mount/ScopedMount.h"

namespace {

using namespace cofferix;
using namespace cofferix::testing;

// Reads the whole file from the volume, not from the page cache.
bool readThroughTheVolume(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    char buffer[4096];
    const bool ok = ::pread(fd, buffer, sizeof buffer, 0) > 0;
    ::close(fd);
    return ok;
}

TEST(ReadCallbackMount, ReadsOfAMountedLockerCountUnlessALockerSyncs) {
    auto inactivity = std::make_shared<FakeInactivityService>();
    auto lockers = std::make_shared<FakeLockers>();
    lockers->lockers = {{LockerStatus::Mount::mounted, LockerStatus::Sync::synced}};
    MainViewModel viewModel({std::make_shared<FakeAccountState>(), inactivity, lockers});
    registerReadOperationCallback(&MainViewModel::readOperationCallback);

    lockerfs_test::ScratchDir scratch;
    lockerfs_test::ScopedMount mount(scratch / "cipher", scratch / "plain",
                                     lockerfs_test::randomKey());
    const std::string file = mount / "notes.txt";
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "hello", 5), 5);
        // POSIX_FADV_DONTNEED leaves dirty pages in the cache, so the data is synced first;
        // otherwise the read below could be answered without reaching the volume.
        ASSERT_EQ(::fsync(fd), 0);
        ::close(fd);
    }
    inactivity->flag = false;
    ASSERT_TRUE(readThroughTheVolume(file));
    EXPECT_TRUE(inactivity->flag.load());

    lockers->lockers[0].sync = LockerStatus::Sync::syncing;
    // The callback reads only atomics, so an edit of the locker list takes effect for it through
    // this call.
    viewModel.lockerStatesChanged();
    inactivity->flag = false;
    ASSERT_TRUE(readThroughTheVolume(file));
    EXPECT_FALSE(inactivity->flag.load());
}

}  // namespace
