/*
 * Checks the parts of the mounter that need neither root nor a real mount: the FUSE check, option
 * parsing and descriptor passing. The FUSE check reads a made-up file-system list, and the
 * descriptor travels over a local socket pair.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mounter/Mounter.h"

namespace {

TEST(MounterTest, FuseListedAndDevicePresent) {
    const auto dir = std::filesystem::temp_directory_path() / ("mounter-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto list = dir / "filesystems";
    std::ofstream(list) << "nodev\tsysfs\n\tfuseblk\nnodev\tfuse\n";
    // /dev/null serves as the device because it is a character device found on any Linux host,
    // with or without FUSE.
    EXPECT_EQ(mounter::CheckFuseAvailable(list, "/dev/null"), "");
    EXPECT_NE(mounter::CheckFuseAvailable(list, (dir / "nodev").string()), "");
    std::ofstream(list) << "nodev\tsysfs\n\tfuseblk\n";
    // "fuseblk" alone must not pass for "fuse".
    EXPECT_NE(mounter::CheckFuseAvailable(list, "/dev/null").find("no fuse"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(MounterTest, OptionsSplitIntoFlagsAndData) {
    std::string error;
    const auto req = mounter::ParseOptions(
        "max_read=131072,fsname=/x/enc,subtype=lockerfs,ro,allow_other,volname=,volicon=", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(req.fsName, "/x/enc");
    EXPECT_EQ(req.subtype, "lockerfs");
    // Only "ro" was asked for; the other two bits are the defaults.
    EXPECT_EQ(req.flags, static_cast<unsigned long>(MS_RDONLY | MS_NOSUID | MS_NODEV));
    EXPECT_EQ(req.data, (std::vector<std::string>{"max_read=131072", "allow_other"}));
}

TEST(MounterTest, EmptyOptionsAndUnknownOption) {
    std::string error;
    EXPECT_EQ(mounter::ParseOptions("", error).data.size(), 0u);
    EXPECT_EQ(error, "");
    (void)mounter::ParseOptions("max_read=1,fd=3", error);
    // "max_read=1" is accepted first, then parsing stops at "fd=3", an entry that mountAsRoot
    // writes itself.
    EXPECT_EQ(error, "unknown mount option \"fd=3\"");
}

TEST(MounterTest, SendsDescriptorWithOneDataByte) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    std::string error;
    ASSERT_TRUE(mounter::SendFd(sv[0], STDIN_FILENO, error)) << error;
    char byte;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    iovec iov{&byte, 1};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ASSERT_EQ(recvmsg(sv[1], &msg, 0), 1);
    const cmsghdr* c = CMSG_FIRSTHDR(&msg);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cmsg_type, SCM_RIGHTS);
    int fd;
    std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    // The kernel gives the receiver a new number, so only its validity can be checked, not
    // equality with STDIN_FILENO.
    EXPECT_GE(fd, 0);
    close(fd);
    close(sv[0]);
    close(sv[1]);
}

}  // namespace
