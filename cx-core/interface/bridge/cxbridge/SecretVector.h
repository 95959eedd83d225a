#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cxinterface/CXSecretBytes.h"

namespace bridge {

// Zeroes memory that held key material, in a way the compiler keeps.
void wipe(void* data, std::size_t size) noexcept;

// A copy of key material as the byte vector that a core operation takes, zeroed when it goes.
class SecretVector {
public:
    explicit SecretVector(const CXSecretBytes& secret);
    ~SecretVector();
    SecretVector(const SecretVector&) = delete;
    SecretVector& operator=(const SecretVector&) = delete;

    const std::vector<std::uint8_t>& bytes() const noexcept { return m_bytes; }
    // Zeroes the bytes in place; the size stays.
    void wipe() noexcept;

private:
    std::vector<std::uint8_t> m_bytes;
};

// The same for a key's text form (Base64), as a facade operation takes it.
class SecretText {
public:
    explicit SecretText(const CXSecretBytes& secret) : m_text(secret.text()) {}
    ~SecretText() { wipe(m_text.data(), m_text.size()); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& text() const noexcept { return m_text; }

private:
    std::string m_text;
};

}  // namespace bridge
