/*
 * Decides whether a TLS server is accepted by verifying its chain with OpenSSL and then looking
 * for the pinned certificate in the chain that was built. Two routes lead there: validate judges a
 * given trust on the queue, while configure installs a callback that judges inside the handshake.
 * Both depend on verify running before the pin is compared, because it replaces the certificates
 * the server sent with the verified chain. A pin that cannot be read, a failed verification and a
 * missing pin all end in a refusal with one log line.
 */
#include "net/SSLCertificateValidator.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "VexoLogger/Logger.h"
#include "dispatch/GlobalQueue.h"

namespace cofferix::net {

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
// Frees the certificates along with the stack, so each one pushed must bring its own reference;
// verify hands them over with release().
struct StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using UniqueX509 = std::unique_ptr<X509, X509Free>;

UniqueX509 parse(const Certificate& der) {
    // d2i_X509 moves this pointer past what it parsed, which is how trailing bytes are noticed
    // below.
    const unsigned char* bytes = der.data();
    UniqueX509 certificate(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())));
    // Trailing bytes mean the file is not one DER certificate.
    if (certificate && bytes != der.data() + der.size()) {
        certificate.reset();
    }
    return certificate;
}

// Empty when the certificate has no DER form.
Certificate encode(X509* certificate) {
    unsigned char* bytes = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, so the bytes have to go back
    // through OPENSSL_free once copied.
    const int length = i2d_X509(certificate, &bytes);
    if (length <= 0) {
        return {};
    }
    Certificate der(bytes, bytes + length);
    OPENSSL_free(bytes);
    return der;
}

// Tells an IPv4 or IPv6 literal from a name, since OpenSSL has separate checks for the two. The
// buffer fits the larger IPv6 form; its content is not used.
bool isAddress(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Reads the pinned file; the text of the failure when it cannot be read or is not DER.
std::optional<std::string> readPinned(const std::filesystem::path& path, Certificate& into) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::error_code(errno, std::generic_category()).message() + " (" + path.string() +
               ")";
    }
    into.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return "The file could not be read (" + path.string() + ")";
    }
    if (!parse(into)) {
        return "The file is not a DER certificate (" + path.string() + ")";
    }
    return std::nullopt;
}

// Shared by evaluate and validateEquality, so both routes log the same text; the broker test
// counts these lines.
constexpr const char* kEqualityFailed = "No remote certificate matches locally pinned certificate";
constexpr const char* kSuccessful = "Certificate validation successful";
constexpr const char* kReadFailed = "Failed to get local certificate's data: ";

// Compares whole encodings, so a reissued certificate with the same key does not match. Empty
// entries, which encode yields on failure, are skipped.
bool holdsPin(const Certificate& pinned, const ServerTrust& trust) {
    for (const auto& certificate : trust.certificates) {
        if (!certificate.empty() && certificate == pinned) {
            return true;
        }
    }
    return false;
}

std::string failedWith(long result) {
    // The text stays the original platform's; the number is OpenSSL's verification error.
    return "SecTrustEvaluateAsync failed with result: " + std::to_string(result);
}

// What the callback needs during a handshake. Path and host are copies, so they do not depend on
// the arguments of configure; the validator and the logger are only pointed to.
struct HandshakeJudge {
    const SSLCertificateValidator* validator;
    vexo::Logger* logger;
    std::filesystem::path pinnedPath;
    std::string host;
};

// One index for the process, reserved on the first call. The free function also runs for contexts
// that never got a judge; it then receives null, which delete ignores.
int judgeIndex() {
    static const int index = SSL_CTX_get_ex_new_index(
        0, nullptr, nullptr, nullptr, [](void*, void* judge, CRYPTO_EX_DATA*, int, long, void*) {
            delete static_cast<HandshakeJudge*>(judge);
        });
    return index;
}

// Takes the place of OpenSSL's own chain check, so nothing else verifies the server: 1 accepts, 0
// refuses. The trust is gathered leaf first, because verify takes the front entry as the server's
// certificate.
int verifyInHandshake(X509_STORE_CTX* context, void* argument) {
    const auto& judge = *static_cast<HandshakeJudge*>(argument);
    ServerTrust trust{.host = judge.host};
    if (X509* leaf = X509_STORE_CTX_get0_cert(context)) {
        trust.certificates.push_back(encode(leaf));
    }
    if (STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(context)) {
        for (int i = 0; i < sk_X509_num(sent); ++i) {
            auto der = encode(sk_X509_value(sent, i));
            // The untrusted list can hold the leaf again. A server sending leaf and intermediate
            // should give those two entries, not leaf, leaf, intermediate.
            if (trust.certificates.empty() || der != trust.certificates.front()) {
                trust.certificates.push_back(std::move(der));
            }
        }
    }
    Certificate pinned;
    if (const auto failure = readPinned(judge.pinnedPath, pinned)) {
        judge.logger->info(kReadFailed + *failure);
        // Gives the refused handshake an error to report in place of the context's earlier state.
        X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    const auto evaluation = SSLCertificateValidator::evaluate(pinned, trust);
    judge.logger->info(evaluation.logLine);
    if (!evaluation.trusted) {
        X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }
    return 1;
}

}  // namespace

SSLCertificateValidator::SSLCertificateValidator(dispatch::GlobalQueue& trustEvaluateQueue)
    : SSLCertificateValidator(trustEvaluateQueue, vexo::appLogger()) {}

SSLCertificateValidator::SSLCertificateValidator(dispatch::GlobalQueue& trustEvaluateQueue,
                                                 vexo::Logger& logger)
    : m_trustEvaluateQueue(trustEvaluateQueue), m_logger(logger) {}

