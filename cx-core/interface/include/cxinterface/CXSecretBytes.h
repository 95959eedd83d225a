#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Key material in plain form: one allocation of its size on page-aligned memory that is left
// out of core dumps and kept out of swap where the system allows, zeroed when released. A copy is a
// second allocation. There is no conversion to std::string and no stream output; descriptions show
// the length only.
class CXSecretBytes {
public:
    CXSecretBytes() noexcept = default;
    explicit CXSecretBytes(std::span<const std::uint8_t> bytes);
    // The characters of a text form (Base64) of a key.
    static CXSecretBytes fromText(std::string_view text);

    CXSecretBytes(const CXSecretBytes& other);
    CXSecretBytes& operator=(const CXSecretBytes& other);
    CXSecretBytes(CXSecretBytes&& other) noexcept;
    CXSecretBytes& operator=(CXSecretBytes&& other) noexcept;
    ~CXSecretBytes();

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    std::span<const std::uint8_t> bytes() const noexcept { return {m_data, m_size}; }
    // The bytes read as characters; for the text forms. Valid while this value lives.
    std::string_view text() const noexcept {
        return {reinterpret_cast<const char*>(m_data), m_size};
    }

private:
    void release() noexcept;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};
