#include "cxinterface/CXSecretBytes.h"

#include <sodium.h>

#include <algorithm>
#include <utility>

CXSecretBytes::CXSecretBytes(std::span<const std::uint8_t> bytes)
    : m_data(bytes.empty() ? nullptr : new std::uint8_t[bytes.size()]), m_size(bytes.size()) {
    if (m_size != 0) {
        // Best effort: a process over its lock limit still gets the bytes, only swappable.
        (void)sodium_mlock(m_data.get(), m_size);
        std::copy(bytes.begin(), bytes.end(), m_data.get());
    }
}

CXSecretBytes CXSecretBytes::fromText(std::string_view text) {
    return CXSecretBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

CXSecretBytes::CXSecretBytes(const CXSecretBytes& other) : CXSecretBytes(other.bytes()) {}

CXSecretBytes& CXSecretBytes::operator=(const CXSecretBytes& other) {
    if (this != &other) {
        CXSecretBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CXSecretBytes::CXSecretBytes(CXSecretBytes&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)) {}

CXSecretBytes& CXSecretBytes::operator=(CXSecretBytes&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

CXSecretBytes::~CXSecretBytes() {
    release();
}

void CXSecretBytes::release() noexcept {
    if (m_data) {
        sodium_memzero(m_data.get(), m_size);
        (void)sodium_munlock(m_data.get(), m_size);
        m_data.reset();
    }
    m_size = 0;
}
