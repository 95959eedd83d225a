/*
 * Writes a mosquitto configuration into a folder, spawns the broker on it and later reaps the
 * process. The constructor does it in order: pick a port, write the password and ACL files, close
 * the configuration, start. Callers then poll ready(), since a spawned process is not yet a
 * listening one. The process id ties the methods together: start() sets it, ready() and stop()
 * clear it once the child is reaped, and a positive value keeps start() from spawning a second
 * broker.
 */
#include "mqtt/testing/TestBroker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace mqtt::testing {

namespace {

// Takes the port in host order; 0 lets bind() pick a free one.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Runs a program to its end; true when it exited with 0.
bool runToEnd(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    // A program ended by a signal counts as a failure too, as WIFEXITED is false for it.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The password file: written as "name:password" lines (mode 0600), then hashed in place, so that
// no password shows on a command line.
bool writePasswordFile(const std::filesystem::path& path, const std::vector<BrokerUser>& users) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return false;
    }
    std::string text;
    for (const BrokerUser& user : users) {
        text += user.name + ":" + user.password + "\n";
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written && runToEnd({"mosquitto_passwd", "-U", path.string()});
}

}  // namespace

std::optional<std::filesystem::path> emulatorStateFolder() {
    const char* path = std::getenv("COFFERIX_EMULATOR_INFO");
    std::ifstream in(path != nullptr ? path : "");
    for (std::string line; std::getline(in, line);) {
        // The first such line wins; 6 is the length of the prefix, so `state=/tmp/run` gives
        // `/tmp/run`.
        if (line.starts_with("state=")) {
            return std::filesystem::path(line.substr(6));
        }
    }
    return std::nullopt;
}

// Binds to port 0 and asks the kernel which number it gave; 0 comes back when either step fails.
// The socket is closed before the return so that the broker can bind the port itself.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool acceptsOnLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool accepted =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return accepted;
}

// m_config is declared first, so the initializers after it read the moved-in copy and not the
// emptied parameter.
TestBroker::TestBroker(TestBrokerConfig config)
    : m_config(std::move(config)),
      m_log(m_config.folder / "broker.log"),
      m_configFile(m_config.folder / "mosquitto.conf"),
      m_port(freeLoopbackPort()) {
    std::ofstream out(m_configFile);
    out << "listener " << m_port << " 127.0.0.1\n"
        << "certfile " << m_config.certificateFile.string() << "\n"
        << "keyfile " << m_config.keyFile.string() << "\n"
        << "persistence false\n"
        // only as root it changes user; the files here are root's
        << "user root\n"
        << "log_dest file " << m_log.string() << "\n"
        << "log_type all\n";
    if (m_config.users.empty()) {
        out << "allow_anonymous true\n";
    } else {
        const auto passwords = m_config.folder / "broker.passwd";
        if (writePasswordFile(passwords, m_config.users)) {
            out << "allow_anonymous false\n"
                << "password_file " << passwords.string() << "\n";
        }
    }
    if (!m_config.acl.empty()) {
        const auto acl = m_config.folder / "broker.acl";
        std::ofstream(acl) << m_config.acl;
        out << "acl_file " << acl.string() << "\n";
    }
    // Flushes the file, which the broker reads as soon as it is spawned.
    out.close();
    start();
}

TestBroker::~TestBroker() {
    stop();
}

// True means only that the process was spawned. A broker that ended by itself still counts as
// running until ready() or stop() has reaped it.
bool TestBroker::start() {
    if (m_pid > 0) {
        return false;
    }
    const std::string config = m_configFile.string();
    const char* arguments[] = {"mosquitto", "-c", config.c_str(), nullptr};
    if (posix_spawnp(&m_pid, "mosquitto", nullptr, nullptr, const_cast<char**>(arguments),
                     environ) != 0) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool TestBroker::ready() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
        if (acceptsOnLoopback(m_port)) {
            return true;
        }
        // Non-zero once the child has ended (or cannot be waited for), so a broker that refuses
        // its configuration fails here early and not after 20 seconds. The id is dropped because a
        // reaped one may be given to another process, which stop() would then signal.
        if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a poll, bounded above
    }
    return false;
}

void TestBroker::stop() {
    if (m_pid <= 0) {
        return;
    }
    // The broker ignores a SIGTERM that comes after its listener opens but before its main loop
    // runs (which is when ready() returns): ask again until it ends, and kill it past a bound.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    ::kill(m_pid, SIGTERM);
    // 0 means still running. An unreaped child keeps its id, so the repeated signals reach no
    // other process.
    while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a poll, bounded above
        ::kill(m_pid, SIGTERM);
    }
    m_pid = -1;
}

std::string TestBroker::log() const {
    std::ifstream in(m_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t TestBroker::logCount(const std::string& text) const {
    const std::string all = log();
    std::size_t count = 0;
    // Steps on by one character, so overlapping hits and several on one line all count: `aa` is
    // found 3 times in `aaaa`.
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace mqtt::testing