std::optional<std::string> SSLCertificateValidator::verify(const Certificate& pinnedCertificate,
                                                           ServerTrust& trust) {
    const auto pinned = parse(pinnedCertificate);
    const auto leaf = trust.certificates.empty() ? nullptr : parse(trust.certificates.front());
    std::unique_ptr<STACK_OF(X509), StackFree> sent(sk_X509_new_null());
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    // Declared last and so destroyed first: the context only borrows the store, the leaf and the
    // sent list.
    std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
    if (!pinned || !leaf || !sent || !store || !context) {
        return failedWith(X509_V_ERR_UNSPECIFIED);
    }
    // Starts at 1 because the leaf is passed on its own. An entry that does not parse is left out;
    // these certificates only help to build the chain and are not trust anchors.
    for (std::size_t i = 1; i < trust.certificates.size(); ++i) {
        if (auto certificate = parse(trust.certificates[i])) {
            sk_X509_push(sent.get(), certificate.release());
        }
    }
    // The system's CAs stay trusted beside the pin; a pinned leaf or intermediate may end a chain.
    if (X509_STORE_set_default_paths(store.get()) != 1 ||
        X509_STORE_add_cert(store.get(), pinned.get()) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), sent.get()) != 1) {
        return failedWith(X509_V_ERR_UNSPECIFIED);
    }
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    // A certificate whose extensions rule out use as a TLS server fails here even when its
    // signatures are good.
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    // The empty host is ruled out by hand: X509_VERIFY_PARAM_set1_host takes an empty name as a
    // wish for no name check and still reports success.
    const bool hostSet =
        isAddress(trust.host)
            ? X509_VERIFY_PARAM_set1_ip_asc(parameters, trust.host.c_str()) == 1
            : !trust.host.empty() && X509_VERIFY_PARAM_set1_host(parameters, trust.host.c_str(),
                                                                 trust.host.size()) == 1;
    if (!hostSet) {
        // Without a host to check there is no pass.
        return failedWith(X509_V_ERR_HOSTNAME_MISMATCH);
    }
    if (X509_verify_cert(context.get()) != 1) {
        return failedWith(X509_STORE_CTX_get_error(context.get()));
    }
    std::vector<Certificate> built;
    if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get())) {
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            built.push_back(encode(sk_X509_value(chain, i)));
        }
    }
    // From here on only the built chain counts. A pinned certificate that was merely sent along,
    // without being part of that chain, must not satisfy holdsPin. On the failure paths above,
    // trust keeps what was sent.
    trust.certificates = std::move(built);
    return std::nullopt;
}

SSLCertificateValidator::Evaluation SSLCertificateValidator::evaluate(
    const Certificate& pinnedCertificate, ServerTrust& trust) {
    // A failed verification returns at once, so its OpenSSL error number reaches the log line and
    // the pin is not compared.
    if (auto failure = verify(pinnedCertificate, trust)) {
        return {false, std::move(*failure)};
    }
    const bool equal = holdsPin(pinnedCertificate, trust);
    return {equal, equal ? kSuccessful : kEqualityFailed};
}

void SSLCertificateValidator::validate(const std::filesystem::path& localCertificateURL,
                                       ServerTrust against,
                                       std::function<void(bool)> completion) const {
    Certificate pinned;
    if (const auto failure = readPinned(localCertificateURL, pinned)) {
        m_logger.info(kReadFailed + *failure);
        completion(false);
        return;
    }
    // The lambda is mutable because verify rewrites the captured trust, and validateEquality must
    // then see the rewritten chain.
    m_trustEvaluateQueue.async([this, pinned = std::move(pinned), trust = std::move(against),
                                completion = std::move(completion)]() mutable {
        if (const auto failure = verify(pinned, trust)) {
            m_logger.info(*failure);
            completion(false);
            return;
        }
        completion(validateEquality(pinned, trust));
    });
}

// Compares bytes only; true does not mean that the chain verified. In validate, verify has already
// run on the same trust.
bool SSLCertificateValidator::validateEquality(const Certificate& localCertificateData,
                                               const ServerTrust& against) const {
    const bool equal = holdsPin(localCertificateData, against);
    m_logger.info(equal ? kSuccessful : kEqualityFailed);
    return equal;
}

bool SSLCertificateValidator::configure(SSL_CTX* context,
                                        const std::filesystem::path& pinnedCertificatePath,
                                        const std::string& host) const {
    const int index = judgeIndex();
    if (context == nullptr || index < 0) {
        return false;
    }
    auto* judge = new HandshakeJudge{this, &m_logger, pinnedCertificatePath, host};
    // The context frees the judge, and a judge it held before, through the index's free function.
    delete static_cast<HandshakeJudge*>(SSL_CTX_get_ex_data(context, index));
    if (SSL_CTX_set_ex_data(context, index, judge) != 1) {
        delete judge;
        return false;
    }
    // With SSL_VERIFY_PEER a refusal by the callback ends the client's handshake; with
    // SSL_VERIFY_NONE the connection would go on despite it.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, verifyInHandshake, judge);
    return true;
}

std::filesystem::path pinnedBrokerCertificatePath() {
    // A variable that is set but empty counts as unset.
    if (const char* configured = std::getenv("COFFERIX_BROKER_PINNED_CERT");
        configured != nullptr && *configured != '\0') {
        return configured;
    }
    std::error_code error;
    // Two steps up from the executable: /opt/app/bin/tool gives
    // /opt/app/share/Cofferix/lockerNC.cer. The error_code overload keeps a failed lookup from
    // throwing.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "share" / "Cofferix" / "lockerNC.cer";
}

}  // namespace cofferix::net
