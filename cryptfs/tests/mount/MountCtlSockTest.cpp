// A mount configured with a control socket answers path translations for its locker.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>

#include "Mount.h"
#include "fuse/Server.h"
#include "MountHelpers.h"

using namespace lockerfs_test;
namespace fs = std::filesystem;

namespace {

// Sends one request over a connection of its own and returns the reply without its newline.
// Reading byte by byte stops at the newline, or at end of stream if the peer closes first. A
// failed connect or write is recorded as a test failure but does not stop the function.
std::string ask(const std::string& sock, const std::string& request)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf terminates the string and cuts a path that does not fit sun_path, so the scratch
    // folder's path has to stay short enough for connect to find the socket.
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", sock.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0) << std::strerror(errno);
    EXPECT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::string out;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        out += c;
    ::close(fd);
    return out;
}

TEST(MountWithControlSocket, TranslatesPathsBothWays)
{
    ScratchDir dir;
    fs::create_directories(dir / "cipher");
    cryptfs::initDir(dir / "cipher");
    cryptfs::argContainer args;
    args.cipherdir = dir / "cipher";
    args.mountpoint = dir / "mnt";
    args.ctlsock = dir / "ctl/sock";
    args.raw64 = args.hkdf = args.openssl = args.longnames = true;
    auto key = randomKey();
    // doMount returns only when the mount ends, so it needs a thread of its own. It uses args and
    // key by reference; both are declared before result and so outlive it.
    auto result = std::async(std::launch::async, [&] { return cryptfs::doMount(args, key, ""); });
    // Declared after result, so destroyed before it: the forced unmount lets doMount return, and
    // only then can the future's destructor, which waits for the thread, finish.
    struct Unmount {
        std::string mnt;
        ~Unmount() { (void)fuse::UnmountForce(mnt); }
    } guard{dir / "mnt"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A mount that returns early fails the test at once instead of using up the 30 seconds.
    while (!isMounted(dir / "mnt") && std::chrono::steady_clock::now() < deadline)
        ASSERT_NE(result.wait_for(std::chrono::milliseconds(5)), std::future_status::ready);
    ASSERT_TRUE(isMounted(dir / "mnt"));

    fs::create_directories(dir / "mnt/docs");
    writeFile(dir / "mnt/docs/note.txt", "x");
    std::string stored;
    // The mount holds a single top-level folder, so the one directory found here carries the
    // encrypted name of docs.
    for (const auto& e : fs::directory_iterator(dir / "cipher"))
        if (e.is_directory())
            stored = e.path().filename().string();
    ASSERT_FALSE(stored.empty());

    std::string enc = ask(dir / "ctl/sock", R"({"EncryptPath":"docs"})");
    EXPECT_EQ(enc, "{\"Result\":\"" + stored + "\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}");
    std::string fileEnc = ask(dir / "ctl/sock", R"({"EncryptPath":"docs/note.txt"})");
    // The searched text is 10 characters long, so start is the first character of the value.
    auto start = fileEnc.find("\"Result\":\"") + 10;
    std::string cipherPath = fileEnc.substr(start, fileEnc.find('"', start) - start);
    EXPECT_TRUE(fs::exists(dir / ("cipher/" + cipherPath)));
    EXPECT_EQ(ask(dir / "ctl/sock", "{\"DecryptPath\":\"" + cipherPath + "\"}"),
              "{\"Result\":\"docs/note.txt\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}");

    ASSERT_FALSE(fuse::UnmountForce(dir / "mnt"));
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(result.get(), cryptfs::kMountOk);
    // The socket goes with its mount.
    EXPECT_FALSE(fs::exists(dir / "ctl/sock"));
}

}  // namespace
