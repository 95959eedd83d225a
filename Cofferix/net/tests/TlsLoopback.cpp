/*
 * Runs both ends of a TLS connection over 127.0.0.1. The server listens in its constructor and
 * serves one client on its own thread, which records the outcome; finish joins that thread before
 * handing the record out. The client half lets the caller prepare the context, connects, sends and
 * reads a bounded reply. Two helpers find a free port and probe whether one accepts.
 */
#include "TlsLoopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace nettest {

namespace {

// A peer that hangs up on a refused handshake must fail the write, not end the test program.
const bool pipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

// Port 0 asks the system to choose a free port when the address is bound.
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// -1 when nothing accepts.
int tryConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = loopback(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectLoopback(int port) {
    const int fd = tryConnect(port);
    if (fd < 0) {
        throw std::runtime_error("cannot connect to the test server");
    }
    return fd;
}

}  // namespace

TlsTestServer::TlsTestServer(const TestCertificate& leaf, std::vector<const TestCertificate*> chain)
    : m_context(SSL_CTX_new(TLS_server_method())) {
    // The certificate goes in before the key, so OpenSSL can check that the two belong together.
    if (m_context == nullptr || SSL_CTX_use_certificate(m_context, leaf.certificate()) != 1 ||
        SSL_CTX_use_PrivateKey(m_context, leaf.key()) != 1) {
        throw std::runtime_error("server context");
    }
    for (const auto* certificate : chain) {
        // The add1 form takes its own reference, so the caller keeps ownership of its
        // certificates.
        SSL_CTX_add1_chain_cert(m_context, certificate->certificate());
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 1) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("server socket");
    }
    m_port = ntohs(address.sin_port);
    // The socket already listens, so a client may connect as soon as the constructor returns, even
    // before the thread reaches accept. The thread alone writes the outcome until it is joined.
    m_thread = std::thread([this] {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        SSL* ssl = SSL_new(m_context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            m_outcome.handshakeCompleted = true;
            char buffer[512];
            // Ends on the client's close notification, on a closed connection or on an error,
            // since each makes SSL_read return zero or less.
            for (int n; (n = SSL_read(ssl, buffer, sizeof buffer)) > 0;) {
                m_outcome.received.append(buffer, static_cast<std::size_t>(n));
            }
        }
        // SSL_set_fd leaves the descriptor with the caller, so it is closed separately.
        SSL_free(ssl);
        ::close(fd);
    });
}

TlsTestServer::~TlsTestServer() {
    // True only when finish was not called. Shutting the listener down wakes an accept still
    // waiting, which would otherwise block the join for ever. The context is freed after the join
    // because the thread uses it.
    if (m_thread.joinable()) {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
    }
    ::close(m_listener);
    SSL_CTX_free(m_context);
}

TlsTestServer::Outcome TlsTestServer::finish() {
    // Call this once: joining a thread that was already joined throws.
    m_thread.join();
    return m_outcome;
}

ClientOutcome connectAndSend(int port, const std::string& host,
                             const std::function<bool(SSL_CTX*)>& configure,
                             const std::string& payload, std::size_t replyBytes) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    // Checked before connecting, so a refused configuration reaches the caller as an exception,
    // not as a failed handshake.
    if (context == nullptr || !configure(context)) {
        SSL_CTX_free(context);
        throw std::runtime_error("client context");
    }
    (void)pipeIgnored;
    const int fd = connectLoopback(port);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    in6_addr address;
    if (inet_pton(AF_INET, host.c_str(), &address) != 1 &&
        inet_pton(AF_INET6, host.c_str(), &address) != 1) {
        SSL_set_tlsext_host_name(ssl, host.c_str());
    }
    ClientOutcome outcome;
    outcome.handshakeCompleted = SSL_connect(ssl) == 1;
    if (outcome.handshakeCompleted) {
        SSL_write(ssl, payload.data(), static_cast<int>(payload.size()));
        char buffer[256];
        // Each read asks for no more than is left: for 300 bytes, at most 256, then 44 if the
        // first read was full. With the default of 0 nothing is read.
        while (outcome.reply.size() < replyBytes) {
            const int n = SSL_read(
                ssl, buffer,
                static_cast<int>(std::min(sizeof buffer, replyBytes - outcome.reply.size())));
            if (n <= 0) {
                break;
            }
            outcome.reply.append(buffer, static_cast<std::size_t>(n));
        }
        // Tells the server that no more data follows, which ends its read loop.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
    SSL_CTX_free(context);
    return outcome;
}

// The port is released before returning, so another process can take it before the caller does.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = loopback(0);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 &&
                       ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!bound) {
        throw std::runtime_error("no free loopback port");
    }
    return ntohs(address.sin_port);
}

// The probe is a real connection: on a TlsTestServer it would use up the single accept.
bool acceptsOnLoopback(int port) {
    const int fd = tryConnect(port);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace nettest
