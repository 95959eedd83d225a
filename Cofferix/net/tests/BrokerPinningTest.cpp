// Against Debian's mosquitto on loopback, serving the emulator's certificate.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fstream>

#include "TestLogger.h"
#include "TlsLoopback.h"
#include "dispatch/GlobalQueue.h"
#include "mqtt/testing/TestBroker.h"
#include "net/SSLCertificateValidator.h"
#include "support/TempDir.h"

using cofferix::net::SSLCertificateValidator;

namespace {

// The DER form of the first certificate of a PEM file (what `openssl x509 -outform DER` gives).
bool writeDer(const std::filesystem::path& pem, const std::filesystem::path& der) {
    FILE* in = std::fopen(pem.c_str(), "r");
    if (in == nullptr) {
        return false;
    }
    // Null when no certificate can be read. X509_free accepts null, so both outcomes share the
    // cleanup below and the length of -1 reports the failure.
    X509* certificate = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    unsigned char* bytes = nullptr;
    const int length = certificate ? i2d_X509(certificate, &bytes) : -1;
    X509_free(certificate);
    if (length <= 0) {
        return false;
    }
    // The temporary stream closes at the end of the statement, so the file is flushed before a
    // caller reads it.
    std::ofstream(der, std::ios::binary).write(reinterpret_cast<char*>(bytes), length);
    OPENSSL_free(bytes);
    return true;
}

// MQTT 3.1.1 CONNECT: clean session, keep-alive 60 s, client id "cxtest".
const std::string kConnect(
    "\x10\x12\x00\x04MQTT\x04\x02\x00\x3c\x00\x06"
    "cxtest",
    20);
// The length is spelled out because the bytes include zeros, at which a plain C string would end.
const std::string kConnack("\x20\x02\x00\x00", 4);

TEST(BrokerPinning, TheBrokerIsReachedOnlyWithItsOwnCertificatePinned) {
    const auto state = mqtt::testing::emulatorStateFolder();
    if (!state) {
        GTEST_SKIP() << "no emulator info (run through ctest, which starts the emulator)";
    }
    cxtest::TempDir folder;
    const auto brokerPin = folder.path() / "broker.cer";
    const auto otherPin = folder.path() / "other-ca.cer";
    ASSERT_TRUE(writeDer(*state / "server.pem", brokerPin));
    // A well-formed certificate, so the refusal comes from judging the chain and not from a pin
    // that cannot be read.
    ASSERT_TRUE(writeDer(*state / "other-ca.pem", otherPin));
    mqtt::testing::TestBroker broker({.folder = folder.path(),
                                      .certificateFile = *state / "server.pem",
                                      .keyFile = *state / "server-key.pem"});
    ASSERT_TRUE(broker.ready());

    nettest::TestLogger log;
    SSLCertificateValidator validator(dispatch::globalQueue(dispatch::QoS::Background),
                                      log.logger());
    // The host is an address, so verify takes the IP branch and the broker's certificate has to
    // carry 127.0.0.1.
    const auto connect = [&](const std::filesystem::path& pin) {
        return nettest::connectAndSend(
            broker.port(), "127.0.0.1",
            [&](SSL_CTX* context) { return validator.configure(context, pin, "127.0.0.1"); },
            kConnect, kConnack.size());
    };

    const auto refused = connect(otherPin);
    EXPECT_FALSE(refused.handshakeCompleted);
    // A wrong pin may show up in either way: the chain does not verify, or it verifies without
    // holding the pin. The sum of 1 accepts both and still demands a single line.
    EXPECT_EQ(log.count("No remote certificate matches locally pinned certificate") +
                  log.count("SecTrustEvaluateAsync failed with result: "),
              1U);

    // The pin is the very certificate the broker serves, so the chain may end at the leaf itself
    // through the partial-chain flag.
    const auto accepted = connect(brokerPin);
    EXPECT_TRUE(accepted.handshakeCompleted);
    EXPECT_EQ(accepted.reply, kConnack);
    EXPECT_EQ(log.count("Certificate validation successful"), 1U);

    // One client in the broker's log ("New client connected"): the pinned one; the refused one
    // sent no CONNECT.
    broker.stop();
    EXPECT_EQ(broker.logCount("New client connected"), 1U) << broker.log();
}

}  // namespace
