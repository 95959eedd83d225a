#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cryptfs {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView AsBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Key material: one locked allocation, zeroed on release, never copied into a string.
// Not copyable; moving hands the allocation over.
class SecretBytes {
public:
    SecretBytes() = default;
    // n zero bytes.
    explicit SecretBytes(size_t n);
    explicit SecretBytes(ByteView src);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { Wipe(); }

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    ByteView view() const { return {m_data, m_size}; }
    std::span<uint8_t> span() { return {m_data, m_size}; }

    // Zeroes and frees the bytes; size() is 0 afterwards.
    void Wipe();

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// Lower-case hexadecimal, two digits per byte.
std::string ToHex(ByteView bytes);

// Zeroes bytes in a way the compiler cannot drop.
void Memzero(std::span<uint8_t> bytes);

}  // namespace cryptfs
