/*
 * Tests the control socket from the inside out: path canonicalization, one JSON request turned
 * into one response line, a running server on a Unix socket, and what Listen does with folders and
 * files it finds in place. A fake translator that adds a prefix stands behind the requests, so the
 * expected responses can be written out in full. In the socket tests Listen yields a descriptor, a
 * Server is built from it together with the translator, and clients connect through the path. The
 * scratch folders lie under the current folder and carry the process ID, so test processes running
 * side by side do not meet.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "internal/ctlsock/CtlSock.h"

namespace ctlsock = cryptfs::ctlsock;
namespace fs = std::filesystem;

namespace {

// Translates by prefixing, and fails for names starting with "missing".
class PrefixTranslator : public ctlsock::Interface {
public:
    // The two prefixes differ so that a response shows which direction was called.
    ctlsock::Translation EncryptPath(const std::string& p) override { return translate("enc:", p); }
    ctlsock::Translation DecryptPath(const std::string& p) override { return translate("dec:", p); }

private:
    static ctlsock::Translation translate(const std::string& prefix, const std::string& p)
    {
        // A prefix match, so "missing/x" fails as well as "missing". The 2 and the text must come
        // back unchanged as ErrNo and ErrText, which the TranslationError case checks.
        if (p.starts_with("missing"))
            return {{}, ctlsock::TranslateError{2, "no such file or directory"}};
        return {prefix + p, std::nullopt};
    }
};

struct SanitizeCase {
    const char* input;
    const char* expected;
};

class SanitizePathTest : public testing::TestWithParam<SanitizeCase> {};

// A path that climbs above its root at any point becomes empty as a whole: "a/../../x" gives "",
// not "x", and a leading slash does not change that for "/../x". Climbing that stays inside is
// resolved, so "a/b/../c" gives "a/c". Three dots are an ordinary name.
TEST_P(SanitizePathTest, GivesTheCanonicalRelativeForm)
{
    EXPECT_EQ(ctlsock::SanitizePath(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SanitizePathTest,
                         testing::Values(SanitizeCase{"/a//b/./c/", "a/b/c"},
                                         SanitizeCase{"a/b", "a/b"},
                                         SanitizeCase{"///x", "x"},
                                         SanitizeCase{"/", ""},
                                         SanitizeCase{"", ""},
                                         SanitizeCase{".", ""},
                                         SanitizeCase{"a/..", ""},
                                         SanitizeCase{"..", ""},
                                         SanitizeCase{"../x", ""},
                                         SanitizeCase{"a/../../x", ""},
                                         SanitizeCase{"a/b/../c", "a/c"},
                                         SanitizeCase{"/../x", ""},
                                         SanitizeCase{"a/.../b", "a/.../b"}));

struct RequestCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string request;
    std::string response;
};

class HandleRequestTest : public testing::TestWithParam<RequestCase> {};

// The whole string is compared, so the order of the members, the escapes and the closing line feed
// are fixed here for clients too.
TEST_P(HandleRequestTest, AnswersWithOneJsonLine)
{
    PrefixTranslator fs;
    EXPECT_EQ(ctlsock::HandleRequest(fs, GetParam().request), GetParam().response);
}

// ErrNo -1 marks requests turned down before translation, while a translator's error keeps its own
// number. WarnText is independent of the outcome: "/a//b/./c/" succeeds with a warning, "../x"
// fails with one.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandleRequestTest,
    testing::Values(
        RequestCase{"Encrypt", R"({"EncryptPath":"a/b"})",
                    "{\"Result\":\"enc:a/b\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}\n"},
        RequestCase{"Decrypt", R"({"DecryptPath":"x"})",
                    "{\"Result\":\"dec:x\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}\n"},
        RequestCase{"LowerCaseMember", R"({"encryptpath":"a"})",
                    "{\"Result\":\"enc:a\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}\n"},
        RequestCase{"OtherMembersIgnored", R"({"x":1,"DecryptPath":"y"})",
                    "{\"Result\":\"dec:y\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}\n"},
        RequestCase{"NonCanonical", R"({"EncryptPath":"/a//b/./c/"})",
                    "{\"Result\":\"enc:a/b/c\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":"
                    "\"Non-canonical input path '/a//b/./c/' has been interpreted as 'a/b/c'.\"}\n"},
        RequestCase{"Ambiguous", R"({"EncryptPath":"a","DecryptPath":"b"})",
                    "{\"Result\":\"\",\"ErrNo\":-1,\"ErrText\":\"Ambiguous\",\"WarnText\":\"\"}\n"},
        RequestCase{"Empty", "{}",
                    "{\"Result\":\"\",\"ErrNo\":-1,\"ErrText\":\"Empty input\",\"WarnText\":\"\"}\n"},
        RequestCase{"EscapesToRoot", R"({"DecryptPath":"../x"})",
                    "{\"Result\":\"\",\"ErrNo\":-1,\"ErrText\":\"Empty input after "
                    "canonicalization\",\"WarnText\":\"Non-canonical input path '../x' has been "
                    "interpreted as ''.\"}\n"},
        RequestCase{"SingleSlash", R"({"EncryptPath":"/"})",
                    "{\"Result\":\"\",\"ErrNo\":-1,\"ErrText\":\"Empty input after "
                    "canonicalization\",\"WarnText\":\"Non-canonical input path '/' has been "
                    "interpreted as ''.\"}\n"},
        RequestCase{"TranslationError", R"({"EncryptPath":"missing"})",
                    "{\"Result\":\"\",\"ErrNo\":2,\"ErrText\":\"no such file or "
                    "directory\",\"WarnText\":\"\"}\n"},
        RequestCase{"HtmlCharactersEscaped", R"({"EncryptPath":"a<b>&c"})",
                    "{\"Result\":\"enc:a\\u003cb\\u003e\\u0026c\",\"ErrNo\":0,\"ErrText\":\"\","
                    "\"WarnText\":\"\"}\n"}),
    [](const auto& info) { return info.param.name; });

TEST(HandleRequest, NotJsonIsAnUnmarshalError)
{
    PrefixTranslator fs;
    // No JSON at all, an array in place of an object, a number where a string belongs, and two
    // objects in a row: a request is exactly one JSON object.
    for (std::string bad : {"not json", "[1,2]", R"({"EncryptPath":5})", R"({"a":1} {"b":2})"}) {
        std::string r = ctlsock::HandleRequest(fs, bad);
        // The parser's own words follow this prefix and are left open; the start and the end of
        // the line are fixed.
        EXPECT_TRUE(r.starts_with("{\"Result\":\"\",\"ErrNo\":-1,\"ErrText\":\"JSON Unmarshal error: "))
            << bad << " -> " << r;
        EXPECT_TRUE(r.ends_with("}\n"));
    }
}

// A socket inside a private folder of the build tree.
class CtlSockServer : public testing::Test {
protected:
    void SetUp() override
    {
        // Socket paths are short (108 bytes), so keep the folder name brief.
        m_dir = fs::current_path() / ("cs-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process ID may have left. The folder is not
        // created here: Listen has to make it, and SocketAndFolderArePrivate checks the mode it
        // gets.
        fs::remove_all(m_dir);
        m_sock = (m_dir / "sock").string();
        std::string err;
        int fd = ctlsock::Listen(m_sock, err);
        ASSERT_GE(fd, 0) << err;
        m_server = std::make_unique<ctlsock::Server>(fd, m_fs);
    }
    void TearDown() override
    {
        // The server stops while its socket path still exists; the folder goes afterwards.
        m_server.reset();
        fs::remove_all(m_dir);
    }

    int connectClient()
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copies at most 107 of the 108 bytes into a zeroed struct, so the path stays terminated.
        std::strncpy(addr.sun_path, m_sock.c_str(), sizeof(addr.sun_path) - 1);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns the descriptor.
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        // A read waits at most 10 seconds, so a server that never answers cannot hang the test
        // run.
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        return fd;
    }

    // Everything the server sends until the first line feed or the end of the stream.
    static std::string readLine(int fd)
    {
        std::string out;
        char c;
        // Reading byte by byte takes nothing beyond the line feed, so a following response stays
        // in the socket for the next call. End of stream, an error or the timeout ends the loop
        // too, and the result is then whatever came before, possibly empty.
        while (::read(fd, &c, 1) == 1) {
            out += c;
            if (c == '\n')
                break;
        }
        return out;
    }

    fs::path m_dir;
    std::string m_sock;
    PrefixTranslator m_fs;
    // Declared after m_fs, so it is destroyed before the translator it was given.
    std::unique_ptr<ctlsock::Server> m_server;
};

TEST_F(CtlSockServer, SocketAndFolderArePrivate)
{
    struct stat st{};
    ASSERT_EQ(::stat(m_sock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(m_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CtlSockServer, AnswersSeveralRequestsOnOneConnection)
{
    int fd = connectClient();
    // Requests carry no terminator and a stream socket keeps no boundaries between writes, so each
    // answer is read before the next request goes out. For i = 2 the request is
    // {"EncryptPath":"f2"} and the result "enc:f2".
    for (int i = 0; i < 3; ++i) {
        std::string req = R"({"EncryptPath":"f)" + std::to_string(i) + "\"}";
        ASSERT_EQ(::write(fd, req.data(), req.size()), static_cast<ssize_t>(req.size()));
        EXPECT_EQ(readLine(fd), "{\"Result\":\"enc:f" + std::to_string(i) +
                                    "\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}\n");
    }
    // A broken request keeps the connection open.
    ASSERT_EQ(::write(fd, "x", 1), 1);
    EXPECT_TRUE(readLine(fd).find("JSON Unmarshal error") != std::string::npos);
    ASSERT_EQ(::write(fd, "{}", 2), 2);
    EXPECT_TRUE(readLine(fd).find("Empty input") != std::string::npos);
    ::close(fd);
}

TEST_F(CtlSockServer, RequestOf4999BytesIsServedAnd5000ClosesTheConnection)
{
    // Builds a valid request of exactly the given size. The head has 26 bytes and the tail 2, so
    // 4999 takes 4971 fill characters; a total below 28 would wrap the unsigned subtraction. The
    // "pad" member is ignored, so the answer equals that of a short request.
    auto padded = [](std::size_t total) {
        std::string head = R"({"EncryptPath":"a","pad":")";
        std::string tail = "\"}";
        return head + std::string(total - head.size() - tail.size(), 'x') + tail;
    };
    int fd = connectClient();
    std::string ok = padded(4999);
    ASSERT_EQ(::write(fd, ok.data(), ok.size()), 4999);
    EXPECT_EQ(readLine(fd), "{\"Result\":\"enc:a\",\"ErrNo\":0,\"ErrText\":\"\",\"WarnText\":\"\"}\n");
    // One byte more on the same connection. The write still succeeds in full; the refusal shows as
    // an end of stream.
    std::string big = padded(5000);
    ASSERT_EQ(::write(fd, big.data(), big.size()), 5000);
    EXPECT_EQ(readLine(fd), "");  // closed without a response
    ::close(fd);
}

TEST_F(CtlSockServer, RefusesAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The folder is private, so open it up for the other user to reach the socket at all.
    ::chmod(m_dir.c_str(), 0711);
    ::chmod(m_sock.c_str(), 0666);
    pid_t child = ::fork();
    // The child leaves through _exit, so it never runs the fixture's TearDown, which would delete
    // the parent's folder. Its exit code is the verdict: 0 for no answer, 1 for an answer, 3 if it
    // could not change its identity.
    if (child == 0) {
        // The group goes first: once the user ID is given up, the process may no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // The server may already have closed the connection.
        ::signal(SIGPIPE, SIG_IGN);
        int fd = connectClient();
        const char req[] = R"({"EncryptPath":"a"})";
        // A failed write means the server has already hung up, which counts as refused.
        if (::write(fd, req, sizeof(req) - 1) < 0)
            ::_exit(0);
        ::_exit(readLine(fd).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user got an answer";
}

TEST(CtlSockListen, RefusesAFolderOthersCanEnter)
{
    fs::path dir = fs::current_path() / ("ctlsock-open-" + std::to_string(::getpid()));
    // An existing folder with wider rights is refused, not tightened. The mode is set separately
    // because the one given at creation depends on the umask.
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    std::string err;
    EXPECT_EQ(ctlsock::Listen((dir / "sock").string(), err), -1);
    EXPECT_NE(err.find("0700"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "sock"));
    fs::remove_all(dir);
}

TEST(CtlSockListen, StoppingTheServerRemovesTheSocketSoItCanBeReused)
{
    fs::path dir = fs::current_path() / ("ctlsock-reuse-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    PrefixTranslator t;
    for (int i = 0; i < 2; ++i) {
        std::string err;
        int fd = ctlsock::Listen((dir / "sock").string(), err);
        ASSERT_GE(fd, 0) << err;
        // Destroyed at the end of each round, which must free the path: the second round listens
        // on the same one.
        ctlsock::Server server(fd, t);
    }
    EXPECT_FALSE(fs::exists(dir / "sock"));
    fs::remove_all(dir);
}

// What a process killed while listening leaves behind: the socket file, with nobody on it.
void leaveStaleSocket(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    // bind creates the socket file and closing the descriptor does not remove it. As listen is
    // never called, a connection attempt finds nobody.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0)
        << std::strerror(errno);
    ::close(fd);
    ASSERT_TRUE(fs::is_socket(path));
}

class CtlSockStale : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Listen demands a folder with mode 0700, and here it must exist beforehand to hold the
        // leftover file.
        fs::permissions(m_dir, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir = fs::current_path() / ("ctlsock-stale-" + std::to_string(::getpid()));
    // Built from m_dir, so it has to be declared after it.
    fs::path m_sock = m_dir / "sock";
    PrefixTranslator m_translator;
};

TEST_F(CtlSockStale, OwnSocketWithoutListenerIsReplaced) {
    leaveStaleSocket(m_sock);
    std::string err;
    int fd = ctlsock::Listen(m_sock.string(), err);
    ASSERT_GE(fd, 0) << err;
    ctlsock::Server server(fd, m_translator);
}

TEST_F(CtlSockStale, LiveSocketIsKept) {
    std::string err;
    int fd = ctlsock::Listen(m_sock.string(), err);
    ASSERT_GE(fd, 0) << err;
    ctlsock::Server server(fd, m_translator);
    // The same path and owner as in the stale case; the difference is that a server is listening.
    // The second call must fail and leave the file in place.
    EXPECT_EQ(ctlsock::Listen(m_sock.string(), err), -1);
    EXPECT_NE(err.find("Address already in use"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_socket(m_sock));
}

TEST_F(CtlSockStale, OtherFilesAreKept) {
    std::ofstream(m_sock) << "not a socket";
    std::string err;
    EXPECT_EQ(ctlsock::Listen(m_sock.string(), err), -1);
    EXPECT_TRUE(fs::is_regular_file(m_sock));
    // The path must be free again, or the bind in leaveStaleSocket would fail.
    fs::remove(m_sock);
    if (::geteuid() != 0)
        return;  // only root can hand a socket file to another user
    leaveStaleSocket(m_sock);
    // Root could delete this file, so the refusal has to come from comparing its owner. The ID
    // merely has to differ from root's.
    ASSERT_EQ(::lchown(m_sock.c_str(), 54321, 54321), 0);
    EXPECT_EQ(ctlsock::Listen(m_sock.string(), err), -1);
    EXPECT_TRUE(fs::is_socket(m_sock)) << "another user's socket was removed";
}

}  // namespace
