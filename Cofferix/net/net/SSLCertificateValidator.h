#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "net/ServerTrust.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace dispatch {
class GlobalQueue;
}
namespace vexo {
class Logger;
}

namespace cofferix::net {

// Pins one certificate: a server passes only when its chain verifies against the system's CAs
// plus the pinned certificate, for the expected host, and the verified chain holds the pinned
// certificate, byte for byte, at any position. Holds no mutable state; safe from any thread. The
// queue and the logger must outlive the validator and its pending evaluations.
class SSLCertificateValidator {
public:
    struct Evaluation {
        bool trusted = false;
        std::string logLine;
    };

    explicit SSLCertificateValidator(dispatch::GlobalQueue& trustEvaluateQueue);
    SSLCertificateValidator(dispatch::GlobalQueue& trustEvaluateQueue, vexo::Logger& logger);

    // Verifies the chain, then checks the built chain for the pin; logs nothing. Pinned bytes that
    // are not one DER certificate refuse every chain.
    static Evaluation evaluate(const Certificate& pinnedCertificate, ServerTrust& trust);

    // Reads the pinned file (DER), evaluates on the trust queue and calls the completion there,
    // exactly once. A file that cannot be read, or is not DER, logs and calls completion(false) on
    // the calling thread, without an evaluation.
    void validate(const std::filesystem::path& localCertificateURL, ServerTrust against,
                  std::function<void(bool)> completion) const;
    // Whether a certificate of the trust's chain equals the pinned bytes; logs the outcome.
    bool validateEquality(const Certificate& localCertificateData,
                          const ServerTrust& against) const;

    // Judges every handshake of the context with the pinned file (read at each handshake) and the
    // host, inside the handshake: a refused chain ends it before any application byte is sent.
    // One log line per judged handshake. The validator must outlive the context. False when the
    // context could not be configured.
    [[nodiscard]] bool configure(SSL_CTX* context,
                                 const std::filesystem::path& pinnedCertificatePath,
                                 const std::string& host) const;

    dispatch::GlobalQueue& trustEvaluateQueue() const { return m_trustEvaluateQueue; }

private:
    // The chain verification alone: its failure line, or none with `trust` holding the built chain.
    static std::optional<std::string> verify(const Certificate& pinnedCertificate,
                                             ServerTrust& trust);

    dispatch::GlobalQueue& m_trustEvaluateQueue;
    vexo::Logger& m_logger;
};

// The pinned broker certificate: COFFERIX_BROKER_PINNED_CERT when set, else the resource
// "lockerNC" of type "cer" installed with the application.
std::filesystem::path pinnedBrokerCertificatePath();

}  // namespace cofferix::net
