/*
 * Holds secret bytes in memory obtained from secretpages and gives it back, wiped, on destruction.
 * Each object owns its block alone: a copy allocates a new one, a move hands the pointer over. An
 * empty value is a null pointer with size 0.
 */
#include "cxinterface/CXSecretBytes.h"

#include <algorithm>
#include <utility>

#include "SecretPages.h"

CXSecretBytes::CXSecretBytes(std::span<const std::uint8_t> bytes)
    : m_data(bytes.empty()
                 ? nullptr
                 : static_cast<std::uint8_t*>(cxinterface::secretpages::allocate(bytes.size()))),
      m_size(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), m_data);
}

CXSecretBytes CXSecretBytes::fromText(std::string_view text) {
    return CXSecretBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

CXSecretBytes::CXSecretBytes(const CXSecretBytes& other) : CXSecretBytes(other.bytes()) {}

CXSecretBytes& CXSecretBytes::operator=(const CXSecretBytes& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves the current bytes in place.
        CXSecretBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CXSecretBytes::CXSecretBytes(CXSecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

CXSecretBytes& CXSecretBytes::operator=(CXSecretBytes&& other) noexcept {
    // Without this test a self-move would wipe its own source.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

CXSecretBytes::~CXSecretBytes() {
    release();
}

void CXSecretBytes::release() noexcept {
    // Must be the allocated size: secretpages uses it to tell how the block was obtained.
    cxinterface::secretpages::release(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}
