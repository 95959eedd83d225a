// Against Debian's mosquitto on loopback, serving the emulator's certificate.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "TestLogger.h"
#include "TlsLoopback.h"
#include "dispatch/GlobalQueue.h"
#include "net/SSLCertificateValidator.h"
#include "support/TempDir.h"

extern char** environ;

using cofferix::net::SSLCertificateValidator;

namespace {

std::map<std::string, std::string> emulatorInfo() {
    const char* path = std::getenv("COFFERIX_EMULATOR_INFO");
    std::ifstream in(path ? path : CX_EMULATOR_INFO);
    std::map<std::string, std::string> info;
    for (std::string line; std::getline(in, line);) {
        if (const auto equals = line.find('='); equals != std::string::npos) {
            info[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return info;
}

// The DER form of the first certificate of a PEM file (what `openssl x509 -outform DER` gives).
bool writeDer(const std::filesystem::path& pem, const std::filesystem::path& der) {
    FILE* in = std::fopen(pem.c_str(), "r");
    if (in == nullptr) {
        return false;
    }
    X509* certificate = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    unsigned char* bytes = nullptr;
    const int length = certificate ? i2d_X509(certificate, &bytes) : -1;
    X509_free(certificate);
    if (length <= 0) {
        return false;
    }
    std::ofstream(der, std::ios::binary).write(reinterpret_cast<char*>(bytes), length);
    OPENSSL_free(bytes);
    return true;
}

// A broker for the test, stopped (and its log complete) when the object goes.
class Broker {
public:
    Broker(const std::filesystem::path& folder, const std::string& state)
        : m_log(folder / "broker.log") {
        m_port = nettest::freeLoopbackPort();
        const auto config = folder / "mosquitto.conf";
        std::ofstream(config) << "listener " << m_port << " 127.0.0.1\n"
                              << "certfile " << state << "/server.pem\n"
                              << "keyfile " << state << "/server-key.pem\n"
                              << "allow_anonymous true\n"
                              << "user root\n"
                              << "log_dest file " << m_log.string() << "\n"
                              << "log_type all\n";
        const char* arguments[] = {"mosquitto", "-c", config.c_str(), nullptr};
        if (posix_spawnp(&m_pid, "mosquitto", nullptr, nullptr, const_cast<char**>(arguments),
                         environ) != 0) {
            m_pid = -1;
        }
    }
    ~Broker() { stop(); }

    // Whether it listens within the bound (it needs a moment to start; no fixed wait).
    bool ready() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            if (nettest::acceptsOnLoopback(m_port)) {
                return true;
            }
            if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
                return false;
            }
        }
        return false;
    }
    int port() const { return m_port; }
    // Stops the broker, then its whole log.
    std::string stopAndReadLog() {
        stop();
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    std::filesystem::path m_log;
    int m_port = 0;
    pid_t m_pid = -1;
};

// MQTT 3.1.1 CONNECT: clean session, keep-alive 60 s, client id "cxtest".
const std::string kConnect(
    "\x10\x12\x00\x04MQTT\x04\x02\x00\x3c\x00\x06"
    "cxtest",
    20);
const std::string kConnack("\x20\x02\x00\x00", 4);

TEST(BrokerPinning, TheBrokerIsReachedOnlyWithItsOwnCertificatePinned) {
    const auto info = emulatorInfo();
    if (!info.contains("state")) {
        GTEST_SKIP() << "no emulator info (run through ctest, which starts the emulator)";
    }
    cxtest::TempDir folder;
    const auto brokerPin = folder.path() / "broker.cer";
    const auto otherPin = folder.path() / "other-ca.cer";
    ASSERT_TRUE(writeDer(info.at("state") + "/server.pem", brokerPin));
    ASSERT_TRUE(writeDer(info.at("state") + "/other-ca.pem", otherPin));
    Broker broker(folder.path(), info.at("state"));
    ASSERT_TRUE(broker.ready());

    nettest::TestLogger log;
    SSLCertificateValidator validator(dispatch::globalQueue(dispatch::QoS::Background),
                                      log.logger());
    const auto connect = [&](const std::filesystem::path& pin) {
        return nettest::connectAndSend(
            broker.port(), "127.0.0.1",
            [&](SSL_CTX* context) { return validator.configure(context, pin, "127.0.0.1"); },
            kConnect, kConnack.size());
    };

    const auto refused = connect(otherPin);
    EXPECT_FALSE(refused.handshakeCompleted);
    EXPECT_EQ(log.count("No remote certificate matches locally pinned certificate") +
                  log.count("SecTrustEvaluateAsync failed with result: "),
              1U);

    const auto accepted = connect(brokerPin);
    EXPECT_TRUE(accepted.handshakeCompleted);
    EXPECT_EQ(accepted.reply, kConnack);
    EXPECT_EQ(log.count("Certificate validation successful"), 1U);

    // One client in the broker's log ("New client connected"): the pinned one; the refused one
    // sent no CONNECT.
    const auto brokerLog = broker.stopAndReadLog();
    std::size_t connects = 0;
    for (auto at = brokerLog.find("New client connected"); at != std::string::npos;
         at = brokerLog.find("New client connected", at + 1)) {
        ++connects;
    }
    EXPECT_EQ(connects, 1U) << brokerLog;
}

}  // namespace
