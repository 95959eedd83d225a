#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificates.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace nettest {

// A TLS server on 127.0.0.1 for one connection: it presents the leaf and the extra chain, then
// reads whatever application data the client sends until it closes.
class TlsTestServer {
public:
    struct Outcome {
        bool handshakeCompleted = false;
        std::string received;
    };

    TlsTestServer(const TestCertificate& leaf, std::vector<const TestCertificate*> chain);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const { return m_port; }
    // Waits for the connection to end.
    Outcome finish();

private:
    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    Outcome m_outcome;
    std::thread m_thread;
};

struct ClientOutcome {
    bool handshakeCompleted = false;
    std::string reply;
};

// Connects to 127.0.0.1:port with a client context that `configure` prepares, completes the
// handshake when it can, sends `payload` and reads `replyBytes` bytes of answer (fewer when the
// server closes first).
ClientOutcome connectAndSend(int port, const std::string& host,
                             const std::function<bool(SSL_CTX*)>& configure,
                             const std::string& payload, std::size_t replyBytes = 0);

// A port of 127.0.0.1 free at the time of the call.
int freeLoopbackPort();
// Whether something accepts a TCP connection on 127.0.0.1:port.
bool acceptsOnLoopback(int port);

}  // namespace nettest
