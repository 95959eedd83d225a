/*
 * Builds X.509 certificates in memory, self-signed or signed by another TestCertificate, and
 * encodes them as DER or PEM. The constructor fills in the fields, then the extensions, and signs
 * last, because the signature covers all that comes before it. The issuer is read only during
 * construction and need not outlive the result.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace nettest {

namespace {

void require(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string("test certificate: ") + what);
    }
}

// Value is in OpenSSL's configuration syntax. The context supplies the certificates from which
// "hash" and "keyid" are computed. X509_add_ext stores a copy, so the extension is freed here.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, value);
    X509_EXTENSION_free(extension);
}

}  // namespace

TestCertificate::TestCertificate(const Options& options)
    : m_key(EVP_EC_gen("P-256")), m_certificate(X509_new()) {
    require(m_key != nullptr && m_certificate != nullptr, "allocation");
    static long serial = 1;
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(m_certificate, 2);
    // The static counter gives each certificate of the run its own serial number.
    ASN1_INTEGER_set(X509_get_serialNumber(m_certificate), serial++);
    const long day = 24 * 60 * 60;
    // Valid from a day ago for 30 more days, or, when expired, from two days ago until one day
    // ago.
    X509_gmtime_adj(X509_getm_notBefore(m_certificate), options.expired ? -2 * day : -day);
    X509_gmtime_adj(X509_getm_notAfter(m_certificate), options.expired ? -day : 30 * day);
    X509_NAME* name = X509_get_subject_name(m_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(options.commonName.c_str()),
                               -1, -1, 0);
    // Without an issuer the certificate names and signs itself; its subject must be filled in by
    // now, since the issuer name is copied from it.
    X509* issuer = options.issuer ? options.issuer->certificate() : m_certificate;
    EVP_PKEY* signer = options.issuer ? options.issuer->key() : m_key;
    X509_set_issuer_name(m_certificate, X509_get_subject_name(issuer));
    X509_set_pubkey(m_certificate, m_key);
    // Hashes the public key, so X509_set_pubkey has to come first.
    addExtension(m_certificate, issuer, NID_subject_key_identifier, "hash");
    if (options.issuer) {
        addExtension(m_certificate, issuer, NID_authority_key_identifier, "keyid:always");
    }
    if (options.authority) {
        addExtension(m_certificate, issuer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(m_certificate, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(m_certificate, issuer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(m_certificate, issuer, NID_ext_key_usage, "serverAuth");
        addExtension(m_certificate, issuer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    require(X509_sign(m_certificate, signer, EVP_sha256()) > 0, "signature");
}

TestCertificate::~TestCertificate() {
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}

cofferix::net::Certificate TestCertificate::der() const {
    // A null pointer makes i2d_X509 allocate the buffer, which the caller must release with
    // OPENSSL_free.
    unsigned char* bytes = nullptr;
    const int length = i2d_X509(m_certificate, &bytes);
    require(length > 0, "DER");
    cofferix::net::Certificate result(bytes, bytes + length);
    OPENSSL_free(bytes);
    return result;
}

std::string TestCertificate::pem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    require(bio != nullptr && PEM_write_bio_X509(bio, m_certificate) == 1, "PEM");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The data pointer refers to the BIO's own memory, so it is copied before BIO_free.
    std::string result(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return result;
}

}  // namespace nettest
