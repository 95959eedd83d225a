#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "cxcrypto/CryptoException.h"
#include "cxcrypto/Rsa.h"
#include "support/Bytes.h"
#include "support/ExpectThrow.h"

namespace {

using cxcrypto::CryptoException;
namespace rsa = cxcrypto::rsa;

// One key pair for the suite: generating one takes a while.
const rsa::RsaKeyPair& keys() {
    static const rsa::RsaKeyPair pair = rsa::generateKeys();
    return pair;
}

std::vector<std::byte> data(std::size_t n) {
    std::vector<std::byte> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::byte>(i);
    }
    return out;
}

TEST(Rsa, GeneratedKeysArePemOfTheExpectedShape) {
    const std::string publicPem = cxtest::text(keys().publicKey.span());
    EXPECT_EQ(publicPem.size(), 451u);
    EXPECT_EQ(publicPem.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
    EXPECT_TRUE(publicPem.ends_with("-----END PUBLIC KEY-----\n"));
    const std::string privatePem = cxtest::text(keys().privateKey);
    EXPECT_EQ(privatePem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
}

TEST(Rsa, OaepRoundTripsAndIsRandomised) {
    const auto plain = data(190);
    const auto a = rsa::encrypt(keys().publicKey, plain);
    const auto b = rsa::encrypt(keys().publicKey, plain);
    EXPECT_EQ(a.size(), 256u);
    EXPECT_NE(a, b);
    EXPECT_EQ(rsa::decrypt(keys().privateKey, a), plain);
    EXPECT_EQ(rsa::decrypt(keys().privateKey, b), plain);
    const auto key32 = data(32);  // a wrapped AES-256 key
    EXPECT_EQ(rsa::decrypt(keys().privateKey, rsa::encrypt(keys().publicKey, key32)), key32);
    EXPECT_TRUE(rsa::decrypt(keys().privateKey, rsa::encrypt(keys().publicKey, {})).empty());
}

TEST(Rsa, UsesOaepWithSha256ForDigestAndMgf1) {
    // Decrypt with OpenSSL directly, parameters set by hand.
    const auto cipher = rsa::encrypt(keys().publicKey, cxtest::bytes("interop"));
    BIO* bio =
        BIO_new_mem_buf(keys().privateKey.data(), static_cast<int>(keys().privateKey.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(key, nullptr);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    ASSERT_GT(EVP_PKEY_decrypt_init(context), 0);
    ASSERT_GT(EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING), 0);
    ASSERT_GT(EVP_PKEY_CTX_set_rsa_oaep_md(context, EVP_sha256()), 0);
    ASSERT_GT(EVP_PKEY_CTX_set_rsa_mgf1_md(context, EVP_sha256()), 0);
    unsigned char out[256];
    std::size_t length = sizeof out;
    EXPECT_GT(
        EVP_PKEY_decrypt(context, out, &length,
                         reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size()),
        0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), "interop");
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(key);
}

TEST(Rsa, TooLongDataFailsBeforeTheKeyIsRead) {
    EXPECT_CX_THROW(
        rsa::encrypt(cxcrypto::RsaPublicKey(), data(191)), CryptoException,
        CryptoException::RsaEncryptionFailed,
        "Encryption of data longer than 190 bytes is not supported. Input data size: 191");
}

TEST(Rsa, ANonPemPublicKeyFails) {
    try {
        rsa::encrypt(cxcrypto::RsaPublicKey(), data(4));
        ADD_FAILURE();
    } catch (const CryptoException& e) {
        EXPECT_EQ(e.errorType(), CryptoException::RsaEncryptionFailed);
        EXPECT_NE(std::string(e.what()).find("Failed to create RSA context. Reason: "),
                  std::string::npos);
    }
}

class RsaBadPrivateKeys : public testing::TestWithParam<std::string> {};

TEST_P(RsaBadPrivateKeys, FailToCreateTheContext) {
    const auto cipher = rsa::encrypt(keys().publicKey, data(8));
    try {
        rsa::decrypt(cxtest::bytes(GetParam()), cipher);
        ADD_FAILURE();
    } catch (const CryptoException& e) {
        EXPECT_EQ(e.errorCode(), 102014u);
        EXPECT_NE(std::string(e.what()).find(": Failed to create RSA context. Reason: "),
                  std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RsaBadPrivateKeys,
    testing::Values("", "not a pem",
                    "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"));

TEST(Rsa, AnEncryptedPrivateKeyDoesNotLoadAndNothingPrompts) {
    BIO* in = BIO_new_mem_buf(keys().privateKey.data(), static_cast<int>(keys().privateKey.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    BIO* out = BIO_new(BIO_s_mem());
    char password[] = "pass phrase";
    ASSERT_EQ(PEM_write_bio_PKCS8PrivateKey(out, key, EVP_aes_256_cbc(), password,
                                            sizeof password - 1, nullptr, nullptr),
              1);
    char* pem = nullptr;
    const long length = BIO_get_mem_data(out, &pem);
    const std::vector<std::byte> encrypted(reinterpret_cast<std::byte*>(pem),
                                           reinterpret_cast<std::byte*>(pem) + length);
    BIO_free(out);
    EVP_PKEY_free(key);
    EXPECT_THROW(rsa::decrypt(encrypted, rsa::encrypt(keys().publicKey, data(8))), CryptoException);
}

TEST(Rsa, AnAlteredCiphertextFailsInTheDecryptionStep) {
    auto cipher = rsa::encrypt(keys().publicKey, data(8));
    cipher[100] ^= std::byte{1};
    try {
        rsa::decrypt(keys().privateKey, cipher);
        ADD_FAILURE();
    } catch (const CryptoException& e) {
        EXPECT_EQ(e.errorCode(), 102014u);
        EXPECT_NE(std::string(e.what()).find("Failed to decrypt RSA ciphertext. Reason: "),
                  std::string::npos);
    }
    const auto other = rsa::generateKeys();
    EXPECT_THROW(rsa::decrypt(other.privateKey, rsa::encrypt(keys().publicKey, data(8))),
                 CryptoException);
}

}  // namespace
