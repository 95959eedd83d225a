#pragma once

#include <string>
#include <vector>

namespace cofferix::net {

// One DER-encoded X.509 certificate.
using Certificate = std::vector<unsigned char>;

// What a TLS handshake asks to be judged: the peer's chain, leaf first, and the name or address the
// client expects. After an evaluation that verifies, `certificates` is the chain the verification
// built, leaf to anchor.
struct ServerTrust {
    std::vector<Certificate> certificates;
    std::string host;
};

}  // namespace cofferix::net
