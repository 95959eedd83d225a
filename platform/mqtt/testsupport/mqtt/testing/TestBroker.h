#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mqtt::testing {

struct BrokerUser {
    std::string name;
    std::string password;
};

struct TestBrokerConfig {
    // The configuration, password and ACL files and the log go here.
    std::filesystem::path folder;
    // The broker's TLS certificate and key (PEM); it listens for TLS only.
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
    // None: anonymous clients are let in. Else only these, from a password file.
    std::vector<BrokerUser> users;
    // The text of an ACL file; empty: no ACL file.
    std::string acl;
};

// Debian's mosquitto on a free loopback port, with the test's own configuration and its log
// (`log_type all`), started by the constructor and stopped (its log complete) by stop() or the
// destructor.
class TestBroker {
public:
    explicit TestBroker(TestBrokerConfig config);
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    // Starts it again on the same port; false when it is running or could not be started.
    bool start();
    // Whether it accepts connections within a bound (it needs a moment to start; no fixed wait).
    [[nodiscard]] bool ready() const;
    void stop();

    int port() const { return m_port; }
    const std::filesystem::path& logPath() const { return m_log; }
    // What it has logged so far; all of it once stopped.
    std::string log() const;
    // How often a line of its log holds `text`.
    std::size_t logCount(const std::string& text) const;

private:
    TestBrokerConfig m_config;
    std::filesystem::path m_log;
    std::filesystem::path m_configFile;
    int m_port = 0;
    mutable pid_t m_pid = -1;  // -1 once reaped
};

// The state folder of the run's emulator (its server.pem, server-key.pem and other-ca.pem, a CA
// that signed neither), from the info file that COFFERIX_EMULATOR_INFO names; none without one.
std::optional<std::filesystem::path> emulatorStateFolder();

// A port of 127.0.0.1 free at the time of the call.
int freeLoopbackPort();
// Whether something accepts a TCP connection on 127.0.0.1:port.
bool acceptsOnLoopback(int port);

}  // namespace mqtt::testing
