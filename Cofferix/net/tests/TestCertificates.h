#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/ServerTrust.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace nettest {

// A certificate made by the test, with its P-256 key.
class TestCertificate {
public:
    struct Options {
        std::string commonName;
        bool authority = false;
        // None: self-signed.
        const TestCertificate* issuer = nullptr;
        bool expired = false;
    };

    // Leaves name "localhost" and 127.0.0.1.
    explicit TestCertificate(const Options& options);
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    X509* certificate() const { return m_certificate; }
    EVP_PKEY* key() const { return m_key; }
    cofferix::net::Certificate der() const;
    std::string pem() const;

private:
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
};

}  // namespace nettest
