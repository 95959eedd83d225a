#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace cxcrypto {

// What a BaseKey holds; the tag lives only in the type.
enum class AlgType : int {
    Argon2Salt = 1,
    Ed25519Signature = 2,
    Ed25519PublicKey = 3,
    Ed25519PrivateKey = 4,
    X25519PublicKey = 5,
    X25519PrivateKey = 6,
    XChaCha20Key = 7,
    Aes128Key = 8,
    Aes256Key = 9,
    Sha1 = 10,
    Md5 = 11,
    RsaPublicKey = 12,
    Sha256 = 13,
};

namespace detail {
void secureZero(void* data, std::size_t size) noexcept;
bool constantTimeEqual(const void* a, const void* b, std::size_t size) noexcept;
[[noreturn]] void throwInvalidInputLength(std::size_t required, std::size_t provided);
std::string toHex(std::span<const std::byte> bytes);
}  // namespace detail

// Exactly N bytes of one kind: a key, digest, salt or signature. A plain value; the bytes are
// wiped when it is released and compared in constant time.
template <AlgType Kind, typename T, std::size_t N>
class BaseKey {
public:
    static constexpr AlgType kind = Kind;
    static constexpr std::size_t kSize = N;
    using Array = std::array<T, N>;

    BaseKey() noexcept : m_bytes{} {}
    explicit BaseKey(const Array& bytes) noexcept : m_bytes(bytes) {}
    BaseKey(const BaseKey&) = default;
    BaseKey& operator=(const BaseKey&) = default;
    ~BaseKey() { detail::secureZero(m_bytes.data(), N); }

    // Throws CryptoException InvalidInputLength unless the span holds exactly N bytes.
    static BaseKey fromBytes(std::span<const T> bytes) {
        if (bytes.size() != N) {
            detail::throwInvalidInputLength(N, bytes.size());
        }
        BaseKey key;
        std::copy(bytes.begin(), bytes.end(), key.m_bytes.begin());
        return key;
    }

    std::string toHexString() const { return detail::toHex(std::as_bytes(span())); }

    static constexpr std::size_t size() noexcept { return N; }
    T* data() noexcept { return m_bytes.data(); }
    const T* data() const noexcept { return m_bytes.data(); }
    std::span<const T, N> span() const noexcept { return std::span<const T, N>(m_bytes); }
    std::span<T, N> span() noexcept { return std::span<T, N>(m_bytes); }
    const Array& bytes() const noexcept { return m_bytes; }
    auto begin() const noexcept { return m_bytes.begin(); }
    auto end() const noexcept { return m_bytes.end(); }
    T& operator[](std::size_t i) noexcept { return m_bytes[i]; }
    const T& operator[](std::size_t i) const noexcept { return m_bytes[i]; }

    friend bool operator==(const BaseKey& a, const BaseKey& b) noexcept {
        return detail::constantTimeEqual(a.m_bytes.data(), b.m_bytes.data(), N * sizeof(T));
    }

private:
    Array m_bytes;
};

using Argon2Salt = BaseKey<AlgType::Argon2Salt, std::byte, 16>;
using Ed25519Signature = BaseKey<AlgType::Ed25519Signature, std::byte, 64>;
using Ed25519PublicKey = BaseKey<AlgType::Ed25519PublicKey, std::byte, 32>;
using Ed25519PrivateKey = BaseKey<AlgType::Ed25519PrivateKey, std::byte, 64>;
using X25519PublicKey = BaseKey<AlgType::X25519PublicKey, std::byte, 32>;
using X25519PrivateKey = BaseKey<AlgType::X25519PrivateKey, std::byte, 32>;
using XChaCha20Key = BaseKey<AlgType::XChaCha20Key, std::byte, 32>;
using Aes128Key = BaseKey<AlgType::Aes128Key, std::byte, 16>;
using Aes256Key = BaseKey<AlgType::Aes256Key, std::byte, 32>;
using Sha1Digest = BaseKey<AlgType::Sha1, std::byte, 20>;
using Md5Digest = BaseKey<AlgType::Md5, std::byte, 16>;
using Sha256Digest = BaseKey<AlgType::Sha256, std::byte, 32>;
using RsaPublicKey = BaseKey<AlgType::RsaPublicKey, std::byte, 451>;

}  // namespace cxcrypto
