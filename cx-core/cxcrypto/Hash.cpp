#include "cxcrypto/Hash.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <fstream>
#include <vector>

#include "cxcrypto/Helper.h"

namespace cxcrypto::hash {
namespace {

constexpr std::size_t kChunkSize = 16384;

template <typename Digest>
struct Traits;

template <>
struct Traits<Sha1Digest> {
    static constexpr CryptoException::ErrorCodes kCode = CryptoException::Sha1Failed;
    static constexpr const char* kName = "SHA1";
    static const EVP_MD* digest() { return EVP_sha1(); }
};

template <>
struct Traits<Md5Digest> {
    static constexpr CryptoException::ErrorCodes kCode = CryptoException::Md5Failed;
    static constexpr const char* kName = "MD5";
    static const EVP_MD* digest() { return EVP_md5(); }
};

}  // namespace

template <typename Digest>
HashCalculator<Digest>::HashCalculator()
    : m_context(EVP_MD_CTX_new()),
      m_errorCode(Traits<Digest>::kCode),
      m_name(Traits<Digest>::kName),
      m_digest(&Traits<Digest>::digest) {
    if (!m_context) {
        fail("Failed to create {} calculation context");
    }
    if (EVP_DigestInit_ex(m_context.get(), m_digest(), nullptr) != 1) {
        fail("Failed to initialize {} calculation context");
    }
}

template <typename Digest>
HashCalculator<Digest>::~HashCalculator() = default;

template <typename Digest>
void HashCalculator<Digest>::update(std::span<const std::byte> bytes) {
    if (!m_context) {
        fail("{} calculation is already finalized");
    }
    if (EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) != 1) {
        fail("Failed to update {} context");
    }
}

template <typename Digest>
Digest HashCalculator<Digest>::finalize() {
    if (!m_context) {
        fail("{} calculation is already finalized");
    }
    Digest digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char*>(digest.data()),
                           &length) != 1 ||
        length != Digest::size()) {
        fail("Failed to retrieve {} value");
    }
    m_context.reset();
    return digest;
}

template <typename Digest>
void HashCalculator<Digest>::freeCtx(EVP_MD_CTX* context) noexcept {
    if (context != nullptr) {
        EVP_MD_CTX_free(context);
    }
}

template <typename Digest>
void HashCalculator<Digest>::fail(std::string_view format) const {
    throw CryptoException(m_errorCode, fmt::format(fmt::runtime(format), m_name));
}

template class HashCalculator<Sha1Digest>;
template class HashCalculator<Md5Digest>;

namespace {
template <typename Digest>
Digest oneShot(std::span<const std::byte> bytes) {
    HashCalculator<Digest> calculator;
    calculator.update(bytes);
    return calculator.finalize();
}
}  // namespace

}  // namespace cxcrypto::hash

namespace cxcrypto::sha1 {

Sha1Digest calculateSha1(std::span<const std::byte> bytes) {
    return hash::oneShot<Sha1Digest>(bytes);
}

Sha1Digest calculateSha1(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        throw CryptoException(
            CryptoException::Sha1Failed,
            fmt::format("Failed to open '{}' for SHA1 calculation", file.string()));
    }
    hash::HashCalculator<Sha1Digest> calculator;
    std::vector<char> chunk(hash::kChunkSize);
    while (in.good()) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        calculator.update(
            std::as_bytes(std::span(chunk.data(), static_cast<std::size_t>(in.gcount()))));
    }
    if (in.bad()) {
        throw CryptoException(
            CryptoException::Sha1Failed,
            fmt::format("Failed to read '{}' for SHA1 calculation", file.string()));
    }
    return calculator.finalize();
}

std::string addSha1Prefix(const Sha1Digest& digest) {
    return "SHA1:" + digest.toHexString();
}

Sha1Digest parseSha1Prefix(std::string_view text) {
    constexpr std::string_view kPrefix = "SHA1:";
    if (text.starts_with(kPrefix)) {
        text.remove_prefix(kPrefix.size());
    }
    return Sha1Digest(helper::fromHexString<Sha1Digest::kSize>(text));
}

}  // namespace cxcrypto::sha1

namespace cxcrypto::md5 {

Md5Digest calculateMd5(std::span<const std::byte> bytes) {
    return hash::oneShot<Md5Digest>(bytes);
}

}  // namespace cxcrypto::md5
