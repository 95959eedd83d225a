/*
 * Tests the pinning validator on two routes: inside a real TLS handshake over the loopback, and
 * through its own calls with hand-built chains. The suite setup makes the certificates and points
 * OpenSSL's default CA paths at a temporary bundle, so it must run before a validator is
 * configured. Each handshake row then writes its pin file, starts a one-connection server,
 * connects a client and compares both ends with the logged verdict. The validate cases wait on a
 * condition variable for the completion. The last tests cover the byte comparison and the choice
 * of the pin's path.
 */
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <stdlib.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>

#include "TestCertificates.h"
#include "TestLogger.h"
#include "TlsLoopback.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/Queue.h"
#include "net/SSLCertificateValidator.h"
#include "support/TempDir.h"

using cofferix::net::ServerTrust;
using cofferix::net::SSLCertificateValidator;
using nettest::TestCertificate;

namespace {

// The four verdict texts are matched as substrings of log lines. The last two are prefixes: the
// validator's line goes on with a detail, so a count finds it whatever follows.
constexpr const char* kSuccessful = "Certificate validation successful";
constexpr const char* kNoMatch = "No remote certificate matches locally pinned certificate";
constexpr const char* kReadFailed = "Failed to get local certificate's data: ";
constexpr const char* kEvaluationFailed = "SecTrustEvaluateAsync failed with result: ";

// The certificates of every case, made once; the bundle CA is the one system CA of the run.
struct Authorities {
    // Declaration order matters in this struct: an issuer has to stand above the certificates it
    // signs, because the constructor of the signed one reads the issuer's name and key at once.
    TestCertificate bundleCa{{.commonName = "Bundle CA", .authority = true}};
    TestCertificate bundleLeaf{{.commonName = "localhost", .issuer = &bundleCa}};
    TestCertificate root{{.commonName = "Pinned root", .authority = true}};
    TestCertificate intermediate{
        {.commonName = "Pinned intermediate", .authority = true, .issuer = &root}};
    TestCertificate leafOfIntermediate{{.commonName = "localhost", .issuer = &intermediate}};
    TestCertificate expiredLeaf{
        {.commonName = "localhost", .issuer = &intermediate, .expired = true}};
    TestCertificate leafOfRoot{{.commonName = "localhost", .issuer = &root}};
    TestCertificate selfSigned{{.commonName = "localhost"}};
    TestCertificate unrelated{{.commonName = "localhost"}};
};

// Set by SetUpTestSuite and freed by TearDownTestSuite, so tests may read them only from a fixture
// that has that setup. They are pointers because the certificates must not be built during static
// initialisation.
Authorities* authorities = nullptr;
cxtest::TempDir* folder = nullptr;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string text(const cofferix::net::Certificate& der) {
    return {der.begin(), der.end()};
}

// One row of the handshake table. The certificates are named by pointers to members, since the
// table is written before an Authorities object exists; the test body applies them to the live
// one.
struct HandshakeCase {
    // Serves as the test's name and as the stem of its pin file, so it has to be unique and made
    // of letters, digits or underscores. A repeated name could let one row find another's file.
    const char* name;
    // What the pinned file holds: absent, not DER, or one certificate's DER form.
    enum class Pin { Missing, NotDer, Certificate } pin;
    // May be null only with Pin::Missing, where it is not dereferenced.
    TestCertificate Authorities::*pinned;
    TestCertificate Authorities::*leaf;
    // A certificate the server sends after its leaf; null sends the leaf alone.
    TestCertificate Authorities::*extra;
    std::string host;
    bool trusted;
    std::string logLine;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in reports instead
// of its bytes.
void PrintTo(const HandshakeCase& row, std::ostream* out) {
    *out << row.name;
}

class HandshakeValidation : public testing::TestWithParam<HandshakeCase> {
public:
    // Runs once per suite, and so again for ValidateCompletion, which inherits it; each suite gets
    // a new folder and new certificates.
    static void SetUpTestSuite() {
        folder = new cxtest::TempDir;
        authorities = new Authorities;
        // The system's CAs for the run: X509_STORE_set_default_paths reads this.
        writeFile(folder->path() / "bundle.pem", authorities->bundleCa.pem());
        ::setenv("SSL_CERT_FILE", (folder->path() / "bundle.pem").c_str(), 1);
        ::setenv("SSL_CERT_DIR", folder->path().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete authorities;
        delete folder;
    }
};

TEST_P(HandshakeValidation, JudgesTheChainInsideTheHandshake) {
    const auto& row = GetParam();
    const auto pinPath = folder->path() / (std::string(row.name) + ".cer");
    if (row.pin == HandshakeCase::Pin::NotDer) {
        // The PEM form of a certificate stands in for a file that can be read but does not parse
        // as DER.
        writeFile(pinPath, (authorities->*row.pinned).pem());
    } else if (row.pin == HandshakeCase::Pin::Certificate) {
        writeFile(pinPath, text((authorities->*row.pinned).der()));
    }
    std::vector<const TestCertificate*> extra;
    if (row.extra) {
        extra.push_back(&(authorities->*row.extra));
    }
    nettest::TlsTestServer server(authorities->*row.leaf, extra);
    nettest::TestLogger log;
    SSLCertificateValidator validator(dispatch::globalQueue(dispatch::QoS::Background),
                                      log.logger());

    // A false from configure makes connectAndSend throw, so a row with an absent or malformed pin
    // passes only if configure accepts it and the refusal comes during the handshake.
    const bool completed =
        nettest::connectAndSend(
            server.port(), row.host,
            [&](SSL_CTX* context) { return validator.configure(context, pinPath, row.host); },
            "CONNECT user password")
            .handshakeCompleted;
    // Joins the server thread, so its outcome is complete before the checks below read it.
    const auto outcome = server.finish();

    // Both ends must agree, and the payload with the password must reach the server only after an
    // accepted chain.
    EXPECT_EQ(completed, row.trusted);
    EXPECT_EQ(outcome.handshakeCompleted, row.trusted);
    EXPECT_EQ(outcome.received, row.trusted ? "CONNECT user password" : "");
    EXPECT_EQ(log.count(row.logLine), 1U) << row.logLine;
    // Sums all four verdict texts, so a run that logs the expected line and a second verdict as
    // well gives 2 and fails.
    std::size_t judged = 0;
    for (const char* line : {kSuccessful, kNoMatch, kReadFailed, kEvaluationFailed}) {
        judged += log.count(line);
    }
    EXPECT_EQ(judged, 1U);
}

using A = Authorities;
using Pin = HandshakeCase::Pin;
// The number is OpenSSL's verification result, appended to the prefix. The full text still
// contains kEvaluationFailed, so such a line counts once for the row and once in the sum.
const std::string kExpired = std::string(kEvaluationFailed) + "10";       // certificate expired
const std::string kHostMismatch = std::string(kEvaluationFailed) + "62";  // host name mismatch

// Rows differ in one condition where they can. TrustedWithoutPin chains to the bundle CA, so only
// the pin can refuse it. In IntermediatePin the root is neither sent nor in the bundle, so the pin
// has to anchor the chain. WrongHost pins the very leaf served, which leaves the name as the sole
// reason for result 62.
INSTANTIATE_TEST_SUITE_P(
    Pinning, HandshakeValidation,
    testing::Values(HandshakeCase{"MissingPin", Pin::Missing, nullptr, &A::selfSigned, nullptr,
                                  "localhost", false, kReadFailed},
                    HandshakeCase{"PinNotDer", Pin::NotDer, &A::selfSigned, &A::selfSigned, nullptr,
                                  "localhost", false, kReadFailed},
                    HandshakeCase{"TrustedWithoutPin", Pin::Certificate, &A::unrelated,
                                  &A::bundleLeaf, nullptr, "localhost", false, kNoMatch},
                    HandshakeCase{"SelfSignedPin", Pin::Certificate, &A::selfSigned, &A::selfSigned,
                                  nullptr, "localhost", true, kSuccessful},
                    HandshakeCase{"SelfSignedPinByAddress", Pin::Certificate, &A::selfSigned,
                                  &A::selfSigned, nullptr, "127.0.0.1", true, kSuccessful},
                    HandshakeCase{"IntermediatePin", Pin::Certificate, &A::intermediate,
                                  &A::leafOfIntermediate, &A::intermediate, "localhost", true,
                                  kSuccessful},
                    HandshakeCase{"RootPinLeafOnly", Pin::Certificate, &A::root, &A::leafOfRoot,
                                  nullptr, "localhost", true, kSuccessful},
                    HandshakeCase{"ExpiredLeafWithPin", Pin::Certificate, &A::intermediate,
                                  &A::expiredLeaf, &A::intermediate, "localhost", false, kExpired},
                    HandshakeCase{"WrongHost", Pin::Certificate, &A::selfSigned, &A::selfSigned,
                                  nullptr, "broker.example", false, kHostMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

// The asynchronous form: the completion runs once, on the trust queue after an evaluation.
class ValidateCompletion : public HandshakeValidation {
protected:
    // Shared by the waiting test and the completion; the mutex guards the fields while the
    // completion may still write them.
    struct Result {
        std::mutex mutex;
        std::condition_variable done;
        int calls = 0;
        bool value = false;
        std::string queue;
    };

    std::shared_ptr<Result> run(const std::filesystem::path& pin, ServerTrust trust) {
        // The completion holds its own reference, so one that runs after the wait has timed out
        // still writes to live memory.
        auto result = std::make_shared<Result>();
        m_validator.validate(pin, std::move(trust), [result](bool value) {
            std::lock_guard lock(result->mutex);
            ++result->calls;
            result->value = value;
            result->queue = dispatch::currentQueueLabel();
            result->done.notify_all();
        });
        // Locked only after validate returns: a completion run on the calling thread takes the
        // same mutex, and holding it here would deadlock. The predicate covers that case too, as
        // calls is already 1 when the wait starts.
        std::unique_lock lock(result->mutex);
        EXPECT_TRUE(result->done.wait_for(lock, std::chrono::seconds(20),
                                          [&] { return result->calls > 0; }));
        return result;
    }

    // Declared before the validator, which is given its logger, and therefore destroyed after it.
    nettest::TestLogger m_log;
    SSLCertificateValidator m_validator{dispatch::globalQueue(dispatch::QoS::Background),
                                        m_log.logger()};
};

TEST_F(ValidateCompletion, APinnedRootMatchesThoughTheTrustHoldsOnlyTheLeaf) {
    const auto pin = folder->path() / "root.cer";
    writeFile(pin, text(authorities->root.der()));
    // The pinned root is not in the list passed in, so a match needs the chain built by the
    // evaluation, not just the certificates received.
    const auto result = run(pin, {{authorities->leafOfRoot.der()}, "localhost"});
    EXPECT_TRUE(result->value);
    EXPECT_EQ(result->queue, "global-background");
    EXPECT_EQ(m_log.count(kSuccessful), 1U);
}

TEST_F(ValidateCompletion, AnUnreadableFileAnswersFalseOnTheCallingThread) {
    const auto result =
        run(folder->path() / "absent.cer", {{authorities->selfSigned.der()}, "localhost"});
    EXPECT_FALSE(result->value);
    // Equal labels show that validate answered without going through the background queue.
    EXPECT_EQ(result->queue, dispatch::currentQueueLabel());
    EXPECT_EQ(m_log.count(kReadFailed), 1U);
    EXPECT_EQ(m_log.count(kEvaluationFailed) + m_log.count(kNoMatch), 0U);
}

TEST_F(ValidateCompletion, AFailedEvaluationLogsItsResultAndSkipsTheEqualityCheck) {
    const auto pin = folder->path() / "intermediate.cer";
    writeFile(pin, text(authorities->intermediate.der()));
    const auto result =
        run(pin, {{authorities->expiredLeaf.der(), authorities->intermediate.der()}, "localhost"});
    EXPECT_FALSE(result->value);
    EXPECT_EQ(m_log.count(kExpired), 1U);
    EXPECT_EQ(m_log.count(kNoMatch) + m_log.count(kSuccessful), 0U);
}

TEST(SSLCertificateValidatorEquality, SkipsEmptyEntriesAndComparesBytes) {
    nettest::TestLogger log;
    SSLCertificateValidator validator(dispatch::globalQueue(dispatch::QoS::Background),
                                      log.logger());
    const TestCertificate pinned{{.commonName = "pin"}};
    auto flipped = pinned.der();
    // Changes one bit of the last byte and keeps the length, so a comparison of sizes or of
    // leading bytes would take it for the pin.
    flipped.back() ^= 1;
    EXPECT_TRUE(validator.validateEquality(pinned.der(), {{{}, flipped, pinned.der()}, "h"}));
    EXPECT_FALSE(validator.validateEquality(pinned.der(), {{{}, flipped}, "h"}));
    // An empty pin must not match an empty entry, though their bytes are equal.
    EXPECT_FALSE(validator.validateEquality({}, {{{}}, "h"}));
    EXPECT_EQ(log.count(kSuccessful), 1U);
    EXPECT_EQ(log.count(kNoMatch), 2U);
}

}  // namespace

namespace {

// The variable is changed within one process, so the path has to be worked out at each call; a
// value kept from the first call would fail the last check.
TEST(PinnedBrokerCertificate, TheSettingNamesAnotherFileElseTheInstalledResource) {
    ::unsetenv("COFFERIX_BROKER_PINNED_CERT");
    EXPECT_EQ(cofferix::net::pinnedBrokerCertificatePath().filename(), "lockerNC.cer");
    EXPECT_EQ(cofferix::net::pinnedBrokerCertificatePath().parent_path().filename(), "Cofferix");
    ::setenv("COFFERIX_BROKER_PINNED_CERT", "/tmp/broker.cer", 1);
    EXPECT_EQ(cofferix::net::pinnedBrokerCertificatePath(), "/tmp/broker.cer");
    ::unsetenv("COFFERIX_BROKER_PINNED_CERT");
}

}  // namespace
