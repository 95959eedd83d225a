#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cxcrypto/BaseKey.h"
#include "cxcrypto/CryptoException.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;

namespace cxcrypto::hash {

// An incremental digest, for Sha1Digest, Md5Digest or Sha256Digest. Used by one thread. Failures
// throw CryptoException Sha1Failed or Md5Failed; a failed finalize() may be retried, a successful
// one ends the calculator's use.
template <typename Digest>
class HashCalculator {
public:
    HashCalculator();
    HashCalculator(HashCalculator&&) noexcept = default;
    HashCalculator& operator=(HashCalculator&&) noexcept = default;
    HashCalculator(const HashCalculator&) = delete;
    HashCalculator& operator=(const HashCalculator&) = delete;
    ~HashCalculator();

    void update(std::span<const std::byte> bytes);
    Digest finalize();

private:
    struct FreeCtx {
        void operator()(EVP_MD_CTX* context) const noexcept { freeCtx(context); }
    };
    static void freeCtx(EVP_MD_CTX* context) noexcept;
    [[noreturn]] void fail(std::string_view format) const;

    std::unique_ptr<EVP_MD_CTX, FreeCtx> m_context;
    CryptoException::ErrorCodes m_errorCode;
    std::string m_name;
    const EVP_MD* (*m_digest)();
};

extern template class HashCalculator<Sha1Digest>;
extern template class HashCalculator<Md5Digest>;
extern template class HashCalculator<Sha256Digest>;

}  // namespace cxcrypto::hash

namespace cxcrypto::sha1 {

Sha1Digest calculateSha1(std::span<const std::byte> bytes);
// Reads the file in chunks of 16384 bytes; a file that cannot be opened or read to its end
// throws CryptoException Sha1Failed.
Sha1Digest calculateSha1(const std::filesystem::path& file);

// "SHA1:" and the 40 lower-case digits.
std::string addSha1Prefix(const Sha1Digest& digest);
// Reads the prefixed form or the bare 40 digits; hexadecimal errors pass through.
Sha1Digest parseSha1Prefix(std::string_view text);

}  // namespace cxcrypto::sha1

namespace cxcrypto::md5 {

Md5Digest calculateMd5(std::span<const std::byte> bytes);

}  // namespace cxcrypto::md5

namespace cxcrypto::sha256 {

// Failures carry Sha1Failed, the code of the digest family, with "SHA256" in the text.
Sha256Digest calculateSha256(std::span<const std::byte> bytes);

}  // namespace cxcrypto::sha256
